/*
 * Carries instrument packets over HTTP in the calling thread, with one session kept from
 * SetIdentification to ShutDown and a fresh connection and request for each step.
 * SetIdentification has to come first, since it supplies the address, the mutex and the session
 * that a real exchange needs. Transact takes the mutex and runs Exchange, which uploads through
 * write and, when a reply is due, fetches it through read. Both steps share m_hConnect and
 * m_hRequest and close them at their end. m_nTimeout carries over from one exchange to the next.
 */
#include "TolkCommon/connections/EthernetWinHttpConnection.h"

#include <algorithm>
#include <exception>

#include "Platform/com/ComError.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/connections/IpAddress.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/services/DiagnosticLog.h"

using ethernet::InstrumentAddress;

namespace {

const TransportRegistration kWinHttpRegistration(
    TransportKind::EthernetWinHttp,
    [](InstrumentCommands* commands, const std::string& configuration) {
        return std::make_unique<CEthernetWinHttpConnection>(commands, configuration);
    });

}  // namespace

// No session exists yet, so until SetIdentification has run, Transact returns -1 unless the
// connection is simulated.
CEthernetWinHttpConnection::CEthernetWinHttpConnection(InstrumentCommands* commands,
                                                       const std::string& configuration)
    : CConnection(commands, CommEthernet, configuration) {
    m_WinHttp.Initialize();
}

CEthernetWinHttpConnection::~CEthernetWinHttpConnection() {
    ShutDown();
}

void CEthernetWinHttpConnection::SetIdentification(const std::string& configuration,
                                                   const std::string& typeName, int flags) {
    DiagnosticLog(DiagDebug, "ETHERNET", "SetIdentification - Config Name: %s, Type Name: %s",
                  configuration.c_str(), typeName.c_str());
    try {
        // Identification may be repeated, so the old request, connection, session and mutex go
        // before the new address is read. If the type's key cannot be opened, the return below
        // leaves no session and a real exchange ends at NO SERVER.
        ShutDown();
        CConnection::SetIdentification(configuration, typeName, flags);
        InstrumentAddress found = ethernet::ReadInstrumentAddress(typeName, configuration);
        if (found.outcome == InstrumentAddress::Outcome::NoKey) return;
        // Without the configuration's key no mutex is made. The session is still opened, but a
        // real exchange returns -1 because Transact requires both.
        if (found.outcome == InstrumentAddress::Outcome::NoSubKey) {
            DiagnosticLog(DiagDebug, "SetIdentification", "Couldn't find '%s\\%s'",
                          found.keyPath.c_str(), configuration.c_str());
        } else {
            DiagnosticLog(DiagDebug, "EthernetWinHttp", "Found the Configuration key '%s\\%s'",
                          found.keyPath.c_str(), configuration.c_str());
            ethernet::LogAddressProblem(found, configuration, "ERROR");
            m_strAddress = found.address;
            m_strMutexName = ethernet::EthernetMutexName(m_strAddress);
            m_pEthernetMutex = ethernet::OpenEthernetMutex(m_strAddress);
            DiagnosticLog(DiagDebug, "SetIdentification", "URL='%s'\n", found.read.c_str());
        }
        m_hSession = m_WinHttp.WinHttpOpen(typeName);
        if (!m_hSession) {
            DiagnosticLog(DiagDebug, "SetIdentification", "WinHttpOpen failed : %d",
                          m_WinHttp.LastError());
            return;
        }
        // A new session does not know the time-out in force, and m_nTimeout is kept through
        // ShutDown, so the value is applied again here.
        SetTimeout(m_nTimeout);
        if (IsSimulated()) return;
        // The outcome only selects the log text; a bad address does not make identification fail.
        if (IsConnectableAddress(m_strAddress)) {
            DiagnosticLog(DiagDebug, "SetIdentification", "Connecting to IP address: '%.40s'",
                          m_strAddress.c_str());
        } else {
            DiagnosticLog(DiagDebug, "SetIdentification", "Bad IP address: '%.40s'",
                          m_strAddress.c_str());
        }
    } catch (const std::exception&) {
        DiagnosticLog(DiagDebug, "ERROR", "General exception thrown in SetIdentification()");
        throw ComError(E_FAIL,
                       "The connection to the instrument failed to obtain URL address from the "
                       "registry.");
    }
}

int CEthernetWinHttpConnection::close() {
    ShutDown();
    return 0;
}

int CEthernetWinHttpConnection::Transact(CInstrMsg* request, CInstrMsg* reply) {
    int result = -1;
    try {
        if (IsSimulated()) {
            return ethernet::SimulatedExchange(m_pCommands, m_dwSimulatedCommand, request, reply);
        }
        // Cleared first so that an error left by an earlier exchange is not taken for one of this
        // exchange.
        m_WinHttp.ClearLastError();
        if (!m_hSession) {
            DiagnosticLog(DiagDebug, "Transact", "NO SERVER");
        } else if (m_pEthernetMutex) {
            // The wait uses the time-out in force before the exchange. The hold covers upload and
            // reply together, so another holder of the same mutex cannot come between a request
            // and its answer.
            tolk::NamedMutexHold hold(m_pEthernetMutex.get(), static_cast<uint32_t>(m_nTimeout));
            if (hold.Held()) result = Exchange(request, reply);
        }
    } catch (const std::exception&) {
        result = -1;
    }
    if (result != 0) DiagnosticLog(DiagDebug, "Transact", "Transaction failed");
    return result;
}

std::string CEthernetWinHttpConnection::DescribeLastFailure() const {
    return m_strAddress + ": " + m_WinHttp.FailureCause();
}

// With the Ethernet mutex held.
int CEthernetWinHttpConnection::Exchange(CInstrMsg* request, CInstrMsg* reply) {
    int result = write(0, request->GetBufferPtr(), request->GetBufferByteCount());
    if (result != 0 || !ethernet::ReplyDue(request->GetStream())) return result;
    HStream& stream = reply->GetStream();
    result = read(0, stream.GetBufferPtr(), static_cast<int>(stream.Capacity()));
    if (result != 0) return result;
    stream.InterpretPacket(static_cast<unsigned int>(m_nReplyBytes));
    // Reached only after a reply was interpreted; an upload without a reply returns earlier and
    // leaves the time-out alone. For example, 2000 becomes 10000 after the first reply, and the
    // next failed step sets 2000 again.
    if (m_nTimeout == ethernet::kShortTimeoutMs) SetTimeout(ethernet::kLongTimeoutMs);
    return 0;
}

int CEthernetWinHttpConnection::write(int, void* buffer, int size) {
    // These strings must be ready before the request is opened and sent: OpenRequest reads the
    // referrer and SendRequest the disposition.
    m_strFileName = ethernet::FileNameOf(buffer);
    m_strDisposition = ethernet::DispositionHeader(m_strFileName);
    m_strReferrer = ethernet::ReferrerOf(m_strAddress);
    bool ok = OpenRequest(true);
    if (ok) {
        for (const char* header : {ethernet::kContentTypeHeader, ethernet::kUserAgentHeader}) {
            if (!m_WinHttp.WinHttpAddRequestHeaders(m_hRequest.get(), header, true)) {
                DiagnosticLog(DiagDebug, "write", "WinHttpAddRequestHeaders failed : %x",
                              m_WinHttp.LastError());
            }
        }
        ok = SendRequest(true, buffer, size);
        if (!ok) DiagnosticLog(DiagDebug, "write", "SendRequest failed");
    }
    // SendRequest succeeds once an answer has arrived, whatever its status, so the status needs
    // its own check. m_hRequest is non-null here, because ok is still true only if OpenRequest
    // succeeded.
    if (ok && m_hRequest->Status() != ethernet::kStatusOk) {
        DiagnosticLog(DiagError, "write", "write: Http status error %d (0x%x)",
                      m_hRequest->Status(), m_hRequest->Status());
        ok = false;
    }
    if (!ok) SetTimeout(ethernet::kShortTimeoutMs);
    CloseRequest();
    return ok ? 0 : -1;
}

int CEthernetWinHttpConnection::read(int, void* buffer, int size) {
    // Zeroed first so that a failed fetch cannot leave the length of an earlier reply behind.
    m_nReplyBytes = 0;
    // FetchReply has several early returns; calling it from here gives them one place to shorten
    // the time-out and close the request.
    int result = FetchReply(buffer, size);
    if (result != 0) {
        DiagnosticLog(DiagDebug, "read", "read failed");
        SetTimeout(ethernet::kShortTimeoutMs);
    }
    CloseRequest();
    return result;
}

int CEthernetWinHttpConnection::FetchReply(void* buffer, int size) {
    m_strReferrer = ethernet::ReferrerOf(m_strAddress);
    if (!OpenRequest(false)) {
        DiagnosticLog(DiagDebug, "api", "OpenRequest failed");
        return -1;
    }
    if (!m_WinHttp.WinHttpAddRequestHeaders(m_hRequest.get(), ethernet::kUserAgentHeader, true)) {
        DiagnosticLog(DiagDebug, "read", "WinHttpAddRequestHeaders failed");
    }
    if (!SendRequest(false, nullptr, 0)) {
        DiagnosticLog(DiagDebug, "read", "SendRequest failed");
        return -1;
    }
    if (!ethernet::AcceptReplyStatus(
            m_hRequest.get(), [this] { return SendRequest(false, nullptr, 0); }, "read")) {
        return -1;
    }
    size_t received = 0;
    if (!m_WinHttp.WinHttpReadData(m_hRequest.get(), buffer, static_cast<size_t>(size),
                                   &received)) {
        DiagnosticLog(DiagDebug, "read", "WinHttpReadData failed : %d", m_WinHttp.LastError());
        return -1;
    }
    // An answer accepted with 404 gets through only if its body is at least six bytes long.
    if (!ethernet::IsWholePacket(received, "read")) return -1;
    m_nReplyBytes = static_cast<int>(received);
    return 0;
}

// Released from the inside out, request before connection before session, since each was opened
// from the next. Running it twice is harmless, because resetting an empty pointer does nothing;
// close, SetIdentification and the destructor can therefore follow one another.
void CEthernetWinHttpConnection::ShutDown() {
    m_hRequest.reset();
    m_hConnect.reset();
    m_hSession.reset();
    m_pEthernetMutex.reset();
}

bool CEthernetWinHttpConnection::OpenRequest(bool upload) {
    try {
        m_hConnect = m_WinHttp.WinHttpConnect(m_hSession.get(), m_strAddress, ethernet::kPort);
        if (!m_hConnect) {
            DiagnosticLog(DiagDebug, "OpenRequest", "WinHttpConnect failed : %d",
                          m_WinHttp.LastError());
            return false;
        }
        // If this fails, the connection stays in m_hConnect until the caller runs CloseRequest.
        m_hRequest =
            m_WinHttp.WinHttpOpenRequest(m_hConnect.get(), upload ? "PUT" : "GET",
                                         upload ? "/Upload" : "/Respond", m_strReferrer, true);
        if (!m_hRequest) {
            DiagnosticLog(DiagDebug, "OpenRequest", "WinHttpOpenRequest failed : %d",
                          m_WinHttp.LastError());
            return false;
        }
        return true;
    } catch (const std::exception&) {
        DiagnosticLog(DiagDebug, "OpenRequest", "Failed");
        return false;
    }
}

void CEthernetWinHttpConnection::CloseRequest() {
    m_hRequest.reset();
    m_hConnect.reset();
}

bool CEthernetWinHttpConnection::SendRequest(bool upload, const void* data, int length) {
    bool sent = upload ? m_WinHttp.WinHttpSendRequest(m_hRequest.get(), m_strDisposition, data,
                                                      static_cast<size_t>(length))
                       : m_WinHttp.WinHttpSendRequest(m_hRequest.get(), {}, nullptr, 0);
    if (!sent) {
        DiagnosticLog(DiagDebug, "SendRequest", "WinHttpSendRequest failed : %d",
                      m_WinHttp.LastError());
        return false;
    }
    if (!m_WinHttp.WinHttpReceiveResponse(m_hRequest.get())) {
        DiagnosticLog(DiagDebug, "SendRequest", "WinHttpReceiveResponse failed : %d",
                      m_WinHttp.LastError());
        return false;
    }
    return true;
}

void CEthernetWinHttpConnection::SetTimeout(int milliseconds) {
    // Stored before the session is told, so Transact's mutex wait uses the new value even when the
    // call fails.
    m_nTimeout = milliseconds;
    if (!m_WinHttp.WinHttpSetTimeouts(m_hSession.get(), milliseconds, milliseconds, milliseconds,
                                      milliseconds)) {
        DiagnosticLog(DiagDebug, "SetTimeout", "WinHttpSetTimeouts failed : %d",
                      m_WinHttp.LastError());
    }
}
