// The class factory of CVordelServer in the local server program: it makes
// the objects and counts LockServer as a lock of the program's module
// (CExeModule), which keeps the program serving.
#pragma once

#include "Platform/com/ClassFactory.h"

class CVordelServerFactory final : public tolk::ComObject<IClassFactory> {
public:
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL lock) override;
};
