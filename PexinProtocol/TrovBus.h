// What the Pexin module protocol needs of the bus: a write and a
// write-then-read at one secondary address of the module. Each side of the
// suite that speaks the protocol gives its own (with or without retries and
// echo checks).
#pragma once

#include <string>
#include <string_view>

namespace pexin {

class TrovBus {
public:
    virtual ~TrovBus() = default;

    // Writes `bytes` at `secondary`; true when they were taken.
    virtual bool Put(int secondary, std::string_view bytes) = 0;
    // Writes `command` at `secondary` and reads the reply, at most `capacity`
    // bytes, into `reply`. With `expectedLength` above 0 the reply must be
    // that long. `reply` holds what was received also when the exchange
    // failed (a short or empty reply).
    virtual bool Query(int secondary, std::string_view command, std::string* reply, int capacity,
                       int expectedLength) = 0;
};

}  // namespace pexin
