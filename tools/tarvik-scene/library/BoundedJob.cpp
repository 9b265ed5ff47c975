// A job in a child process: a deadline kept with SIGCHLD, the output renamed into place.
#include "library/BoundedJob.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>

namespace {

void LimitMemory(std::size_t bytes) {
#if !defined(__SANITIZE_ADDRESS__)
    if (bytes == 0) return;
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_DATA, &limit);
#else
    (void)bytes;
#endif
}

// A temporary file beside the output, as a file of its own would be made (0666 less the umask).
int MakeTemporary(const std::string& output, std::string& temporary) {
    const std::filesystem::path target(output);
    const std::filesystem::path folder =
        target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    temporary = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return fd;
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    return fd;
}

// Waits for the child until the deadline; SIGCHLD is blocked, so its arrival cannot be missed
// between a look and the wait. False when the time ran out.
bool AwaitChild(pid_t child, const sigset_t& childSignal, double seconds, int& status) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (waitpid(child, &status, WNOHANG) != child) {
        const auto left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        const timespec wait{time_t(left), long((left - std::floor(left)) * 1e9)};
        sigtimedwait(&childSignal, nullptr, &wait);
    }
    return true;
}

std::string Failure(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "failed with status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

JobOutcome RunBoundedJob(const std::string& output, const JobLimits& limits,
                         const std::function<int(int fd)>& job) {
    std::string temporary;
    const int fd = MakeTemporary(output, temporary);
    if (fd < 0) return {false, "cannot write beside " + output};

    sigset_t childSignal, previous;
    sigemptyset(&childSignal);
    sigaddset(&childSignal, SIGCHLD);
    sigprocmask(SIG_BLOCK, &childSignal, &previous);
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        LimitMemory(limits.memoryBytes);
        int status = 1;
        try {
            status = job(fd);
        } catch (const std::exception& failure) {
            std::cerr << "tarvik-scene: " << failure.what() << "\n";
        } catch (...) {
        }
        std::cout.flush();
        std::fflush(nullptr);
        // Whatever happens, the child ends here: the parent's objects are not its to destroy,
        // and its caller's code is the parent's to run.
        _exit(status);
    }
    close(fd);

    JobOutcome outcome;
    int status = 0;
    if (child < 0) {
        outcome.failure = "cannot start the job";
    } else if (!AwaitChild(child, childSignal, limits.seconds, status)) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        outcome.failure = "timed out";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.failure = Failure(status);
    } else if (rename(temporary.c_str(), output.c_str()) != 0) {
        outcome.failure = "cannot write " + output;
    } else {
        outcome.done = true;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    if (!outcome.done) unlink(temporary.c_str());
    return outcome;
}
