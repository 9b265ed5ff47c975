// A job that writes one file, run in a child process under a time limit and a memory limit,
// whose file appears whole or not at all.
//
// For work on files nobody has vouched for (a thumbnailer runs on every scene a folder shows):
// whatever the job does, crashes, runs out of memory or hangs, the caller gets a status and
// either the whole output or no file. The child writes into an anonymous memory file, never
// into the output's folder; only the parent, once the child has exited with 0 in time, writes
// the output atomically (AtomicWrite.h). On time running out the child is killed. The child
// dies with its parent (a parent killed by any signal, SIGKILL too, takes it along), and a
// parent sent SIGTERM, SIGINT or SIGHUP while it waits kills the child first, then ends by that
// signal: nothing of the job is left running or on disk. Does not know what the job makes.
//
// Units: seconds, bytes.
#pragma once

#include <functional>
#include <string>

struct JobLimits {
    double seconds = 5;
    // The child's data (heap and private mappings: RLIMIT_DATA); 0 for none. Not applied under
    // AddressSanitizer, whose shadow memory alone exceeds any such limit.
    std::size_t memoryBytes = 0;
};

// What became of a job: done (the output is in place), or the reason there is no output.
struct JobOutcome {
    bool done = false;
    std::string failure;  // "timed out", "failed with status N", "killed by signal N", ...
};

// Runs job(fd) in a child process; fd is open for writing the output's bytes. The job's return
// value is the child's exit status: 0 means the bytes are complete.
JobOutcome RunBoundedJob(const std::string& output, const JobLimits& limits,
                         const std::function<int(int fd)>& job);
