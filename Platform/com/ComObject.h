// tolk::ComObject: reference counting and QueryInterface for a class that
// implements COM interfaces. Derive from ComObject<I1, I2, ...> and implement
// the interfaces' methods; QueryInterface answers IUnknown and each listed
// interface (a class with more to answer overrides it and falls back here).
//
// A new object has no reference: hand it to a CComPtr at once
// (CComPtr<Impl> object(new Impl(...))). The last Release deletes it.
#pragma once

#include <atomic>
#include <type_traits>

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
        if constexpr (sizeof...(More) > 0)
            return Find<More...>(iid);
        else
            return nullptr;
    }

    std::atomic<ULONG> m_references{0};
};

}  // namespace tolk
