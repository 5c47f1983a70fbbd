// CComPtr: holds one reference to a COM interface and releases it when it
// lets go. Copying takes a further reference; moving does not.
#pragma once

#include <cstddef>
#include <memory>
#include <utility>

#include "Platform/com/Unknown.h"

template <class T>
class CComPtr {
public:
    CComPtr() noexcept = default;
    CComPtr(std::nullptr_t) noexcept {}
    // Takes a new reference to `object`.
    CComPtr(T* object) noexcept : p(object) {
        if (p) p->AddRef();
    }
    CComPtr(const CComPtr& other) noexcept : CComPtr(other.p) {}
    CComPtr(CComPtr&& other) noexcept : p(other.Detach()) {}
    ~CComPtr() { Release(); }

    CComPtr& operator=(T* object) noexcept {
        if (object) object->AddRef();
        Attach(object);
        return *this;
    }
    CComPtr& operator=(const CComPtr& other) noexcept { return *this = other.p; }
    CComPtr& operator=(CComPtr&& other) noexcept {
        if (this != std::addressof(other)) Attach(other.Detach());
        return *this;
    }

    operator T*() const noexcept { return p; }
    T& operator*() const noexcept { return *p; }
    T* operator->() const noexcept { return p; }
    // The address of the held pointer, for out-parameters: it must be null
    // (Release it first) or its reference leaks when the callee overwrites it.
    T** operator&() noexcept { return &p; }
    bool operator!() const noexcept { return p == nullptr; }

    // Lets go of the held reference.
    void Release() noexcept {
        T* old = std::exchange(p, nullptr);
        if (old) old->Release();
    }
    // Takes over a reference the caller owns (no AddRef).
    void Attach(T* object) noexcept {
        T* old = std::exchange(p, object);
        if (old) old->Release();
    }
    // Hands the held reference to the caller, who releases it.
    T* Detach() noexcept { return std::exchange(p, nullptr); }
    // *target = a new reference; E_POINTER for a null target.
    HRESULT CopyTo(T** target) const noexcept {
        if (!target) return E_POINTER;
        *target = p;
        if (p) p->AddRef();
        return S_OK;
    }
    // Asks the held object for the interface Q.
    template <class Q>
    HRESULT QueryInterface(Q** target) const {
        if (!target) return E_POINTER;
        *target = nullptr;
        if (!p) return E_POINTER;
        return p->QueryInterface(tolk::IidOf<Q>(), reinterpret_cast<void**>(target));
    }
    // True when both are the same COM object (their IUnknowns are equal).
    bool IsEqualObject(IUnknown* other) const {
        if (!p || !other) return !p && !other;
        CComPtr<IUnknown> mine, theirs;
        QueryInterface(&mine);
        other->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&theirs));
        return mine && mine == theirs;
    }

    T* p = nullptr;
};
