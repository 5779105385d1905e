/*
 * Runs a callable in a forked child and turns the way the child ended into one exit code.
 */
#include "support/child_process.h"

#include <cstdio>
#include <exception>
#include <sys/wait.h>
#include <unistd.h>

namespace lanxu::test {

int runInChild(const std::function<int()>& body)
{
    // Flushing first keeps buffered output from being written by both processes.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0)
        return 126;
    if (child == 0) {
        int code = 125;
        try {
            code = body();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "exception in the child: %s\n", e.what());
        } catch (...) {
        }
        std::fflush(nullptr);
        // _exit skips the parent's atexit handlers and static destructors in the child.
        _exit(code);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child)
        return 126;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace lanxu::test
