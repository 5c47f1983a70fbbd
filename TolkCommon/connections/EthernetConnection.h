// The Ethernet connection whose HTTP calls run on a worker thread of its own
// (EthernetProc): the calling thread hands one step at a time to the worker
// through an EthernetThreadContext and waits at most 2000 ms for it. A step
// that takes longer is cancelled; the worker lets go of its request itself.
// Same protocol, address, mutex and answer rules as EthernetProtocol.h.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/http/HttpRequest.h"
#include "Platform/ipc/NamedMutex.h"
#include "Platform/thread/Event.h"
#include "Platform/thread/Thread.h"
#include "TolkCommon/connections/Connection.h"
#include "TolkCommon/connections/HalvorWinHttp.h"
#include "TolkCommon/services/DiagnosticLog.h"

// The hand-off between a connection and its worker.
struct EthernetThreadContext {
    enum Job { kNone = 0, kFailed = 1, kOpen = 2, kSend = 3 };

    EthernetThreadContext();

    void GoActive(const char* reason);
    void GoIdle(const char* reason);
    void Setup(long id, CHalvorWinHttp* http, CHalvorWinHttp::Connection* connection,
               const std::string* referrer, const std::string* headers);
    // "Ethernet:<name> 0x<id>", the category of the connection's entries.
    std::string Category(const char* name) const;
    // Logs under Category(name).
    void Diagnostic(const char* name, DiagnosticLevel level, const char* format, ...)
        __attribute__((format(printf, 4, 5)));

    // The open request, shared with the worker while it uses it.
    std::shared_ptr<tolk::HttpRequest> Request();
    void SetRequest(std::shared_ptr<tolk::HttpRequest> request);
    // Ends a transfer in progress and forgets the request.
    void CancelRequest();

    CHalvorWinHttp* m_pHttp = nullptr;
    CHalvorWinHttp::Connection* m_pConnection = nullptr;
    const std::string* m_pReferrer = nullptr;
    const std::string* m_pHeaders = nullptr;
    long m_nId = 0;
    std::atomic<bool> m_bStop{false};
    tolk::Event m_ActiveEvent{tolk::Event::ManualReset, false};
    tolk::Event m_IdleEvent{tolk::Event::ManualReset, true};
    const void* m_pData = nullptr;
    int m_nLength = 0;
    std::atomic<int> m_nJob{kNone};
    std::atomic<bool> m_bReplyStep{false};

private:
    std::mutex m_requestLock;
    std::shared_ptr<tolk::HttpRequest> m_pRequest;
};

class CEthernetConnection : public CConnection {
public:
    CEthernetConnection(InstrumentCommands* commands, const std::string& configuration);
    // Stops the worker (cancelling a step in progress) and shuts down.
    ~CEthernetConnection() override;

    void SetIdentification(const std::string& configuration, const std::string& typeName,
                           int flags) override;
    int close() override;
    int Transact(CInstrMsg* request, CInstrMsg* reply) override;
    // Where and why the last failed exchange failed, for an error entry
    // ("127.0.0.1:80: refused").
    std::string DescribeLastFailure() const;

    const std::string& Address() const { return m_strAddress; }
    const std::string& MutexName() const { return m_strMutexName; }

private:
    int read(int, void* buffer, int size) override;
    int write(int, void* buffer, int size) override;

    int Exchange(CInstrMsg* request, CInstrMsg* reply);
    int FetchReply(void* buffer, int size);
    void ShutDown();
    bool OpenRequest(bool upload);
    void CloseRequest();
    bool SendRequest(bool upload, const void* data, int length);
    // Hands the prepared job to the worker and waits for it to end.
    bool RunJob(const char* name, const char* busyText, const char* timeoutText);
    uint32_t EthernetProc();

    CHalvorWinHttp m_WinHttp;  // outlives the objects below
    std::unique_ptr<tolk::NamedMutex> m_pEthernetMutex;
    std::string m_strAddress;
    std::unique_ptr<CHalvorWinHttp::Session> m_pSession;
    std::unique_ptr<CHalvorWinHttp::Connection> m_pHttpConnection;
    std::string m_strDisposition;
    std::string m_strFileName;
    std::string m_strReferrer;
    std::string m_strStatusText;
    std::string m_strMutexName;
    EthernetThreadContext m_Context;
    tolk::Thread m_Worker;
    int m_nReplyBytes = 0;
    // The last exchange gave up waiting for its worker.
    bool m_bJobTimedOut = false;
};
