// One walk's hold of a pump system's module-list mutex: waits without limit
// and logs "Lock failed: <operation>" (level 1, category "Mutex") when the
// mutex cannot be taken. Released at the end of the scope, also when the
// walk throws.
#pragma once

#include "Platform/ipc/NamedMutex.h"
#include "Platform/thread/Wait.h"
#include "TolkCommon/services/DiagnosticLog.h"

class ModuleListLock {
public:
    // `mutex` may be null (it could not be made): the lock then fails.
    ModuleListLock(tolk::NamedMutex* mutex, const char* operation)
        : m_hold(mutex, tolk::kInfinite) {
        if (!m_hold.Held()) DiagnosticLog(DiagError, "Mutex", "Lock failed: %s", operation);
    }
    bool Held() const { return m_hold.Held(); }

private:
    tolk::NamedMutexHold m_hold;
};
