// Decoding texture files on worker threads: the files of one opening, read, decoded and made
// into their base levels while the caller goes on reading the scene.
//
// Owns a few threads, started by the first file and joined when the pool is destroyed; no
// thread outlives it. Nothing here touches OpenGL or shows a message: results are the readers'
// values (TextureDecode), taken back in the order the files were added. Workers run at most
// `lookahead` files ahead of the caller's Take, so decoded pictures waiting for their upload
// stay few however many files a scene names.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "textures/TextureDecode.h"

// Worker threads for an opening: one per core the machine has.
int DecodeWorkersForMachine();

class TextureDecodePool {
  public:
    // maxSide: the driver's largest texture side, for the base levels (BaseLevel.h); readFile:
    // where the files' bytes come from, the files named when unset (TextureDecode.h).
    TextureDecodePool(int workers, int maxSide, std::size_t lookahead,
                      TextureFileReader readFile = {});
    ~TextureDecodePool();  // files not yet started are dropped; running ones finish first
    TextureDecodePool(const TextureDecodePool&) = delete;
    TextureDecodePool& operator=(const TextureDecodePool&) = delete;

    // Queues a file for DecodeTextureBaseLevel; returns its job number, counted from 0.
    std::size_t Add(std::string fileName);

    // Waits for a job and hands its result over. Jobs are taken once each, in the order they
    // were added. A failure that escaped the reader is raised here, on the caller's thread.
    TextureDecode Take(std::size_t job);

  private:
    struct Job {
        std::string fileName;
        std::promise<TextureDecode> promise;
        std::future<TextureDecode> result;
    };

    void Work();

    const int workerCount_;
    const int maxSide_;
    const std::size_t lookahead_;
    const TextureFileReader readFile_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;  // a deque: a job keeps its address while others are added
    std::size_t nextToStart_ = 0;
    std::size_t nextToTake_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};
