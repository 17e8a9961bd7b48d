// The PC's programmable interval timer, as the tunes count time and pitch.
#pragma once

#include <cstdint>

// The timer's input clock.
inline constexpr std::uint32_t kTimerHz = 1193182;
// One tone tick is 2048 periods of that clock (1.71642 ms, 582.6 ticks a second).
inline constexpr std::uint32_t kTickPeriods = 2048;
// A tone's divisor is taken from this rounder figure of the clock, as the
// original tables were: the pitch this gives is a few parts per million flat,
// which no ear hears, and every divisor stays bit for bit the same.
inline constexpr std::uint32_t kDivisorClockHz = 1193180;
// Timer divisor of a silence: about 66 kHz, which the speaker does not render.
inline constexpr std::uint16_t kSilenceDivisor = 18;
