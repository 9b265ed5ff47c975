// The pace of the walk.
#include "window/FramePacer.h"

#include <algorithm>

void TFramePacer::Start() {
    clock_.start();
    due_ = 0;
}

int TFramePacer::NextWaitMs() {
    const int64_t now = clock_.nsecsElapsed();
    due_ += PeriodNs;
    if (now - due_ > PeriodNs) due_ = now;
    // Rounds to the nearest millisecond: a full period of 16'666'666 ns gives 17, an overdue frame
    // 0.
    return int(std::max<int64_t>(0, (due_ - now + 500'000) / 1'000'000));
}
