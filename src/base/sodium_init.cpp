/*
 * Initialises libsodium once per process; every call throws if that one attempt failed.
 */
#include "base/sodium_init.h"

#include <sodium.h>
#include <stdexcept>

namespace lanxu::security {

void ensureSodium()
{
    static const bool ready = sodium_init() >= 0;  // thread-safe, runs once
    if (!ready)
        throw std::runtime_error("libsodium could not be initialised");
}

}  // namespace lanxu::security
