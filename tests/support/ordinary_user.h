#pragma once
// File modes as an ordinary user meets them. Root ignores a file's mode, so a test of a file that
// cannot be written runs its body in a forked child that gives up root for the user "nobody";
// run by an ordinary user, the child keeps that user.

#include <QString>
#include <functional>
#include <optional>

namespace lanxu::test {

// Why the ordinary user is not available (root without a "nobody" account), empty when it is.
QString ordinaryUserMissing();

// Gives the folder and everything under it to the user the child runs as (nothing to do when the
// tests do not run as root). Returns false when that failed.
bool giveToOrdinaryUser(const QString& folder);

// Runs 'body' in a forked child as the ordinary user and returns its text (what the test reads
// back: messages, file names); nothing when the child failed (an exception, a crash, or more
// than a minute). The body must not use database connections opened before the call.
std::optional<QString> runAsOrdinaryUser(const std::function<QString()>& body);

}  // namespace lanxu::test
