// Time limits of the tests that measure speed. They count the processor time of this process,
// so that other work on a loaded machine does not count, and are multiplied by
// CORVANE_TIME_FACTOR when CTest sets it: under user-mode emulation (the 32-bit Linux run under
// qemu-i386-static) every instruction is translated first, which makes the same work several
// times slower (see cmake/toolchain-i686-linux-gnu.cmake).
#pragma once

#include <cstdlib>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#endif

namespace corvane::testing {

// The processor time of this program so far. On Windows clock() counts the time since the start
// instead, so the process's own times are asked for there.
inline double ProcessorSeconds() {
#ifdef _WIN32
    FILETIME created, exited, kernel, user;
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
    auto ticks = [](const FILETIME& time) {  // of 100 ns
        return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 1e7;
#else
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
#endif
}

inline double TimeLimitFactor() {
    const char* text = std::getenv("CORVANE_TIME_FACTOR");
    const double factor = text ? std::atof(text) : 1.0;
    return factor >= 1.0 ? factor : 1.0;
}

// `seconds` of processor time on this machine natively, times the emulation factor.
inline double TimeLimit(double seconds) { return seconds * TimeLimitFactor(); }

// A limit that only has to tell linear from quadratic time: close in an optimised build without
// sanitizers, twenty times wider in a debug or sanitized build, whose times vary with the machine.
inline double LinearTimeLimit(double seconds) {
#if defined(__OPTIMIZE__) && !defined(__SANITIZE_ADDRESS__)
    return TimeLimit(seconds);
#else
    return TimeLimit(20.0 * seconds);
#endif
}

}  // namespace corvane::testing
