// The decoding workers.
#include "textures/DecodePool.h"

#include <algorithm>
#include <exception>

// hardware_concurrency may return 0 when the count is unknown; one worker is used then.
int DecodeWorkersForMachine() {
    return std::max(1, int(std::thread::hardware_concurrency()));
}

// Both counts are raised to at least 1: without a worker Take would wait forever, and with a
// lookahead of 0 no job would start before its own Take.
TextureDecodePool::TextureDecodePool(int workers, int maxSide, std::size_t lookahead,
                                     TextureFileReader readFile)
    : workerCount_(std::max(1, workers)),
      maxSide_(maxSide),
      lookahead_(std::max<std::size_t>(1, lookahead)),
      readFile_(std::move(readFile)) {}

TextureDecodePool::~TextureDecodePool() {
    {
        const std::lock_guard lock(mutex_);
        // Set under the mutex, so a worker cannot miss it between testing its condition and going
        // to sleep.
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& worker : workers_) worker.join();
}

std::size_t TextureDecodePool::Add(std::string fileName) {
    std::size_t job = 0;
    {
        const std::lock_guard lock(mutex_);
        Job& added = jobs_.emplace_back();
        added.fileName = std::move(fileName);
        added.result = added.promise.get_future();
        job = jobs_.size() - 1;
    }
    // Started with the first file, so that a scene without textures starts no thread.
    if (workers_.empty()) {
        // workers_ is not guarded by the mutex, so Add has to be called from one thread at a time.
        for (int i = 0; i < workerCount_; ++i) workers_.emplace_back([this] { Work(); });
    }
    changed_.notify_one();
    return job;
}

TextureDecode TextureDecodePool::Take(std::size_t job) {
    std::future<TextureDecode> result;
    {
        const std::lock_guard lock(mutex_);
        result = std::move(jobs_.at(job).result);
        // Moves the window in which Work may start jobs: after Take(3) with a lookahead of 2, jobs
        // up to 5 may start.
        nextToTake_ = std::max(nextToTake_, job + 1);
    }
    changed_.notify_all();  // the lookahead moved on
    // Waits with the mutex released, as workers need it to claim jobs.
    return result.get();
}

void TextureDecodePool::Work() {
    for (;;) {
        Job* job = nullptr;
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] {
                return stopping_ ||
                       (nextToStart_ < jobs_.size() && nextToStart_ < nextToTake_ + lookahead_);
            });
            if (stopping_) return;
            // Claimed under the lock, so no two workers get the same job; the decode itself runs
            // unlocked.
            job = &jobs_[nextToStart_++];
        }
        try {
            job->promise.set_value(DecodeTextureBaseLevel(job->fileName, maxSide_, readFile_));
        } catch (...) {
            job->promise.set_exception(std::current_exception());
        }
    }
}
