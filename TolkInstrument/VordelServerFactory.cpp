/*
 * Turns class-factory requests into server objects and module locks; each object also locks the
 * module itself, so it needs no LockServer call to keep the program serving.
 */
#include "TolkInstrument/VordelServerFactory.h"

#include "TolkInstrument/ExeModule.h"
#include "TolkInstrument/VordelServer.h"

HRESULT CVordelServerFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
    // Nulled before the aggregation test, so a refused caller holds no stale pointer.
    if (object) *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    return CVordelServer::Create(iid, object);
}

HRESULT CVordelServerFactory::LockServer(BOOL lock) {
    lock ? ExeModule().Lock() : ExeModule().Unlock();
    return S_OK;
}
