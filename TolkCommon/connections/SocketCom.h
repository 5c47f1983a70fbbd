// A TCP client connection to an instrument: the address ("URL") and port
// ("Port") of the configuration from the registry, one stream socket, raw
// bytes through read and write. It has no command set; Transact,
// Configure and GlobalExecuteTrigger do nothing. Every socket operation
// holds the instrument's Ethernet mutex, shared with the HTTP connections of
// the same address, waiting as long as it takes; a wait ends when the
// connection is being destroyed.
#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/io/UniqueFd.h"
#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/connections/Connection.h"

class CSocketCom : public CConnection {
public:
    explicit CSocketCom(const std::string& configuration);
    // Ends the waits of other threads for the Ethernet mutex and waits for
    // their operations to end.
    ~CSocketCom() override;

    // On the first call only: the mutex named after `address`, the address,
    // port, peer name and flags. Later calls change nothing. True when set up.
    bool Setup(const char* address, int port, const std::string& peerName, int flags);
    const std::string& Address() const { return m_strAddress; }
    int Port() const { return m_nPort; }

    bool IsReady() override { return m_bReady; }
    // Holding the mutex: close, then open; -1 when not set up.
    int Reset() override;
    // Reads "Port" (80 when missing or 0) and "URL" (rejected unless a
    // dotted address), then Setup.
    void SetIdentification(const std::string& configuration, const std::string& typeName,
                           int flags) override;
    int Configure() override { return 0; }
    // Connects; 0, -1 when not set up, or the socket error.
    int open() override;
    // Shuts the sending side, drains until the peer closes, closes.
    int close() override;
    int GlobalExecuteTrigger() override { return 0; }
    int Transact(CInstrMsg*, CInstrMsg*) override { return 0; }
    // Bytes received (0 when none are waiting or on failure) / sent.
    int read(int, void* buffer, int size) override;
    int write(int, void* buffer, int size) override;

    // A socket-level option's 32-bit value; failures are ignored / read as 0.
    void SetSocketOption(int option, int value);
    int GetSocketOption(int option);

private:
    class EthernetHold;
    int Connect();
    int CloseSocket();

    std::unique_ptr<tolk::NamedMutex> m_pEthernetMutex;
    std::string m_strAddress;
    int m_nPort = 0;
    std::string m_strPeerName;
    int m_nSetupFlags = 0;
    uint32_t m_dwReceiveTimeout = 10000;
    bool m_bSetup = false;
    tolk::UniqueFd m_socket;
    bool m_bReady = false;

    std::atomic<bool> m_bDestroying{false};
    std::mutex m_usersLock;
    std::condition_variable m_usersGone;
    int m_nUsers = 0;
};
