// The access with which the suite's libraries and programs create their
// named mutexes, shared memory, log files and folders: the owning user only,
// never inherited by programs the suite starts. Each library keeps its own
// instances.
#pragma once

#include <memory>

#include "Platform/ipc/SecurityAttributes.h"

class CSecurityAttrib {
public:
    CSecurityAttrib();
    ~CSecurityAttrib();
    CSecurityAttrib(const CSecurityAttrib&) = delete;
    CSecurityAttrib& operator=(const CSecurityAttrib&) = delete;

    // The attributes to pass where a named object, file or folder is made.
    tolk::SecurityAttributes* GetFullAccessAttributes() { return m_pAttributes.get(); }

private:
    std::unique_ptr<tolk::SecurityAttributes> m_pAttributes;
};
