// tolk::ComObject: reference counting and QueryInterface for a class that
// implements COM interfaces. Derive from ComObject<I1, I2, ...> and implement
// the interfaces' methods; QueryInterface answers IUnknown, each listed
// interface, and IDispatch with the first listed interface that derives from
// it (a dual interface). A class with more to answer overrides
// QueryInterface and falls back here.
//
// A new object has no reference: hand it to a CComPtr at once
// (CComPtr<Impl> object(new Impl(...))). The last Release deletes it.
#pragma once

#include <atomic>
#include <new>
#include <type_traits>
#include <utility>

#include "Platform/com/CComPtr.h"
#include "Platform/com/Dispatch.h"
#include "Platform/com/Unknown.h"

namespace tolk {

template <class First, class... Rest>
class ComObject : public First, public Rest... {
public:
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = Find<First, Rest...>(iid);
        if (!*object) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override {
        ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

protected:
    ComObject() = default;
    ComObject(const ComObject&) = delete;
    ComObject& operator=(const ComObject&) = delete;

private:
    template <class I, class... More>
    void* Find(REFIID iid) {
        if (iid == IidOf<I>() || (iid == IID_IUnknown && std::is_same_v<I, First>))
            return static_cast<I*>(this);
        if constexpr (std::is_base_of_v<IDispatch, I>)
            if (iid == IID_IDispatch) return static_cast<IDispatch*>(static_cast<I*>(this));
        if constexpr (sizeof...(More) > 0)
            return Find<More...>(iid);
        else
            return nullptr;
    }

    std::atomic<ULONG> m_references{0};
};

// Makes a new Impl(args...) and sets *object to its interface `iid`; the
// caller owns that reference. An object that does not answer `iid` is
// destroyed again (E_NOINTERFACE, *object null). E_POINTER for a null
// `object`, E_OUTOFMEMORY when the object cannot be allocated.
template <class Impl, class... Args>
HRESULT CreateComObject(REFIID iid, void** object, Args&&... args) {
    if (!object) return E_POINTER;
    *object = nullptr;
    CComPtr<Impl> made(new (std::nothrow) Impl(std::forward<Args>(args)...));
    if (!made) return E_OUTOFMEMORY;
    return made->QueryInterface(iid, object);
}

}  // namespace tolk
