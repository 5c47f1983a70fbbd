// The pump-system stand-in (TolkCommon/testsupport/FakePumpSystem.h) as the
// pump-system class "Halvor.ZolanDLL.1" of the test's process, where the
// tests must see or time each call the local server makes, which the real
// object does not show.
#pragma once

#include "Platform/com/ClassObjects.h"
#include "TolkCommon/testsupport/FakePumpSystem.h"
#include "TolkInstr/server/ZolanClass.h"

namespace tolk::testing {

// Registers FakePumpSystem as the pump-system class of this process while
// it lives; its objects share `record`.
class FakePumpSystemClass {
public:
    explicit FakePumpSystemClass(FakePumpRecord& record) {
        CComPtr<IClassFactory> factory(new ClassFactory([&record](REFIID iid, void** object) {
            return CreateComObject<FakePumpSystem>(iid, object, record);
        }));
        CoRegisterClassObject(CLSID_Zolan, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                              &m_cookie);
    }
    ~FakePumpSystemClass() { CoRevokeClassObject(m_cookie); }
    FakePumpSystemClass(const FakePumpSystemClass&) = delete;
    FakePumpSystemClass& operator=(const FakePumpSystemClass&) = delete;

private:
    DWORD m_cookie = 0;
};

}  // namespace tolk::testing
