#pragma once
// Plain writes to an open file descriptor.

#include <QByteArray>
#include <QString>
#include <cstddef>

namespace lanxu {

// Creates a new file beside 'path', named "<file name>.lanxu-writing-" and six random letters and
// digits (a name no owner gives a copy of the file), the owner's alone (mode 0600) from its first
// byte, to be renamed or linked into place once written. Returns its open descriptor and puts its
// name in 'name'; -1 with errno set when it cannot be made.
int createTemporaryBeside(const QString& path, QByteArray& name);

// Removes the files that createTemporaryBeside() made beside 'path' and a write cut short (the
// program killed) left there; every other file, a copy the owner made included, stays. Only
// while no other program writes the file (at start-up).
void removeTemporariesBeside(const QString& path);

// Whether a failed write's error means the file or its folder may not be written (no permission,
// read-only), as opposed to a full disk or another fault.
bool isNotWritableError(int error);

// Writes all 'size' bytes, again after an interrupted or partial write. False on an error, with
// errno set.
bool writeAll(int fd, const void* data, std::size_t size);

}  // namespace lanxu
