// The pace of the walk: 60 frames a second on a monotonic clock.
//
// Every speed of the walk is per frame, so the frame rate is the walking speed. Owns only its
// schedule; the scene window asks it how long to wait before the next frame. Units:
// nanoseconds inside, milliseconds out.
#pragma once

#include <QElapsedTimer>
#include <cstdint>

// Each frame is due one period after the one before, so the rate holds on average whatever the
// timer's granularity; a frame that runs late by more than a period starts the schedule afresh
// instead of bursting to catch up.
class TFramePacer {
  public:
    static constexpr int64_t PeriodNs = 1'000'000'000 / 60;

    void Start();
    // Milliseconds to wait from now until the next frame is due.
    int NextWaitMs();

  private:
    QElapsedTimer clock_;
    int64_t due_ = 0;
};
