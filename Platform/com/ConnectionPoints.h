// Connection points: how an object calls back the clients that listen to
// it. The object is a connection-point container; for each outgoing
// interface it has one connection point, found by that interface's
// identifier. A client hands its sink to the point (Advise) and gets a
// cookie by which it disconnects again (Unadvise).
//
// Only what the suite's clients use is offered: FindConnectionPoint,
// Advise and Unadvise (no enumerators). tolk::ConnectionPoint is the point
// of one interface, which the container keeps and fires through: Sinks()
// gives the connected sinks in the order they were advised, each with its
// own reference, so that a sink may Unadvise while it is being called.
// One thread at a time uses a point (the objects that fire are GUI-thread
// objects).
#pragma once

#include <vector>

#include "Platform/com/CComPtr.h"
#include "Platform/com/ComObject.h"

inline constexpr HRESULT CONNECT_E_NOCONNECTION = tolk::detail::Code(0x80040200);
inline constexpr HRESULT CONNECT_E_CANNOTCONNECT = tolk::detail::Code(0x80040202);

struct IConnectionPoint : IUnknown {
    // Connects `sink`, which must answer the point's interface (it is kept
    // through that interface), and sets *cookie to the connection's non-zero
    // cookie. CONNECT_E_CANNOTCONNECT when the sink does not answer it;
    // E_POINTER for a null sink or cookie.
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    // Ends the connection of `cookie` and releases its sink;
    // CONNECT_E_NOCONNECTION for a cookie that is not connected.
    virtual HRESULT Unadvise(DWORD cookie) = 0;
};

struct IConnectionPointContainer : IUnknown {
    // Sets *point to the connection point of the outgoing interface `iid`
    // (the caller owns it); CONNECT_E_NOCONNECTION, *point null, when the
    // object has none; E_POINTER for a null `point`.
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;
};

inline constexpr IID IID_IConnectionPoint = {
    0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
inline constexpr IID IID_IConnectionPointContainer = {
    0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};
TOLK_INTERFACE_ID(IConnectionPoint, IID_IConnectionPoint);
TOLK_INTERFACE_ID(IConnectionPointContainer, IID_IConnectionPointContainer);

namespace tolk {

class ConnectionPoint final : public ComObject<IConnectionPoint> {
public:
    explicit ConnectionPoint(const IID& iid) : m_iid(iid) {}

    const IID& Interface() const { return m_iid; }
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;

    // The connected sinks, as the point's interface, in the order they
    // were advised.
    std::vector<CComPtr<IUnknown>> Sinks() const;
    // Lets every sink go (the container ends).
    void UnadviseAll();

private:
    struct Connection {
        DWORD cookie;
        CComPtr<IUnknown> sink;
    };
    IID m_iid;
    DWORD m_lastCookie = 0;
    std::vector<Connection> m_connections;
};

// The point among `points` for `iid` (FindConnectionPoint of a container
// that keeps its points so).
HRESULT FindConnectionPointIn(const std::vector<CComPtr<ConnectionPoint>>& points, REFIID iid,
                              IConnectionPoint** point);

}  // namespace tolk
