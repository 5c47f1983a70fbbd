/*
 * Carries each request to the instrument as an HTTP PUT to /Upload and fetches a reply, when one
 * is due, with a GET from /Respond. Opening and sending run on a worker thread, so that the caller
 * can give up after a bounded wait. Transact leads through Exchange to write and read, which hand
 * single jobs to the worker through OpenRequest, SendRequest and RunJob. Both threads share
 * m_Context, and its idle and active events decide whose turn it is. SetIdentification has to run
 * first, since it finds the address and makes the HTTP connection.
 */
#include "TolkCommon/connections/EthernetConnection.h"

#include <cstdarg>
#include <exception>

#include "Platform/com/ComError.h"
#include "Platform/text/Format.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/connections/IpAddress.h"
#include "TolkCommon/connections/TransportFactory.h"

using ethernet::InstrumentAddress;

namespace {

// Names the maker for the transport kind that CConnectionServer::MakeTransport picks when
// OsSupportsWinHttp answers false.
const TransportRegistration kWinInetRegistration(TransportKind::EthernetWinInet,
                                                 [](InstrumentCommands* commands,
                                                    const std::string& configuration) {
                                                     return std::make_unique<CEthernetConnection>(
                                                         commands, configuration);
                                                 });

// The limit of each single wait, for the worker as well as for the Ethernet mutex. One exchange
// makes several such waits, so it can take longer than 2 s in total.
constexpr uint32_t kStepMs = 2000;

}  // namespace

EthernetThreadContext::EthernetThreadContext() = default;

// Idle is cleared before active is set. In the other order a quick worker could finish and signal
// idle first, the reset would wipe that signal out, and the caller would time out on a job that
// was done.
void EthernetThreadContext::GoActive(const char*) {
    m_IdleEvent.Reset();
    m_ActiveEvent.Set();
}

// The mirror image of GoActive: active is cleared first, because a caller woken by idle may post
// its next job at once, and a later reset would lose it. Idle then has to stay signalled, as
// several waits on it can follow each other before the next job.
void EthernetThreadContext::GoIdle(const char*) {
    m_ActiveEvent.Reset();
    m_IdleEvent.Set();
}

// Stores pointers, not copies. The referrer and header strings may therefore be filled in after
// this call, as write and FetchReply do, but they and the HTTP connection must outlive the job
// that uses them.
void EthernetThreadContext::Setup(long id, CHalvorWinHttp* http,
                                  CHalvorWinHttp::Connection* connection,
                                  const std::string* referrer, const std::string* headers) {
    m_nId = id;
    m_pHttp = http;
    m_pConnection = connection;
    m_pReferrer = referrer;
    m_pHeaders = headers;
}

void EthernetThreadContext::Diagnostic(const char* name, DiagnosticLevel level, const char* format,
                                       ...) {
    va_list args;
    va_start(args, format);
    std::string text = tolk::FormatV(format, args);
    va_end(args);
    // The finished text goes through "%s", so a percent sign in a URL or name is not taken for a
    // format again.
    DiagnosticLog(level, Category(name).c_str(), "%s", text.c_str());
}

// For example, name "read" and id 5 give "Ethernet:read 0x00000005".
std::string EthernetThreadContext::Category(const char* name) const {
    return tolk::Format("Ethernet:%s 0x%08lx", name, m_nId);
}

// Returns a hold of its own: the request stays alive for the caller even if CancelRequest or
// CloseRequest drops the context's pointer meanwhile.
std::shared_ptr<tolk::HttpRequest> EthernetThreadContext::Request() {
    std::lock_guard lock(m_requestLock);
    return m_pRequest;
}

void EthernetThreadContext::SetRequest(std::shared_ptr<tolk::HttpRequest> request) {
    std::lock_guard lock(m_requestLock);
    m_pRequest = std::move(request);
}

// Cancel and reset happen under one lock, so the other thread gets either the live request or
// null. A step that already holds the request keeps the object until it ends.
void EthernetThreadContext::CancelRequest() {
    std::lock_guard lock(m_requestLock);
    if (m_pRequest) m_pRequest->Cancel();
    m_pRequest.reset();
}

CEthernetConnection::CEthernetConnection(InstrumentCommands* commands,
                                         const std::string& configuration)
    : CConnection(commands, CommEthernet, configuration) {
    m_WinHttp.Initialize();
    // The worker runs on this object's members, which is why the destructor has to join it before
    // they go.
    m_Worker.Start([this] { return EthernetProc(); }, true);
}

CEthernetConnection::~CEthernetConnection() {
    // Set before the worker is woken, so that it sees the flag and leaves instead of running a
    // job.
    m_Context.m_bStop = true;
    m_Context.CancelRequest();
    m_Context.GoActive("stop");
    // Join has no time limit, so the worker must be able to run; RunJob resumes it for the same
    // reason.
    m_Worker.Resume();
    m_Worker.Join(tolk::kInfinite);
    // Only after the join, because an open step uses the HTTP connection through a plain pointer.
    ShutDown();
}

// Runs one job per activation. The job's fields are read without a lock, which works because
// callers write them only while the worker is idle. The outcome is stored in m_nJob before GoIdle,
// so a caller woken by the idle event finds it there.
uint32_t CEthernetConnection::EthernetProc() {
    EthernetThreadContext& context = m_Context;
    while (!context.m_bStop) {
        context.m_ActiveEvent.Wait(tolk::kInfinite);
        if (context.m_bStop) break;
        const bool upload = !context.m_bReplyStep;
        if (context.m_nJob == EthernetThreadContext::kOpen) {
            std::shared_ptr<tolk::HttpRequest> request = context.m_pHttp->WinHttpOpenRequest(
                context.m_pConnection, upload ? "PUT" : "GET", upload ? "/Upload" : "/Respond",
                *context.m_pReferrer, true);
            if (!request) {
                context.Diagnostic("EthernetProc", DiagError, "%s error in OpenRequest",
                                   upload ? "write" : "read");
                context.m_nJob = EthernetThreadContext::kFailed;
            }
            // Also reached after a failed open, where it stores null and so drops the request of
            // an earlier step.
            context.SetRequest(std::move(request));
        } else if (context.m_nJob == EthernetThreadContext::kSend) {
            // Our own hold: a caller that gave up cancels and forgets the
            // request, and it goes when this step lets go of it.
            std::shared_ptr<tolk::HttpRequest> request = context.Request();
            if (!request) {
                context.Diagnostic("EthernetProc", DiagError, "%s error in SendRequest",
                                   upload ? "write" : "read");
                context.m_nJob = EthernetThreadContext::kFailed;
            } else if (!context.m_pHttp->WinHttpSendRequest(
                           request.get(), upload ? *context.m_pHeaders : std::string(),
                           upload ? context.m_pData : nullptr,
                           upload ? static_cast<size_t>(context.m_nLength) : 0) ||
                       !context.m_pHttp->WinHttpReceiveResponse(request.get())) {
                // A failed send or receive is logged but not marked kFailed. RunJob then answers
                // true, and the outcome is judged from the request's HTTP status in write or
                // FetchReply.
                int error = static_cast<int>(request->Error());
                context.Diagnostic("EthernetProc", DiagError,
                                   "CInternetException: dwError=%ld (0x%lx)",
                                   static_cast<long>(error), static_cast<unsigned long>(error));
            }
        }
        // kFailed is left standing for RunJob to read; the next OpenRequest or SendRequest
        // overwrites it.
        if (context.m_nJob != EthernetThreadContext::kFailed) {
            context.m_nJob = EthernetThreadContext::kNone;
        }
        context.GoIdle("done");
    }
    return 0;
}

// Hands the job already stored in m_Context to the worker and waits for its end. False means that
// the worker was still busy, that the job ran past its limit or that it ended as kFailed. On the
// two time-outs the request is cancelled, so that a blocked step can come to an end.
bool CEthernetConnection::RunJob(const char* name, const char* busyText, const char* timeoutText) {
    if (m_Context.m_IdleEvent.Wait(kStepMs) != tolk::WaitResult::Obtained) {
        m_Context.Diagnostic(name, DiagError, "%s", busyText);
        m_Context.CancelRequest();
        return false;
    }
    m_Context.GoActive(name);
    m_Worker.Resume();
    if (m_Context.m_IdleEvent.Wait(kStepMs) != tolk::WaitResult::Obtained) {
        m_Context.Diagnostic(name, DiagError, "%s", timeoutText);
        m_Context.CancelRequest();
        // Set only when the job itself ran out of time; DescribeLastFailure reads it to tell this
        // from an HTTP error.
        m_bJobTimedOut = true;
        return false;
    }
    if (m_Context.m_nJob == EthernetThreadContext::kFailed) {
        m_Context.Diagnostic(name, DiagError, "%s: Timeout error", name);
        return false;
    }
    return true;
}

bool CEthernetConnection::OpenRequest(bool upload) {
    // RunJob waits for idle too, but that would be too late here: the fields below may not change
    // while the worker reads them.
    if (m_Context.m_IdleEvent.Wait(kStepMs) != tolk::WaitResult::Obtained) {
        DiagnosticLog(DiagError, "Timeout", "%s: Timeout 1", "OpenRequest");
        return false;
    }
    m_Context.m_nJob = EthernetThreadContext::kOpen;
    m_Context.m_bReplyStep = !upload;
    return RunJob("OpenRequest", "OpenRequest: Timeout 1", "OpenRequest: Timeout 2");
}

// Only the pointer to `data` reaches the worker, so the bytes must stay in place while the job
// runs. For a reply step the worker ignores data and length and sends an empty body.
bool CEthernetConnection::SendRequest(bool upload, const void* data, int length) {
    if (m_Context.m_IdleEvent.Wait(kStepMs) != tolk::WaitResult::Obtained) {
        m_Context.Diagnostic("SendRequest", DiagError,
                             "SendRequest timed out: Cannot access server");
        m_Context.CancelRequest();
        return false;
    }
    m_Context.m_pData = data;
    m_Context.m_nLength = length;
    m_Context.m_nJob = EthernetThreadContext::kSend;
    m_Context.m_bReplyStep = !upload;
    return RunJob("SendRequest", "SendRequest timed out: Cannot access server",
                  "SendRequest: Cannot access server");
}

// Forgets the request without cancelling it, which suits a finished exchange; failing paths call
// CancelRequest beforehand.
void CEthernetConnection::CloseRequest() {
    m_Context.SetRequest(nullptr);
}

// Lets go from the inside out: the request before its connection, the connection before its
// session.
void CEthernetConnection::ShutDown() {
    m_Context.CancelRequest();
    m_pHttpConnection.reset();
    m_pSession.reset();
    m_pEthernetMutex.reset();
}

void CEthernetConnection::SetIdentification(const std::string& configuration,
                                            const std::string& typeName, int flags) {
    DiagnosticLog(DiagDebug, "DEBUG", "Http SetIdentification - Config Name: %s, Type Name: %s",
                  configuration.c_str(), typeName.c_str());
    try {
        // A repeated call starts afresh, so no connection to an earlier address survives.
        ShutDown();
        CConnection::SetIdentification(configuration, typeName, flags);
        InstrumentAddress found = ethernet::ReadInstrumentAddress(typeName, configuration);
        using Outcome = InstrumentAddress::Outcome;
        if (found.outcome == Outcome::NoKey || found.outcome == Outcome::NoSubKey) {
            m_Context.Diagnostic("SetIdentification", DiagError, "Couldn't find '%s\\%s'",
                                 found.keyPath.c_str(), configuration.c_str());
        } else {
            m_Context.Diagnostic("SetIdentification", DiagDebug,
                                 "Found the Configuration key '%s\\%s'", found.keyPath.c_str(),
                                 configuration.c_str());
            // An address problem is logged rather than thrown. If no connection results, it shows
            // up later, when Transact reports "NO SERVER".
            ethernet::LogAddressProblem(found, configuration, "Error");
            m_strAddress = found.address;
            m_strMutexName = ethernet::EthernetMutexName(m_strAddress);
            m_pEthernetMutex = ethernet::OpenEthernetMutex(m_strAddress);
            m_Context.Diagnostic("SetIdentification", DiagDebug, "URL='%s'\n", found.read.c_str());
        }
        m_pSession = m_WinHttp.WinHttpOpen(typeName);
        // A simulated instrument gets a session but no connection, as Transact answers it without
        // the network.
        if (IsSimulated()) return;
        if (IsConnectableAddress(m_strAddress)) {
            DiagnosticLog(DiagDebug, "DEBUG", "%s: Connecting to IP address: '%.40s'",
                          "SetIdentification", m_strAddress.c_str());
            m_pHttpConnection =
                m_WinHttp.WinHttpConnect(m_pSession.get(), m_strAddress, ethernet::kPort);
        } else {
            DiagnosticLog(DiagDebug, "Error", "%s: Bad IP address: '%.40s'", "SetIdentification",
                          m_strAddress.c_str());
        }
    } catch (const std::exception&) {
        DiagnosticLog(DiagError, "Exception", "General exception thrown in SetIdentification()");
        // Whatever standard exception was thrown above, the caller sees one kind of error, E_FAIL.
        throw ComError(E_FAIL,
                       "The connection to the instrument failed to obtain URL address from the "
                       "registry.");
    }
}

// Keeps the worker and the Ethernet mutex. Without an HTTP connection Transact fails for a real
// instrument until SetIdentification makes a new one.
int CEthernetConnection::close() {
    m_Context.CancelRequest();
    m_pHttpConnection.reset();
    m_pSession.reset();
    return 0;
}

int CEthernetConnection::Transact(CInstrMsg* request, CInstrMsg* reply) {
    // Stays -1 on each path that does not reach Exchange: worker still busy, no connection, or
    // mutex not obtained.
    int result = -1;
    try {
        if (IsSimulated()) {
            return ethernet::SimulatedExchange(m_pCommands, m_dwSimulatedCommand, request, reply);
        }
        // A step that an earlier exchange gave up on may still be ending on
        // the worker: what the worker uses (the client and its last error,
        // the step's context) is touched only once it is idle.
        m_bJobTimedOut = m_Context.m_IdleEvent.Wait(kStepMs) != tolk::WaitResult::Obtained;
        if (m_bJobTimedOut) {
            m_Context.Diagnostic("Transact", DiagError, "the previous step has not ended");
        } else {
            // Otherwise DescribeLastFailure could report the cause of an earlier exchange.
            m_WinHttp.ClearLastError();
            if (!m_pHttpConnection) {
                m_Context.Diagnostic("Transact", DiagError, "NO SERVER");
            } else if (tolk::NamedMutexHold hold(m_pEthernetMutex.get(), kStepMs); hold.Held()) {
                // One hold covers the upload and its reply, so another user of this mutex cannot
                // put a request between the two.
                result = Exchange(request, reply);
            } else {
                DiagnosticLog(DiagError, "Timeout", "CEthernetConnection::Transact");
            }
        }
    } catch (const std::exception&) {
        m_Context.Diagnostic("Transact", DiagError, "Exception thrown");
        result = -1;
    }
    if (result != 0) m_Context.Diagnostic("Transact", DiagError, "Transaction failed");
    return result;
}

// After a time-out the client's last error is not consulted, as the worker may still be changing
// it.
std::string CEthernetConnection::DescribeLastFailure() const {
    return m_strAddress + ": " + (m_bJobTimedOut ? "timed out" : m_WinHttp.FailureCause());
}

// With the Ethernet mutex held.
int CEthernetConnection::Exchange(CInstrMsg* request, CInstrMsg* reply) {
    m_Context.Setup(m_nId, &m_WinHttp, m_pHttpConnection.get(), &m_strReferrer, &m_strDisposition);
    int result = write(0, request->GetBufferPtr(), request->GetBufferByteCount());
    if (result != 0) {
        m_Context.Diagnostic("Transact", DiagError, "Transact: write failed, res=%d", result);
        return result;
    }
    // Asked of the request, not of the reply: a command that is due no answer is complete once the
    // upload succeeded.
    if (!ethernet::ReplyDue(request->GetStream())) return 0;
    HStream& stream = reply->GetStream();
    result = read(0, stream.GetBufferPtr(), static_cast<int>(stream.Capacity()));
    if (result != 0) {
        m_Context.Diagnostic("Transact", DiagError, "Transact: read failed, res=%d", result);
        return result;
    }
    // Reached only after a good read, so the stream never interprets the bytes of a failed one.
    // The count was left in m_nReplyBytes by FetchReply.
    stream.InterpretPacket(static_cast<unsigned int>(m_nReplyBytes));
    return 0;
}

int CEthernetConnection::write(int, void* buffer, int size) {
    // These strings must be ready before the jobs start, because the worker reads the referrer
    // while opening and the disposition header while sending.
    m_strFileName = ethernet::FileNameOf(buffer);
    m_strDisposition = ethernet::DispositionHeader(m_strFileName);
    m_strReferrer = ethernet::ReferrerOf(m_strAddress);
    bool ok = OpenRequest(true);
    // This hold keeps the status readable below, whatever happens to the context's pointer. A null
    // request counts as a failure even when the open step reported success.
    std::shared_ptr<tolk::HttpRequest> request = m_Context.Request();
    if (ok && request) {
        m_WinHttp.WinHttpAddRequestHeaders(request.get(), ethernet::kContentTypeHeader, true);
        m_WinHttp.WinHttpAddRequestHeaders(request.get(), ethernet::kUserAgentHeader, true);
        ok = SendRequest(true, buffer, size);
        if (!ok) m_Context.Diagnostic("write", DiagError, "write: SendRequest failed");
    }
    if (ok && request) {
        m_strStatusText = request->StatusText();
        if (request->Status() != ethernet::kStatusOk) {
            m_Context.Diagnostic("write", DiagError, "write: Http status error %d (0x%x)",
                                 request->Status(), request->Status());
            ok = false;
        }
    }
    if (!ok || !request) {
        m_Context.Diagnostic("write", DiagError, "write failed");
        // Must come before CloseRequest, which would drop the pointer and leave nothing to cancel.
        m_Context.CancelRequest();
    }
    CloseRequest();
    return ok && request ? 0 : -1;
}

int CEthernetConnection::read(int, void* buffer, int size) {
    // Cleared first, so that a failed read does not leave the previous reply's length behind.
    m_nReplyBytes = 0;
    int result = FetchReply(buffer, size);
    if (result != 0) m_Context.CancelRequest();
    CloseRequest();
    return result;
}

// Returns -1 from several places without tidying up; read cancels and closes the request for all
// of them.
int CEthernetConnection::FetchReply(void* buffer, int size) {
    m_strReferrer = ethernet::ReferrerOf(m_strAddress);
    if (!OpenRequest(false)) {
        m_Context.Diagnostic("read", DiagError, "OpenRequest failed");
        return -1;
    }
    std::shared_ptr<tolk::HttpRequest> request = m_Context.Request();
    if (!request) return -1;
    m_WinHttp.WinHttpAddRequestHeaders(request.get(), ethernet::kUserAgentHeader, true);
    if (!SendRequest(false, nullptr, 0)) {
        m_Context.Diagnostic("read", DiagError, "SendRequest failed");
        return -1;
    }
    const std::string category = m_Context.Category("read");
    // The callback lets the status check send the GET again on the request that is already open.
    if (!ethernet::AcceptReplyStatus(
            request.get(), [this] { return SendRequest(false, nullptr, 0); }, category.c_str())) {
        return -1;
    }
    // The body is read on the calling thread, at most `size` bytes. The count starts at 0, and
    // IsWholePacket decides from it whether the reply is accepted.
    size_t received = 0;
    m_WinHttp.WinHttpReadData(request.get(), buffer, static_cast<size_t>(size), &received);
    if (!ethernet::IsWholePacket(received, category.c_str())) return -1;
    m_nReplyBytes = static_cast<int>(received);
    return 0;
}
