// The settings every serial port of the process shares: the hooks that run
// while the library waits, the queue sizes and the error-text hook. Created
// on first use and shared without a lock; set them before ports are used.
#pragma once

#include <functional>

struct SerialLibrarySettings {
    // Runs between the attempts of a timed read or write and while DelayMs
    // waits (the library itself gives the processor away meanwhile).
    std::function<void()> idle;
    // Runs while DelayTicks waits.
    std::function<void()> delay;
    // Asked first by SerialErrorText; an answer of null falls back to the
    // library's own texts.
    std::function<const char*(int code)> errorText;
    // The receive and transmit queue sizes of a port.
    int rxQueueSize = 1050;
    int txQueueSize = 1050;
};

SerialLibrarySettings& GetSerialLibrarySettings();

// Waits `ticks` x 55 ms, running the delay hook meanwhile.
void DelayTicks(int ticks);
// Waits `ms` milliseconds, running the idle function meanwhile.
void DelayMs(int ms);
