/*
 * Writes, removes and looks up the registry entries that tie a class to its servers and ProgIDs.
 * Registering replaces the class key first and then writes the ProgID keys, stopping at the first
 * step that fails. Unregistering takes the same description, of which it uses only the CLSID and
 * the two ProgIDs. Lookups share one reader of a key's default text and follow the links the
 * writer made: CLSID below a ProgID key, ProgID below a class key. Nothing is cached, so each call
 * works on the registry as it stands.
 */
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

// Writes the named text value (the default value for "") of the key, made
// when missing.
bool WriteText(const std::string& keyPath, const std::string& name, const std::string& text) {
    RegistryKey key;
    return RegistryKey::Create(keyPath, key) == RegistryStatus::Ok &&
           key.SetValue(name, RegistryValue::FromString(text)) == RegistryStatus::Ok;
}

bool WriteDefaultText(const std::string& keyPath, const std::string& text) {
    return WriteText(keyPath, "", text);
}

std::string ProgIdKeyPath(const std::string& progId) {
    return std::string(kClassesKey) + "\\" + progId;
}

// An empty ProgID passes, since it means that none is registered. Both callers check before they
// touch the registry, because the names are joined into key paths, where a backslash would lead to
// another key.
bool ProgIdsAreKeyNames(const ClassRegistration& r) {
    for (const std::string* progId : {&r.progId, &r.versionIndependentProgId}) {
        if (!progId->empty() && !IsSafeName(*progId)) return false;
    }
    return true;
}

// The ProgID's key with its description and CLSID, and the CurVer of a
// version-independent one.
bool WriteProgId(const ClassRegistration& r, const std::string& progId, const std::string& curVer) {
    // Success, so that the chain of writes in RegisterClassServer goes on for a class without this
    // ProgID.
    if (progId.empty()) return true;
    const std::string key = ProgIdKeyPath(progId);
    return WriteDefaultText(key, r.description) &&
           WriteDefaultText(key + "\\CLSID", GuidToString(r.clsid)) &&
           (curVer.empty() || WriteDefaultText(key + "\\CurVer", curVer));
}

bool WriteClassKey(const ClassRegistration& r) {
    RegistryKey classes;
    if (RegistryKey::Create(kClassesKey, classes) != RegistryStatus::Ok) return false;
    const std::string relative = "CLSID\\" + GuidToString(r.clsid);
    // The whole tree goes first because empty texts are skipped below: a LocalServer32 left from
    // an earlier registration would otherwise survive one that has none. NotFound is the normal
    // answer for a class registered for the first time.
    const RegistryStatus removed = classes.DeleteSubKeyTree(relative);
    if (removed != RegistryStatus::Ok && removed != RegistryStatus::NotFound) return false;
    const std::string key = ClassKeyPath(r.clsid);
    RegistryKey made;
    // Made explicitly, so that the class key exists even when every text is empty.
    if (RegistryKey::Create(key, made) != RegistryStatus::Ok) return false;
    struct Text {
        const char* subkey;  // below the class key; "" for the key itself
        const char* name;    // "" for the default value
        std::string value;   // nothing is written when empty
    };
    const Text texts[] = {
        {"", "", r.description},
        {"", "AppID", r.appId ? GuidToString(*r.appId) : ""},
        {"\\ProgID", "", r.progId},
        {"\\VersionIndependentProgID", "", r.versionIndependentProgId},
        {"\\InprocServer32", "", r.inprocServer},
        {"\\InprocServer32", "ThreadingModel", r.threadingModel},
        {"\\LocalServer32", "", r.localServer},
        {"\\TypeLib", "", r.typeLib ? GuidToString(*r.typeLib) : ""},
    };
    for (const Text& text : texts) {
        // A threading model without a library path still creates InprocServer32, but with no
        // default text, so FindInprocServer answers REGDB_E_CLASSNOTREG for it.
        if (!text.value.empty() && !WriteText(key + text.subkey, text.name, text.value))
            return false;
    }
    return !r.programmable ||
           RegistryKey::Create(key + "\\Programmable", made) == RegistryStatus::Ok;
}

// Removes the ProgID's key when it names the class; true also when it is
// missing or names another class.
bool RemoveProgId(REFCLSID clsid, const std::string& progId) {
    std::string named;
    GUID found;
    // Another class may have written over this ProgID since, and its key must then stay. The
    // identifiers are compared as parsed GUIDs, not as text.
    if (progId.empty() || !ReadDefaultText(ProgIdKeyPath(progId) + "\\CLSID", named) ||
        !GuidFromString(named, found) || found != clsid)
        return true;
    RegistryKey classes;
    // The key was read just above, so here NotFound counts as a failure, unlike for the class key
    // in UnregisterClassServer.
    return RegistryKey::Open(kClassesKey, classes) == RegistryStatus::Ok &&
           classes.DeleteSubKeyTree(progId) == RegistryStatus::Ok;
}

HRESULT ReadServerPath(REFCLSID clsid, const char* kind, std::string& path) {
    std::string text;
    // An empty default text counts as no server; `path` is left untouched then.
    if (!ReadDefaultText(ClassKeyPath(clsid) + "\\" + kind, text) || text.empty())
        return REGDB_E_CLASSNOTREG;
    path = text;
    return S_OK;
}

}  // namespace

std::string ClassKeyPath(REFCLSID clsid) {
    return std::string(kClassesKey) + "\\CLSID\\" + GuidToString(clsid);
}

HRESULT RegisterClassServer(const ClassRegistration& registration) {
    if (!ProgIdsAreKeyNames(registration)) return E_INVALIDARG;
    // Only the version-independent key gets a CurVer. With "Maker.Thing.1" and "Maker.Thing", the
    // second WriteProgId call sets Maker.Thing\CurVer to "Maker.Thing.1", while the first passes
    // "" and writes none.
    const bool written =
        WriteClassKey(registration) && WriteProgId(registration, registration.progId, "") &&
        WriteProgId(registration, registration.versionIndependentProgId, registration.progId);
    return written ? S_OK : E_FAIL;
}

HRESULT UnregisterClassServer(const ClassRegistration& registration) {
    if (!ProgIdsAreKeyNames(registration)) return E_INVALIDARG;
    RegistryKey classes;
    if (RegistryKey::Open(kClassesKey, classes) != RegistryStatus::Ok) return S_OK;
    const RegistryStatus removed =
        classes.DeleteSubKeyTree("CLSID\\" + GuidToString(registration.clsid));
    const bool done = (removed == RegistryStatus::Ok || removed == RegistryStatus::NotFound) &&
                      RemoveProgId(registration.clsid, registration.progId) &&
                      RemoveProgId(registration.clsid, registration.versionIndependentProgId);
    return done ? S_OK : E_FAIL;
}

// Because the class key is replaced whole, a description, local server or type library registered
// earlier for the class is lost.
HRESULT RegisterInprocServer(REFCLSID clsid, const std::string& progId,
                             const std::string& libraryPath) {
    ClassRegistration registration;
    registration.clsid = clsid;
    registration.progId = progId;
    registration.inprocServer = libraryPath;
    return RegisterClassServer(registration);
}

HRESULT FindInprocServer(REFCLSID clsid, std::string& libraryPath) {
    return ReadServerPath(clsid, "InprocServer32", libraryPath);
}

HRESULT FindLocalServer(REFCLSID clsid, std::string& programPath) {
    return ReadServerPath(clsid, "LocalServer32", programPath);
}

}  // namespace tolk

HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid) {
    if (!progId || !clsid) return E_INVALIDARG;
    std::string name = tolk::Utf16ToUtf8(progId);
    std::string text;
    CLSID found;
    // The name is checked before it becomes part of a key path. *clsid is set only once all three
    // steps succeed.
    if (!tolk::IsSafeName(name) ||
        !tolk::ReadDefaultText(tolk::ProgIdKeyPath(name) + "\\CLSID", text) ||
        !tolk::GuidFromString(text, found))
        return CO_E_CLASSSTRING;
    *clsid = found;
    return S_OK;
}

HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid) {
    if (!text || !clsid) return E_INVALIDARG;
    CLSID found;
    // The GUID form is tried first; any other text is looked up as a ProgID, whose failure code
    // becomes the answer.
    if (tolk::GuidFromString(tolk::Utf16ToUtf8(text), found)) {
        *clsid = found;
        return S_OK;
    }
    return CLSIDFromProgID(text, clsid);
}

HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId) {
    if (!progId) return E_INVALIDARG;
    *progId = nullptr;
    std::string name;
    if (!tolk::ReadDefaultText(tolk::ClassKeyPath(clsid) + "\\ProgID", name) || name.empty())
        return REGDB_E_CLASSNOTREG;
    std::u16string text = tolk::Utf8ToUtf16(name);
    // One more character for the terminator: "Maker.Thing.1" has 13, so (13 + 1) * 2 = 28 bytes.
    size_t bytes = (text.size() + 1) * sizeof(OLECHAR);
    auto* copy = static_cast<LPOLESTR>(CoTaskMemAlloc(bytes));
    if (!copy) return E_OUTOFMEMORY;
    std::memcpy(copy, text.c_str(), bytes);
    *progId = copy;
    return S_OK;
}
