#include "Platform/com/ClassRegistration.h"

#include <cstring>

#include "Platform/com/TaskMemory.h"
#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/text/Utf.h"

namespace tolk {
namespace {

const char kClassesKey[] = "Software\\Classes";

// The default text of a key; false when the key, the value or its text
// type is missing.
bool ReadDefaultText(const std::string& keyPath, std::string& text) {
    RegistryKey key;
    RegistryValue value;
    if (RegistryKey::Open(keyPath, key) != RegistryStatus::Ok ||
        key.QueryValue("", value) != RegistryStatus::Ok)
        return false;
    if (value.type != RegistryType::String && value.type != RegistryType::ExpandString)
        return false;
    text = value.Text();
    return true;
}

bool WriteDefaultText(const std::string& keyPath, const std::string& text) {
    RegistryKey key;
    return RegistryKey::Create(keyPath, key) == RegistryStatus::Ok &&
           key.SetValue("", RegistryValue::FromString(text)) == RegistryStatus::Ok;
}

std::string ProgIdKeyPath(const std::string& progId) {
    return std::string(kClassesKey) + "\\" + progId;
}

}  // namespace

std::string ClassKeyPath(REFCLSID clsid) {
    return std::string(kClassesKey) + "\\CLSID\\" + GuidToString(clsid);
}

HRESULT RegisterInprocServer(REFCLSID clsid, const std::string& progId,
                             const std::string& libraryPath) {
    if (!progId.empty() && !IsSafeName(progId)) return E_INVALIDARG;
    std::string classKey = ClassKeyPath(clsid);
    bool written = WriteDefaultText(classKey + "\\InprocServer32", libraryPath);
    if (written && !progId.empty()) {
        written = WriteDefaultText(classKey + "\\ProgID", progId) &&
                  WriteDefaultText(ProgIdKeyPath(progId) + "\\CLSID", GuidToString(clsid));
    }
    return written ? S_OK : E_FAIL;
}

HRESULT FindInprocServer(REFCLSID clsid, std::string& libraryPath) {
    std::string path;
    if (!ReadDefaultText(ClassKeyPath(clsid) + "\\InprocServer32", path) || path.empty())
        return REGDB_E_CLASSNOTREG;
    libraryPath = path;
    return S_OK;
}

}  // namespace tolk

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId || !clsid) return E_INVALIDARG;
    std::string name = tolk::Utf16ToUtf8(progId);
    std::string text;
    CLSID found;
    if (!tolk::IsSafeName(name) ||
        !tolk::ReadDefaultText(tolk::ProgIdKeyPath(name) + "\\CLSID", text) ||
        !tolk::GuidFromString(text, found))
        return CO_E_CLASSSTRING;
    *clsid = found;
    return S_OK;
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (!progId) return E_INVALIDARG;
    *progId = nullptr;
    std::string name;
    if (!tolk::ReadDefaultText(tolk::ClassKeyPath(clsid) + "\\ProgID", name) || name.empty())
        return REGDB_E_CLASSNOTREG;
    std::u16string text = tolk::Utf8ToUtf16(name);
    size_t bytes = (text.size() + 1) * sizeof(OLECHAR);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), bytes);
    *progId = copy;
    return S_OK;
}
