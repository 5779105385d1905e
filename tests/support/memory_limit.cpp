/*
 * Runs a body in a forked child under an address-space limit set from the child's own size at its
 * start.
 */
#include "support/memory_limit.h"

#include "support/child_process.h"

#include <fstream>
#include <sys/resource.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#define LANXU_NO_ADDRESS_LIMIT 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LANXU_NO_ADDRESS_LIMIT 1
#endif
#endif

namespace lanxu::test {

int runWithMemoryLimit(long long extraBytes, const std::function<int()>& body)
{
    return runInChild([&] {
#ifndef LANXU_NO_ADDRESS_LIMIT
        long long pages = 0;
        // The first field of statm is the process's total size in pages.
        std::ifstream("/proc/self/statm") >> pages;
        const long long limit = pages * sysconf(_SC_PAGESIZE) + extraBytes;
        const rlimit r{rlim_t(limit), rlim_t(limit)};
        // 124 when the size cannot be read or the limit cannot be set.
        if (pages <= 0 || setrlimit(RLIMIT_AS, &r) != 0)
            return 124;
#else
        (void)extraBytes;
#endif
        return body();
    });
}

}  // namespace lanxu::test
