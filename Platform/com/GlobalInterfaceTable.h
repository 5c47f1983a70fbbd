// The process's global interface table: one owner registers an interface
// and keeps the cookie; any thread fetches a counted pointer with it. The
// table is created with CoCreateInstance(CLSID_StdGlobalInterfaceTable, in
// process) and is the same table for every caller in the process.
//
// The table keeps a reference to every registered interface until it is
// revoked, or until the last CoUninitialize of the process revokes them all. Without apartments,
// what a thread gets back is the registered object itself, asked for the interface that thread
// wants.
#pragma once

#include <vector>

#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassFactory.h"

struct IGlobalInterfaceTable : IUnknown {
    // Registers the interface `iid` of `object` (asked for with
    // QueryInterface; E_NOINTERFACE when it does not answer it) and sets
    // *cookie to a non-zero cookie. E_INVALIDARG for a null object or cookie.
    virtual HRESULT RegisterInterfaceInGlobal(IUnknown* object, REFIID iid, DWORD* cookie) = 0;
    // Ends the registration and releases the table's reference;
    // E_INVALIDARG for a cookie that is not registered.
    virtual HRESULT RevokeInterfaceFromGlobal(DWORD cookie) = 0;
    // Sets *object to the interface `iid` of the object registered under the
    // cookie (the caller owns it); any interface the object answers may be
    // asked for. E_INVALIDARG for a cookie that is not registered or a null
    // `object`; *object is null after a failure.
    virtual HRESULT GetInterfaceFromGlobal(DWORD cookie, REFIID iid, void** object) = 0;
};

inline constexpr IID IID_IGlobalInterfaceTable = {
    0x00000146, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr CLSID CLSID_StdGlobalInterfaceTable = {
    0x00000323, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
TOLK_INTERFACE_ID(IGlobalInterfaceTable, IID_IGlobalInterfaceTable);

namespace tolk {

// The class object of CLSID_StdGlobalInterfaceTable, which the class table
// registers for the whole process; its CreateInstance hands out the one table.
IClassFactory* GlobalInterfaceTableClass();

// Revokes every registration of the table and hands the table's references
// to the caller, who releases them outside any lock of its own (an object's
// destructor may use the table). The last CoUninitialize of the process
// calls it.
std::vector<CComPtr<IUnknown>> RevokeAllGlobalInterfaces();

}  // namespace tolk
