// What a simulated instrument answers: canned reply packets chosen by the
// command of the last request written, so that a connection flagged as
// simulated does no I/O at all.
#pragma once

#include <cstdint>

class InstrumentCommands;

// Copies the canned reply to `command` into `buffer`, at most `size` bytes,
// and returns the number of bytes copied. The command set's status, alarm
// (when supported), data (when supported) and configuration commands have
// their own replies; any other command gets the 6 bytes: the set's success
// code, the word 4, the word 0. The data reply comes after a pause of
// 500 ms on the suite's clock. `commands` may be null (success code 0, no
// command of its own).
int CopySimulatedReply(const InstrumentCommands* commands, uint32_t command, void* buffer,
                       int size);
