// Registered COM classes in the registry file, below Software\Classes:
//   CLSID\{clsid}          @= description; "AppID"= "{appid}" when it has one
//     InprocServer32       @= absolute path of the library that serves it;
//                          "ThreadingModel"= its threading model
//     LocalServer32        @= absolute path of the program that serves it
//     ProgID               @= its programmatic identifier ("Maker.Thing.1")
//     VersionIndependentProgID  @= the same without the version ("Maker.Thing")
//     Programmable         (an empty key: the class may be scripted)
//     TypeLib              @= "{libid}" of its type library
//   <ProgID>               @= description
//     CLSID                @= "{clsid}" of the class named so
//   <VersionIndependentProgID>  @= description
//     CLSID                @= "{clsid}"
//     CurVer               @= the ProgID of the current version
// Key names compare without case, so "{clsid}" may be written in either case.
#pragma once

#include <optional>
#include <string>

#include "Platform/com/Guid.h"

// Sets *clsid to the class that the ProgID names. CO_E_CLASSSTRING for a
// ProgID that is not registered (or is not a single key name: empty, with a
// backslash, "..", or a control character), or whose CLSID is not a
// "{...}" text; E_INVALIDARG for a null argument.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// Sets *clsid to the class that the text "{xxxxxxxx-...}" names, or, when the
// text is not of that form, to the class of the ProgID it is. CO_E_CLASSSTRING
// when it is neither; E_INVALIDARG for a null argument.
HRESULT CLSIDFromString(LPCOLESTR text, CLSID* clsid);
// Sets *progId to the ProgID of the class, a string of the task allocator
// that the caller frees with CoTaskMemFree. REGDB_E_CLASSNOTREG when the
// class or its ProgID is not registered; E_INVALIDARG for a null argument.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

namespace tolk {

// Everything a class writes about itself; empty texts and absent identifiers
// write no key.
struct ClassRegistration {
    CLSID clsid{};
    std::string description;
    std::string progId;
    std::string versionIndependentProgId;
    std::string inprocServer;    // absolute path of the serving library
    std::string threadingModel;  // "Apartment", "Both", ... (in-process only)
    std::string localServer;     // absolute path of the serving program
    bool programmable = false;
    std::optional<GUID> appId;
    std::optional<GUID> typeLib;
};

// The registry path of the class's key: "Software\Classes\CLSID\{...}".
std::string ClassKeyPath(REFCLSID clsid);
// Writes the class's keys: its CLSID key is removed first and written whole;
// the ProgID keys are written over. E_INVALIDARG for a ProgID that cannot be
// a key name; E_FAIL when the registry cannot be written.
HRESULT RegisterClassServer(const ClassRegistration& registration);
// Removes the class's CLSID key and those of its ProgID keys that name this
// class. S_OK also when nothing was registered; E_INVALIDARG for a ProgID
// that cannot be a key name; E_FAIL when the registry cannot be written.
HRESULT UnregisterClassServer(const ClassRegistration& registration);
// Registers the library at `libraryPath` as the in-process server of
// `clsid`, under the ProgID `progId` when it is not empty (as
// RegisterClassServer does).
HRESULT RegisterInprocServer(REFCLSID clsid, const std::string& progId,
                             const std::string& libraryPath);
// The library registered as the in-process server of `clsid`:
// REGDB_E_CLASSNOTREG when there is none (no class key, no InprocServer32
// default text).
HRESULT FindInprocServer(REFCLSID clsid, std::string& libraryPath);
// The program registered as the local server of `clsid`, likewise.
HRESULT FindLocalServer(REFCLSID clsid, std::string& programPath);

}  // namespace tolk
