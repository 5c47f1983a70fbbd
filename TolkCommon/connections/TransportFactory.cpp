/*
 * Keeps one maker per transport kind in a process-wide table guarded by a mutex. Installing a
 * maker swaps the entry and hands back the old one; making a transport looks the entry up and
 * calls it.
 */
#include "TolkCommon/connections/TransportFactory.h"

#include <map>
#include <mutex>

#include "TolkCommon/connections/Connection.h"

namespace {

struct Makers {
    std::mutex lock;
    std::map<TransportKind, TransportMaker> byKind;
};

// Made on first use, so that registrations of any source file find it.
Makers& TheMakers() {
    static Makers makers;
    return makers;
}

}  // namespace

TransportMaker SetTransportMaker(TransportKind kind, TransportMaker maker) {
    Makers& makers = TheMakers();
    std::lock_guard lock(makers.lock);
    // For a kind not yet in the map, operator[] adds an empty maker, so the caller gets an empty
    // one back.
    TransportMaker previous = std::move(makers.byKind[kind]);
    makers.byKind[kind] = std::move(maker);
    return previous;
}

std::unique_ptr<CConnection> MakeTransport(TransportKind kind, InstrumentCommands* commands,
                                           const std::string& configuration) {
    TransportMaker maker;
    {
        Makers& makers = TheMakers();
        std::lock_guard lock(makers.lock);
        auto found = makers.byKind.find(kind);
        // Copied so the maker runs after the lock is released; it may then call SetTransportMaker
        // or MakeTransport itself without deadlocking.
        if (found != makers.byKind.end()) maker = found->second;
    }
    return maker ? maker(commands, configuration) : nullptr;
}
