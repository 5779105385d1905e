#pragma once
// A bound on the memory a piece of code may take, checked without timing or sampling: the code
// runs in a child process whose address space may grow by a fixed amount only, so an allocation
// beyond it fails there.

#include <functional>

namespace lanxu::test {

// Runs 'body' in a forked child whose address space may grow by 'extraBytes' beyond its size
// at the start. Returns what 'body' returns; 125 when it threw (std::bad_alloc included);
// 128 + the signal when the child was killed. Under AddressSanitizer, whose shadow memory
// cannot live under such a limit, the child runs without it. The body must not use database
// connections opened before the call.
int runWithMemoryLimit(long long extraBytes, const std::function<int()>& body);

}  // namespace lanxu::test
