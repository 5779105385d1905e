#pragma once
// Code run in a forked child process, for what a test must not do to its own process: a limit on
// memory or file size, a kill in the middle of a write.

#include <functional>

namespace lanxu::test {

// Runs 'body' in a forked child and returns how it ended: what 'body' returns; 125 when it threw;
// 128 + the signal when the child was killed; 126 when no child could be run. The body must not
// use database connections opened before the call.
int runInChild(const std::function<int()>& body);

}  // namespace lanxu::test
