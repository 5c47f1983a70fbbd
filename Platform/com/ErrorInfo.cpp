/*
 * Holds at most one error object per thread and implements the object that carries it. A creator
 * fills an ErrorObject through ICreateErrorInfo, and readers see the same fields through
 * IErrorInfo. SetErrorInfo puts it in the thread-local slot, and GetErrorInfo takes it out again.
 */
#include "Platform/com/ErrorInfo.h"

#include "Platform/com/CComBSTR.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ComObject.h"

namespace {

class ErrorObject final : public tolk::ComObject<IErrorInfo, ICreateErrorInfo> {
public:
    HRESULT GetGUID(GUID* iid) override {
        if (!iid) return E_POINTER;
        *iid = m_iid;
        return S_OK;
    }
    HRESULT GetSource(BSTR* source) override { return m_source.CopyTo(source); }
    HRESULT GetDescription(BSTR* description) override { return m_description.CopyTo(description); }
    HRESULT GetHelpFile(BSTR* helpFile) override { return m_helpFile.CopyTo(helpFile); }
    HRESULT GetHelpContext(DWORD* helpContext) override {
        if (!helpContext) return E_POINTER;
        *helpContext = m_helpContext;
        return S_OK;
    }

    HRESULT SetGUID(REFGUID iid) override {
        m_iid = iid;
        return S_OK;
    }
    HRESULT SetSource(LPCOLESTR source) override { return Store(m_source, source); }
    HRESULT SetDescription(LPCOLESTR description) override {
        return Store(m_description, description);
    }
    HRESULT SetHelpFile(LPCOLESTR helpFile) override { return Store(m_helpFile, helpFile); }
    HRESULT SetHelpContext(DWORD helpContext) override {
        m_helpContext = helpContext;
        return S_OK;
    }

private:
    // The copy is made before the field changes, so a failed allocation keeps the old text. A null
    // `text` gives a null copy, which empties the field and is no error.
    static HRESULT Store(CComBSTR& field, LPCOLESTR text) {
        BSTR copy = SysAllocString(text);
        if (text && !copy) return E_OUTOFMEMORY;
        field.Attach(copy);
        return S_OK;
    }

    GUID m_iid = GUID_NULL;
    CComBSTR m_source, m_description, m_helpFile;
    DWORD m_helpContext = 0;
};

thread_local CComPtr<IErrorInfo> t_errorInfo;

}  // namespace

HRESULT CreateErrorInfo(ICreateErrorInfo** info) {
    return tolk::CreateComObject<ErrorObject>(IID_ICreateErrorInfo, reinterpret_cast<void**>(info));
}

HRESULT SetErrorInfo(ULONG reserved, IErrorInfo* info) {
    if (reserved != 0) return E_INVALIDARG;
    t_errorInfo = info;
    return S_OK;
}

HRESULT GetErrorInfo(ULONG reserved, IErrorInfo** info) {
    if (!info) return E_POINTER;
    *info = nullptr;
    // A bad `reserved` leaves the slot untouched, so the error can still be collected.
    if (reserved != 0) return E_INVALIDARG;
    *info = t_errorInfo.Detach();
    // Detach moved the slot's own reference to the caller, so a second call in a row answers
    // S_FALSE.
    return *info ? S_OK : S_FALSE;
}
