/*
 * Keeps the sinks connected to one outgoing interface and finds the point for an interface
 * identifier. Advise appends a sink under a new cookie, Unadvise removes it by that cookie, and
 * Sinks copies the list for the container to fire through. Sinks are released only after they have
 * left the list.
 */
#include "Platform/com/ConnectionPoints.h"

#include <algorithm>
#include <utility>

namespace tolk {

HRESULT ConnectionPoint::Advise(IUnknown* sink, DWORD* cookie) {
    if (!sink || !cookie) return E_POINTER;
    *cookie = 0;
    CComPtr<IUnknown> answered;
    if (FAILED(sink->QueryInterface(m_iid, reinterpret_cast<void**>(&answered))) || !answered) {
        return CONNECT_E_CANNOTCONNECT;
    }
    // Zero is skipped when the counter wraps: after 0xFFFFFFFF comes 1.
    if (++m_lastCookie == 0) ++m_lastCookie;
    m_connections.push_back({m_lastCookie, std::move(answered)});
    *cookie = m_lastCookie;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD cookie) {
    const auto found = std::find_if(m_connections.begin(), m_connections.end(),
                                    [cookie](const Connection& c) { return c.cookie == cookie; });
    if (found == m_connections.end()) return CONNECT_E_NOCONNECTION;
    // The sink goes after the list no longer holds it: its release may call back.
    CComPtr<IUnknown> sink = std::move(found->sink);
    m_connections.erase(found);
    return S_OK;
}

void ConnectionPoint::UnadviseAll() {
    // The member list is already empty when `gone` releases the sinks at the end of the function,
    // so a sink that calls Unadvise gets CONNECT_E_NOCONNECTION.
    const std::vector<Connection> gone = std::exchange(m_connections, {});
}

std::vector<CComPtr<IUnknown>> ConnectionPoint::Sinks() const {
    std::vector<CComPtr<IUnknown>> sinks;
    sinks.reserve(m_connections.size());
    for (const Connection& connection : m_connections) sinks.push_back(connection.sink);
    return sinks;
}

HRESULT FindConnectionPointIn(const std::vector<CComPtr<ConnectionPoint>>& points, REFIID iid,
                              IConnectionPoint** point) {
    if (!point) return E_POINTER;
    *point = nullptr;
    for (const CComPtr<ConnectionPoint>& candidate : points) {
        if (candidate->Interface() == iid) {
            *point = candidate;
            (*point)->AddRef();
            return S_OK;
        }
    }
    return CONNECT_E_NOCONNECTION;
}

}  // namespace tolk
