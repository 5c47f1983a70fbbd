// The exports of the method editor library as an in-process COM server of
// the control "Halvor.ZolanEditMgr.1" ("Tolkware Editor") and of its
// property page "Halvor.ZolanMethodEditorPropPage.1" ("Tolkware Edit
// Manager Property Page"), both of the threading model "Apartment".
#include "Platform/com/ClassFactory.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/paths/Paths.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/EditorStrings.h"
#include "TolkEditMgr/control/VordelEditMgrCtrl.h"
#include "TolkEditMgr/control/VordelEditMgrPropPage.h"

// C linkage keeps the plain names that a COM loader looks up, and default visibility exports them
// even if the library is built with hidden symbols.
#define EDITMGR_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr unsigned int kControlNameString = 1;
constexpr unsigned int kPageNameString = 2;

class EditMgrPropertyPage final : public tolk::ComObject<IEditMgrPropertyPage> {
public:
    // Sets *applied to 0 before asking for the control's interface, so an object of another kind
    // gives the failure code and a defined 0.
    HRESULT Show(IUnknown* control, QWidget* parent, LONG* applied) override {
        if (!control || !applied) return E_POINTER;
        *applied = 0;
        CComPtr<_DZolanEditMgr> editor;
        const HRESULT hr =
            control->QueryInterface(IID__DZolanEditMgr, reinterpret_cast<void**>(&editor));
        if (FAILED(hr)) return hr;
        // The page runs modally on this stack frame, and `editor` holds a reference to the control
        // until the page is gone.
        CVordelEditMgrPropPage page(editor, parent);
        tolk::RunModal(page);
        *applied = page.Applied() ? 1 : 0;
        return S_OK;
    }
};

tolk::ClassRegistration Registration(REFCLSID clsid, const char* progId, unsigned int name) {
    tolk::ClassRegistration registration;
    registration.clsid = clsid;
    registration.description = tolk::LoadEditorString(name);
    registration.progId = progId;
    // The address of a function in this library, not one in the host's program, picks the module
    // whose file gets registered.
    registration.inprocServer = tolk::ModuleFileOf(reinterpret_cast<const void*>(&Registration));
    registration.threadingModel = "Apartment";
    registration.typeLib = LIBID_ZOLANEDITMGRLib;
    return registration;
}

tolk::ClassRegistration ControlRegistration() {
    return Registration(CLSID_ZolanEditMgr, kEditMgrProgId, kControlNameString);
}

tolk::ClassRegistration PageRegistration() {
    return Registration(CLSID_ZolanMethodEditorPropPage, kEditMgrPropPageProgId, kPageNameString);
}

}  // namespace

EDITMGR_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (clsid == CLSID_ZolanEditMgr) {
        // Made at the first request and detached from its smart pointer, so the static keeps one
        // reference and the factory is not destroyed at exit.
        static IClassFactory* const controls =
            CComPtr<IClassFactory>(new tolk::ClassFactory([](REFIID wanted, void** made) {
                // Tested for each new control, not when the factory is handed out: a host may
                // fetch the factory before it makes its QApplication.
                if (!CanMakeEditMgrControl()) return E_UNEXPECTED;
                return tolk::CreateComObject<CVordelEditMgrCtrl>(wanted, made);
            })).Detach();
        return controls->QueryInterface(iid, object);
    }
    if (clsid == CLSID_ZolanMethodEditorPropPage) {
        static IClassFactory* const pages = tolk::ClassFactory::Of<EditMgrPropertyPage>().Detach();
        return pages->QueryInterface(iid, object);
    }
    return CLASS_E_CLASSNOTAVAILABLE;
}

EDITMGR_EXPORT HRESULT DllRegisterServer() {
    // The control goes first, and its failure code is returned without trying the page.
    const HRESULT hr = tolk::RegisterClassServer(ControlRegistration());
    return FAILED(hr) ? hr : tolk::RegisterClassServer(PageRegistration());
}

EDITMGR_EXPORT HRESULT DllUnregisterServer() {
    const HRESULT hr = tolk::UnregisterClassServer(ControlRegistration());
    return FAILED(hr) ? hr : tolk::UnregisterClassServer(PageRegistration());
}
