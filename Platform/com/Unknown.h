// IUnknown: the root of every COM interface. An object counts its references
// (AddRef, Release; the last Release destroys it) and hands out its other
// interfaces by identifier (QueryInterface, which AddRefs what it returns).
//
// Every interface names its identifier once with TOLK_INTERFACE_ID, so that
// tolk::IidOf<I>() (the design's __uuidof) and CComPtr::QueryInterface find it.
#pragma once

#include "Platform/com/Guid.h"

namespace tolk {

// Specialised once per interface by TOLK_INTERFACE_ID; an interface that
// never named its identifier does not compile where one is asked for.
template <class Interface>
struct InterfaceId;

template <class Interface>
constexpr const IID& IidOf() {
    return InterfaceId<Interface>::value;
}

}  // namespace tolk

#define TOLK_INTERFACE_ID(Interface, iid)        \
    template <>                                  \
    struct tolk::InterfaceId<Interface> {        \
        static constexpr const IID& value = iid; \
    }

struct IUnknown {
    // Sets *object to the interface `iid` of this object (AddRef'd), or to
    // null with E_NOINTERFACE; E_POINTER for a null `object`.
    virtual HRESULT QueryInterface(REFIID iid, void** object) = 0;
    // Returns the new count (for diagnostics only).
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    // Objects are destroyed by their last Release, never through an interface.
    virtual ~IUnknown() = default;
};

inline constexpr IID IID_IUnknown = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
TOLK_INTERFACE_ID(IUnknown, IID_IUnknown);
