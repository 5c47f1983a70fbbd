/*
 * Hands out COM class factories from a one-entry table that pairs a class ID with a creator
 * function. A static object fills the table in its constructor and drops its factory references in
 * its destructor; lookups in between go through QueryInterface, so a successful caller holds a
 * reference of its own.
 */
#include "TolkInstr/server/ZolanApplication.h"

#include <array>

#include "Platform/com/ClassFactory.h"
#include "TolkInstr/server/VordelInstr.h"
#include "TolkInstr/server/ZolanClass.h"

namespace {

// One class of the table and its factory (counted while the library is
// loaded).
struct ServedClass {
    const CLSID& clsid;
    tolk::ClassFactory::Creator create;
    IClassFactory* factory = nullptr;
};

class CZolanApp {
public:
    CZolanApp() : m_name("Pemmer") {
        // The CComPtr takes the first reference and Detach passes it to the table without
        // releasing it; the Release in the destructor pays it back.
        for (ServedClass& served : m_classes)
            served.factory = CComPtr<IClassFactory>(new tolk::ClassFactory(served.create)).Detach();
    }
    ~CZolanApp() {
        for (ServedClass& served : m_classes) {
            if (served.factory) served.factory->Release();
            served.factory = nullptr;
        }
    }
    CZolanApp(const CZolanApp&) = delete;
    CZolanApp& operator=(const CZolanApp&) = delete;

    const std::string& Name() const { return m_name; }
    HRESULT ClassObject(REFCLSID clsid, REFIID iid, void** object) const {
        for (const ServedClass& served : m_classes) {
            if (served.clsid == clsid && served.factory)
                return served.factory->QueryInterface(iid, object);
        }
        return CLASS_E_CLASSNOTAVAILABLE;
    }

private:
    const std::string m_name;
    std::array<ServedClass, 1> m_classes{{{CLSID_Zolan, &CVordelInstr::Create}}};
};

// Made when the library is loaded, destroyed when it is unloaded.
const CZolanApp theApp;

}  // namespace

const std::string& ZolanApplicationName() {
    return theApp.Name();
}

HRESULT GetZolanClassObject(REFCLSID clsid, REFIID iid, void** object) {
    // The result is nulled before the lookup, so a class missing from the table leaves the caller
    // a null pointer.
    if (!object) return E_POINTER;
    *object = nullptr;
    return theApp.ClassObject(clsid, iid, object);
}
