/*
 * Builds the dispatch tables that let callers reach the two scripting interfaces by name. One
 * template lists the members, and each DispatchTableOf specialization instantiates it for its own
 * interface.
 */
#include "TolkCommon/instrument/ScriptingInterfaces.h"

namespace {

// The one table of the five members, for either interface.
template <class Interface>
tolk::DispatchTable<Interface> ScriptingTable() {
    using tolk::DispatchEntry;
    return {
        DispatchEntry<&Interface::get_statusDetail>(1, u"statusDetail", DISPATCH_PROPERTYGET),
        DispatchEntry<&Interface::startRivokDiagnostics>(2, u"startRivokDiagnostics"),
        DispatchEntry<&Interface::startIxtalDiagnostics>(3, u"startIxtalDiagnostics"),
        DispatchEntry<&Interface::getInactivitySeconds>(4, u"getInactivitySeconds"),
        DispatchEntry<&Interface::identify>(5, u"identify"),
    };
}

}  // namespace

template <>
const tolk::DispatchTable<IVordelServer>& tolk::DispatchTableOf<IVordelServer>() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; concurrent first callers wait for one initialization.
    static const DispatchTable<IVordelServer> table = ScriptingTable<IVordelServer>();
    return table;
}

template <>
const tolk::DispatchTable<IZolan>& tolk::DispatchTableOf<IZolan>() {
    static const DispatchTable<IZolan> table = ScriptingTable<IZolan>();
    return table;
}
