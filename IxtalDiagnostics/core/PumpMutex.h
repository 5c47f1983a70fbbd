// The machine-wide mutex of one pump (TolkRemote/InstrumentMutex.h), as the
// Ixtal diagnostics program uses it: a failed create, wait or release shows
// "Failed assert!!!" and the program goes on.
#pragma once

#include <functional>
#include <string>

#include "TolkRemote/InstrumentMutex.h"

namespace ixtal {

class CNamedMutex {
public:
    // Creates (or opens) the mutex of the pump at `address`; not owned.
    bool Create(const std::string& address);
    // Waits until the calling thread owns the mutex (also after its owner
    // died). `giveUp`, looked at every second of the wait, ends it without
    // the mutex (false) once it holds: the program is ending.
    bool Lock(const std::function<bool()>& giveUp = {});
    void Unlock();
    // The mutex's name; empty before Create.
    const std::string& Name() const { return m_mutex.Name(); }

private:
    InstrumentMutex m_mutex;
};

}  // namespace ixtal
