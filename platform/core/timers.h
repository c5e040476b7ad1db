// The timer's granularity: a platform setting, DUD_TIMER_MS, classically
// 55 ms. A shorter period request is delivered no faster than this.
#pragma once

#include <cstdint>

namespace platform {

constexpr unsigned kDefaultTimerGranularityMs = 55;

// The granularity in milliseconds: DUD_TIMER_MS when it holds a whole
// number from 1 to 1000, else the default. Read once.
unsigned TimerGranularity();
// For tools and tests that choose their own period.
void SetTimerGranularity(unsigned ms);

// Timers that are running, for tests that check nothing is left behind.
int LiveTimers();

} // namespace platform
