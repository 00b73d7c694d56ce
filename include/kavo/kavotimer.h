#ifndef KAVO_TIMER_H
#define KAVO_TIMER_H

#include <kavo/kavoprerequisites.h>

namespace kavo {

// Stopwatch on the platform's elapsed-real-time millisecond clock.
class KAVO_API Timer {
public:
    Timer();
    ~Timer() {}

    void reset();
    // Milliseconds since the last reset, wrapping at 2^32.
    uint32_t get_milli_seconds() const;
    // The millisecond count times 1000, wrapping at 2^32 (one millisecond resolution).
    uint32_t get_micro_seconds() const;

private:
    int32_t start_;
};

}

#endif
