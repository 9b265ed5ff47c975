// A job in a child process: a deadline kept with SIGCHLD, the output written by the parent.
#include "library/BoundedJob.h"

#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "platform/AtomicWrite.h"

namespace {

// The signals that end the parent, whoever sends them; they are taken while it waits, so that
// the child goes first.
constexpr int EndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

void LimitMemory(std::size_t bytes) {
#if !defined(__SANITIZE_ADDRESS__)
    if (bytes == 0) return;
    const rlimit limit{bytes, bytes};
    setrlimit(RLIMIT_DATA, &limit);
#else
    (void)bytes;
#endif
}

sigset_t AwaitedSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGCHLD);
    for (const int ending : EndingSignals) sigaddset(&signals, ending);
    return signals;
}

// The child ends with its parent, however the parent ends: a job on a file nobody vouched for
// must not run on alone. A parent that ended before the wish was made is seen afterwards.
bool DieWithParent(pid_t parent) {
    return prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && getppid() == parent;
}

[[noreturn]] void RunChild(pid_t parent, const sigset_t& previous, const JobLimits& limits,
                           const std::function<int(int fd)>& job, int fd) {
    int status = 1;
    if (DieWithParent(parent)) {
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        LimitMemory(limits.memoryBytes);
        try {
            status = job(fd);
        } catch (const std::exception& failure) {
            std::cerr << "tarvik-scene: " << failure.what() << "\n";
        } catch (...) {
        }
    }
    std::cout.flush();
    std::fflush(nullptr);
    // Whatever happens, the child ends here: the parent's objects are not its to destroy, and
    // its caller's code is the parent's to run.
    _exit(status);
}

// Waits for the child until the deadline; the awaited signals are blocked, so that none can be
// missed between a look and the wait. The signal that ends the wait: SIGCHLD once the child has
// ended (its status in status), an ending signal, or 0 when the time ran out.
int AwaitChild(pid_t child, const sigset_t& signals, double seconds, int& status) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (waitpid(child, &status, WNOHANG) != child) {
        const auto left = std::chrono::duration<double>(deadline - Clock::now()).count();
        if (left <= 0) return 0;
        const timespec wait{time_t(left), long((left - std::floor(left)) * 1e9)};
        const int signal = sigtimedwait(&signals, nullptr, &wait);
        if (signal > 0 && signal != SIGCHLD) return signal;
    }
    return SIGCHLD;
}

std::string Failure(int status) {
    if (WIFSIGNALED(status)) return "killed by signal " + std::to_string(WTERMSIG(status));
    return "failed with status " + std::to_string(WEXITSTATUS(status));
}

// Everything the child wrote into the buffer; false when it cannot be read back.
bool BufferBytes(int fd, std::string& bytes) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    bytes.resize(std::size_t(info.st_size));
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t got = pread(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += std::size_t(got);
    }
    return true;
}

// Ends this process by the signal it was sent, as it would have ended without the wait.
[[noreturn]] void EndBy(int signal) {
    ::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signal);
    _exit(128 + signal);
}

}  // namespace

JobOutcome RunBoundedJob(const std::string& output, const JobLimits& limits,
                         const std::function<int(int fd)>& job) {
    // The child writes into memory: no file of its exists for a killed parent to leave behind.
    const int buffer = memfd_create("tarvik-job-output", MFD_CLOEXEC);
    if (buffer < 0) return {false, std::string("cannot make the job's buffer: ") + strerror(errno)};

    const sigset_t signals = AwaitedSignals();
    sigset_t previous;
    sigprocmask(SIG_BLOCK, &signals, &previous);
    std::cout.flush();
    std::fflush(nullptr);
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) RunChild(parent, previous, limits, job, buffer);

    JobOutcome outcome;
    int status = 0;
    const int ended = child < 0 ? SIGCHLD : AwaitChild(child, signals, limits.seconds, status);
    if (ended != SIGCHLD) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::string bytes;
    if (ended != SIGCHLD && ended != 0) {
        close(buffer);
        EndBy(ended);
    } else if (child < 0) {
        outcome.failure = "cannot start the job";
    } else if (ended == 0) {
        outcome.failure = "timed out";
    } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        outcome.failure = Failure(status);
    } else if (!BufferBytes(buffer, bytes)) {
        outcome.failure = "cannot read the job's output back";
    } else if (const auto failure = ReplaceFileBytes(output, bytes)) {
        outcome.failure = "cannot write " + output + ": " + *failure;
    } else {
        outcome.done = true;
    }
    close(buffer);
    // An ending signal sent during the write takes effect here, once the file is whole or gone.
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return outcome;
}
