#pragma once
// libsodium is initialised once before first use.

namespace lanxu::security {

// Throws std::runtime_error when libsodium cannot be initialised.
void ensureSodium();

}  // namespace lanxu::security
