// The engine's clock: wall-clock readings in one fixed zone, and the time
// between two of them.
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"

namespace {

constexpr double CLOCK_WRAP = 10000000.0;  // the clock value runs modulo this many seconds

}  // namespace

double readClock() {
    // The zone never changes the value read; it is fixed once, after the log's
    // date line was written in the machine's own zone, so that the time
    // stamps in the log all use the same one.
    static bool zoneSet = false;
    if (!zoneSet) {
        setenv("TZ", "PST8PDT", 1);
        tzset();
        zoneSet = true;
    }
    return wallClockSeconds();
}

double elapsedSince(double start) {
    double elapsed = readClock() - start;
    // Across the clock's wrap the difference turns negative by about one
    // period: add it. Two readings of the same millisecond can differ by a
    // rounding step below zero where the 32-bit build keeps the fresh reading
    // at extended precision: that is no time at all.
    if (elapsed < -CLOCK_WRAP / 2) elapsed += CLOCK_WRAP;
    if (elapsed < 0) elapsed = 0;
    return elapsed;
}
