// The connection to a Fennick pump: a custom connection of the framework
// (comm type 4) that does no I/O of its own and drives the pump's Pexin
// module through an in-process Pexin server object (PumpLuskControlServer),
// created with the connection. When the class cannot be created (not
// registered, or its library does not load) the connection lives without a
// server: identification initialises nothing, reads answer false and the
// trigger only restarts the run timer.
//
// The module's primary address comes from the registry value "Address" of
// the configuration (0 when missing); identification initialises the module
// at it once per connection, and SetAddress probes it. Every call to the
// server first selects the module (SetPump), since one server object may
// serve several addresses.
//
// Error texts: ReadAlarm hands out the server's texts one per call, oldest
// first, from a list fetched when none is pending; the list lives in COM task
// memory until its last text is handed out, SetAddress discards it or the
// connection goes.
//
// The framework's connection table owns the connection once the instrument
// connected with it; its last drop deletes it, which releases the server. It
// cannot be copied. Calls come from the thread that made it.
#pragma once

#include <string>

#include "PexinProtocol/IPumpLuskControlServer.h"
#include "Platform/com/CComPtr.h"
#include "TolkCommon/connections/Connection.h"

class CFennickConnection : public CConnection {
public:
    static constexpr int kDefaultHeadSize = 100;

    CFennickConnection(InstrumentCommands* commands, const std::string& configuration);
    // Releases the server and frees a pending error list.
    ~CFennickConnection() override;

    // The server, null when it could not be created; no reference is added.
    IPumpLuskControlServer* pFennick() { return m_pServer; }
    int GetAddress() const { return m_nAddress; }
    int GetHeadSize() const { return m_nHeadSize; }
    // Stores 50, 100 or 225; any other size keeps the one held.
    void SetHeadSize(int size);

    // Reads the module's address ("Address" below the configuration's key,
    // 0 when missing; nothing written back), initialises the module there
    // through the server when that was not done yet, then stores the names
    // and flags.
    void SetIdentification(const std::string& configuration, const std::string& typeName,
                           int flags) override;
    // Probes the address for a Pexin module (10000 ms); when none answers
    // the address becomes 0, else the server's error texts collected so far
    // are discarded. Whether the address is other than 0.
    bool SetAddress();
    // -1 when the pump is not present. Restarts the run timer; a simulated
    // connection then answers 0 at once, any other sends the module a device
    // trigger through the server. 0.
    int GlobalExecuteTrigger() override;
    // The module's status into `status`; false, `status` untouched, without
    // a server or when the server read nothing from the pump.
    bool ReadStatus(PumpLuskStatus* status);
    // The next error text into `text` (emptied first); false when there is
    // none.
    bool ReadAlarm(std::string* text);

private:
    // Takes every error text of the module from the server (which forgets
    // them) as the pending list; none handed out yet. Needs the server.
    void FetchErrors();
    // Frees the pending error list: each text, then the list.
    void ReleaseErrors();

    CComPtr<IPumpLuskControlServer> m_pServer;
    int m_nAddress = 0;
    int m_nHeadSize = kDefaultHeadSize;
    char** m_ppErrors = nullptr;  // COM task memory, with its texts
    int m_nErrorCount = 0;
    int m_nErrorIndex = -1;  // the last text handed out
    bool m_bInitialised = false;
};
