// The Ethernet connection over the suite's HTTP client: each exchange holds
// the instrument's Ethernet mutex, uploads the request packet and, when a
// reply is due, fetches the reply packet (EthernetProtocol.h). The time-out
// of each step, and of the wait for the mutex, is 2000 ms until the
// instrument has answered and 10 s afterwards; a failed step sets it back.
// A simulated connection answers the canned replies and does no I/O.
#pragma once

#include <memory>
#include <string>

#include "Platform/http/HttpRequest.h"
#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/connections/Connection.h"
#include "TolkCommon/connections/HalvorWinHttp.h"

class CEthernetWinHttpConnection : public CConnection {
public:
    CEthernetWinHttpConnection(InstrumentCommands* commands, const std::string& configuration);
    ~CEthernetWinHttpConnection() override;

    // Reads the address from the configuration's "URL" value, makes the
    // Ethernet mutex and opens the session. Throws ComError(E_FAIL) when
    // something unexpected fails.
    void SetIdentification(const std::string& configuration, const std::string& typeName,
                           int flags) override;
    int close() override;
    int Transact(CInstrMsg* request, CInstrMsg* reply) override;
    // Where and why the last failed exchange failed, for an error entry
    // ("127.0.0.1:80: refused").
    std::string DescribeLastFailure() const;

    const std::string& Address() const { return m_strAddress; }
    const std::string& MutexName() const { return m_strMutexName; }
    int Timeout() const { return m_nTimeout; }

private:
    // The reply step: 0 with the packet in `buffer` (ReplyBytes() long), or -1.
    int read(int, void* buffer, int size) override;
    // The upload step: 0 or -1.
    int write(int, void* buffer, int size) override;

    int Exchange(CInstrMsg* request, CInstrMsg* reply);
    int FetchReply(void* buffer, int size);
    void ShutDown();
    bool OpenRequest(bool upload);
    void CloseRequest();
    bool SendRequest(bool upload, const void* data, int length);
    void SetTimeout(int milliseconds);

    std::unique_ptr<tolk::NamedMutex> m_pEthernetMutex;
    std::string m_strAddress;
    std::string m_strDisposition;
    std::string m_strFileName;
    std::string m_strReferrer;
    std::string m_strMutexName;
    CHalvorWinHttp m_WinHttp;  // outlives the handles below
    std::unique_ptr<CHalvorWinHttp::Session> m_hSession;
    std::unique_ptr<CHalvorWinHttp::Connection> m_hConnect;
    std::unique_ptr<tolk::HttpRequest> m_hRequest;
    int m_nTimeout = 2000;
    int m_nReplyBytes = 0;
};
