/*
 * Clears the result pointer, turns down aggregation and leaves the making to the stored function.
 */
#include "Platform/com/ClassFactory.h"

namespace tolk {

HRESULT ClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return m_create(iid, object);
}

HRESULT ClassFactory::LockServer(BOOL) {
    return S_OK;
}

}  // namespace tolk
