// The machine-wide mutex of one Ethernet instrument,
// "HALVORETHERNETMUTEX(<address>)": the object the suite's Ethernet
// connections, the pump-system server and the diagnostics programs hold
// around every exchange with that instrument, so that no two of them talk
// to it at the same time.
//
// The diagnostics programs wait for it without a time-out. Lock takes a
// give-up condition for the end of the program: looked at every second of
// the wait, it ends the wait without the mutex once it holds. The mutex is
// recursive for its owning thread; each obtained Lock needs one Unlock.
// Nothing here shows a message: failures are results.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tolk {
class NamedMutex;
}

class InstrumentMutex {
public:
    InstrumentMutex();
    ~InstrumentMutex();
    InstrumentMutex(const InstrumentMutex&) = delete;
    InstrumentMutex& operator=(const InstrumentMutex&) = delete;

    // Creates (or opens) the mutex of the instrument at `address`; not
    // owned. False when it could not be made.
    bool Create(const std::string& address);
    // Waits until the calling thread owns the mutex (also after its owner
    // died). False without the mutex: none was created, the wait failed, or
    // `giveUp` held.
    bool Lock(const std::function<bool()>& giveUp = {});
    // False when there is no mutex or the calling thread does not own it.
    bool Unlock();
    bool Created() const { return m_mutex != nullptr; }
    // The mutex's name; empty before Create.
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    std::unique_ptr<tolk::NamedMutex> m_mutex;
};
