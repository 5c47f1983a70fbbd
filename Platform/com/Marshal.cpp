/*
 * Builds the helper that an outer object aggregates so as to answer IMarshal, though its
 * marshaling methods all answer E_NOTIMPL. The helper has two faces: IMarshal forwards identity
 * and counting to the outer object, while the inner IUnknown keeps the count that decides the
 * helper's lifetime. The outer object holds the inner one and gets IMarshal through its
 * QueryInterface.
 */
#include "Platform/com/Marshal.h"

#include <atomic>
#include <new>

namespace {

// The aggregated marshaler: its IMarshal counts on the outer object, its
// own IUnknown counts the outer object's one reference to it.
class FreeThreadedMarshaler final : public IMarshal {
public:
    explicit FreeThreadedMarshaler(IUnknown* outer) : m_outer(outer), m_inner(this) {}

    IUnknown* Inner() { return &m_inner; }

    HRESULT QueryInterface(REFIID iid, void** object) override {
        return m_outer->QueryInterface(iid, object);
    }
    ULONG AddRef() override { return m_outer->AddRef(); }
    ULONG Release() override { return m_outer->Release(); }

    HRESULT GetUnmarshalClass(REFIID, void*, DWORD, void*, DWORD, CLSID*) override {
        return E_NOTIMPL;
    }
    HRESULT GetMarshalSizeMax(REFIID, void*, DWORD, void*, DWORD, DWORD*) override {
        return E_NOTIMPL;
    }
    HRESULT MarshalInterface(void*, REFIID, void*, DWORD, void*, DWORD) override {
        return E_NOTIMPL;
    }
    HRESULT UnmarshalInterface(void*, REFIID, void**) override { return E_NOTIMPL; }
    HRESULT ReleaseMarshalData(void*) override { return E_NOTIMPL; }
    HRESULT DisconnectObject(DWORD) override { return E_NOTIMPL; }

private:
    class InnerUnknown final : public IUnknown {
    public:
        explicit InnerUnknown(FreeThreadedMarshaler* owner) : m_owner(owner) {}
        HRESULT QueryInterface(REFIID iid, void** object) override {
            if (!object) return E_POINTER;
            *object = nullptr;
            if (iid == IID_IUnknown) {
                *object = static_cast<IUnknown*>(this);
            } else if (iid == IID_IMarshal) {
                *object = static_cast<IMarshal*>(m_owner);
            } else {
                return E_NOINTERFACE;
            }
            // Counts on the face handed out: IUnknown adds to m_references, IMarshal adds to the
            // outer object's count.
            static_cast<IUnknown*>(*object)->AddRef();
            return S_OK;
        }
        ULONG AddRef() override { return ++m_references; }
        ULONG Release() override {
            const ULONG left = --m_references;
            // Deleting the owner also destroys this member object, so only the local `left` may be
            // read afterwards.
            if (left == 0) delete m_owner;
            return left;
        }

    private:
        FreeThreadedMarshaler* m_owner;
        // Starts at 1 for the reference that CoCreateFreeThreadedMarshaler returns, which is why
        // that function calls no AddRef.
        std::atomic<ULONG> m_references{1};
    };

    ~FreeThreadedMarshaler() override = default;

    // Not counted: the outer object holds the inner one, and a reference back would be a cycle
    // that keeps both alive.
    IUnknown* m_outer;
    InnerUnknown m_inner;
};

}  // namespace

HRESULT CoCreateFreeThreadedMarshaler(IUnknown* outer, IUnknown** marshaler) {
    if (!marshaler) return E_POINTER;
    *marshaler = nullptr;
    if (!outer) return E_INVALIDARG;
    auto* made = new (std::nothrow) FreeThreadedMarshaler(outer);
    if (!made) return E_OUTOFMEMORY;
    *marshaler = made->Inner();
    return S_OK;
}
