#pragma once
// Plain writes to an open file descriptor.

#include <cstddef>

namespace lanxu {

// Writes all 'size' bytes, again after an interrupted or partial write. False on an error, with
// errno set.
bool writeAll(int fd, const void* data, std::size_t size);

}  // namespace lanxu
