// IClassFactory: the object that makes the objects of one COM class, and
// tolk::ClassFactory, the factory of the suite's own classes and of the
// fakes that tests register in place of outside components.
#pragma once

#include <functional>
#include <utility>

#include "Platform/com/ComObject.h"

struct IClassFactory : IUnknown {
    // Makes a new object and sets *object to its interface `iid` (the caller
    // owns it). `outer` is the controlling object when the new one is to be
    // aggregated; a class that cannot be aggregated answers
    // CLASS_E_NOAGGREGATION.
    virtual HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) = 0;
    // Keeps the server of the class loaded (TRUE) or lets it go (FALSE).
    virtual HRESULT LockServer(BOOL lock) = 0;
};

inline constexpr IID IID_IClassFactory = {
    0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
TOLK_INTERFACE_ID(IClassFactory, IID_IClassFactory);

namespace tolk {

// A class factory whose objects `create` makes (the contract of
// CreateComObject). Its objects cannot be aggregated. In-process servers
// are never unloaded, so LockServer has nothing to keep and answers S_OK.
class ClassFactory final : public ComObject<IClassFactory> {
public:
    using Creator = std::function<HRESULT(REFIID iid, void** object)>;

    // The factory of the class Impl, made with its default constructor.
    template <class Impl>
    static CComPtr<IClassFactory> Of() {
        return new ClassFactory(
            [](REFIID iid, void** object) { return CreateComObject<Impl>(iid, object); });
    }
    explicit ClassFactory(Creator create) : m_create(std::move(create)) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override;
    HRESULT LockServer(BOOL lock) override;

private:
    Creator m_create;
};

}  // namespace tolk
