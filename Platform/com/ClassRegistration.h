// Registered COM classes in the registry file: below Software\Classes,
//   CLSID\{clsid}                  the class
//     InprocServer32  @=           absolute path of the library that serves it
//     ProgID          @=           its programmatic identifier
//   <ProgID>\CLSID    @=           "{clsid}" of the class named so
// Key names compare without case, so "{clsid}" may be written in either case.
#pragma once

#include <string>

#include "Platform/com/Guid.h"

// Sets *clsid to the class that the ProgID names. CO_E_CLASSSTRING for a
// ProgID that is not registered (or is not a single key name: empty, with a
// backslash, "..", or a control character), or whose CLSID is not a
// "{...}" text; E_INVALIDARG for a null argument.
HRESULT CLSIDFromProgID(LPCOLESTR progId, CLSID* clsid);
// Sets *progId to the ProgID of the class, a string of the task allocator
// that the caller frees with CoTaskMemFree. REGDB_E_CLASSNOTREG when the
// class or its ProgID is not registered; E_INVALIDARG for a null argument.
HRESULT ProgIDFromCLSID(REFCLSID clsid, LPOLESTR* progId);

namespace tolk {

// The registry path of the class's key: "Software\Classes\CLSID\{...}".
std::string ClassKeyPath(REFCLSID clsid);
// Registers the library at `libraryPath` as the in-process server of
// `clsid`, under the ProgID `progId` when it is not empty. E_INVALIDARG for a
// ProgID that cannot be a key name; E_FAIL when the registry cannot be
// written.
HRESULT RegisterInprocServer(REFCLSID clsid, const std::string& progId,
                             const std::string& libraryPath);
// The library registered as the in-process server of `clsid`:
// REGDB_E_CLASSNOTREG when there is none (no class key, no InprocServer32
// default text).
HRESULT FindInprocServer(REFCLSID clsid, std::string& libraryPath);

}  // namespace tolk
