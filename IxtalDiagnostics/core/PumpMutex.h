// The machine-wide mutex of one pump, "HALVORETHERNETMUTEX(<address>)": the
// object the suite's Ethernet connections and the pump-system server hold
// around every exchange with that instrument, so that the diagnostics
// program and the servers never talk to one pump at the same time.
//
// Lock waits without a time-out. A failed create, wait or release shows
// "Failed assert!!!" and the program goes on.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace tolk {
class NamedMutex;
}

namespace ixtal {

class CNamedMutex {
public:
    CNamedMutex();
    ~CNamedMutex();
    CNamedMutex(const CNamedMutex&) = delete;
    CNamedMutex& operator=(const CNamedMutex&) = delete;

    // Creates (or opens) the mutex of the pump at `address`; not owned.
    bool Create(const std::string& address);
    // Waits until the calling thread owns the mutex (also after its owner
    // died). `giveUp`, looked at every second of the wait, ends it without
    // the mutex (false) once it holds: the program is ending.
    bool Lock(const std::function<bool()>& giveUp = {});
    void Unlock();
    // The mutex's name; empty before Create.
    const std::string& Name() const { return m_name; }

private:
    std::string m_name;
    std::unique_ptr<tolk::NamedMutex> m_mutex;
};

}  // namespace ixtal
