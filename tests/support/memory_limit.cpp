#include "support/memory_limit.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <sys/resource.h>
#include <sys/wait.h>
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
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return 126;
    if (child == 0) {
#ifndef LANXU_NO_ADDRESS_LIMIT
        long long pages = 0;
        std::ifstream("/proc/self/statm") >> pages;
        const long long limit = pages * sysconf(_SC_PAGESIZE) + extraBytes;
        const rlimit r{rlim_t(limit), rlim_t(limit)};
        if (pages <= 0 || setrlimit(RLIMIT_AS, &r) != 0)
            _exit(124);
#else
        (void)extraBytes;
#endif
        int code = 125;
        try {
            code = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "exception in the limited child: %s\n", e.what());
        } catch (...) {
        }
        std::fflush(nullptr);
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return 126;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace lanxu::test
