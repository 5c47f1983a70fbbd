// The HTTP transport of Remote, through the suite's HTTP client
// (CHalvorWinHttp) and the instruments' protocol pieces it shares with the
// Ethernet connections. A request packet is uploaded with PUT "/Upload", its
// command number as the attachment's file name; the reply packet is fetched
// with GET "/Respond", asked once more when the instrument answers 404 (not
// ready yet). Anything but 200 then is no reply.
#include <exception>

#include "Platform/http/HttpRequest.h"
#include "Platform/text/Format.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/connections/EthernetProtocol.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/Remote.h"

namespace {

constexpr const char* kAgent = "Loader";
constexpr int kTimeoutMs = 15000;

void ShowException(const std::exception& e) {
    DiagnosticLog(DiagError, "Remote", "Exception on the HTTP path: %s", e.what());
    tolk::ShowMessageBox(e.what(), "Error", tolk::MessageBoxIcon::Information);
}

}  // namespace

void Remote::ShowHttpFailure(const char* step) {
    DiagnosticLog(DiagError, "Remote", "%s: %s (%s)", step, m_winHttp.LastErrorText().c_str(),
                  m_address.c_str());
    tolk::ShowMessageBox(tolk::Format("%s: %d", step, m_winHttp.LastError()), "Error",
                         tolk::MessageBoxIcon::Information);
}

int Remote::OpenHttpSession() {
    m_httpConnection.reset();
    m_httpSession = m_winHttp.WinHttpOpen(kAgent);
    if (!m_httpSession) {
        ShowHttpFailure("WinHttpOpen");
        return 0;
    }
    // A connection that cannot be made shows at the first request.
    m_httpConnection = m_winHttp.WinHttpConnect(m_httpSession.get(), m_address, ethernet::kPort);
    if (!m_winHttp.WinHttpSetTimeouts(m_httpSession.get(), kTimeoutMs, kTimeoutMs, kTimeoutMs,
                                      kTimeoutMs)) {
        ShowHttpFailure("WinHttpSetTimeouts failed");
        return 0;
    }
    return 1;
}

std::unique_ptr<tolk::HttpRequest> Remote::OpenHttpRequest(const char* verb, const char* path) {
    return m_winHttp.WinHttpOpenRequest(m_httpConnection.get(), verb, path,
                                        ethernet::ReferrerOf(m_address), true);
}

bool Remote::AddHttpHeaders(tolk::HttpRequest* request, const char* headers) {
    if (m_winHttp.WinHttpAddRequestHeaders(request, headers, true)) return true;
    ShowHttpFailure("WinHttpAddRequestHeaders failed");
    return false;
}

bool Remote::ExchangeHttp(tolk::HttpRequest* request, const std::string& headers,
                          std::span<const uint8_t> body) {
    if (!m_winHttp.WinHttpSendRequest(request, headers, body.empty() ? nullptr : body.data(),
                                      body.size())) {
        ShowHttpFailure("WinHttpSendRequest failed");
        return false;
    }
    if (!m_winHttp.WinHttpReceiveResponse(request)) {
        ShowHttpFailure("WinHttpReceiveResponse failed");
        return false;
    }
    return true;
}

bool Remote::SendHTTP(std::span<const uint8_t> packet) {
    try {
        auto request = OpenHttpRequest("PUT", "/Upload");
        if (!AddHttpHeaders(request.get(), ethernet::kContentTypeHeader) ||
            !AddHttpHeaders(request.get(), ethernet::kUserAgentHeader)) {
            return false;
        }
        // Whatever the status, the packet was delivered.
        return ExchangeHttp(request.get(),
                            ethernet::DispositionHeader(ethernet::FileNameOf(packet.data())),
                            packet);
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
}

std::optional<std::vector<uint8_t>> Remote::ReceiveHTTP() {
    try {
        auto request = OpenHttpRequest("GET", "/Respond");
        if (!AddHttpHeaders(request.get(), ethernet::kUserAgentHeader) ||
            !ExchangeHttp(request.get(), "", {})) {
            return std::nullopt;
        }
        if (request->Status() == ethernet::kStatusNotFound &&
            !ExchangeHttp(request.get(), "", {})) {
            return std::nullopt;
        }
        if (request->Status() != ethernet::kStatusOk) {
            DiagnosticLog(DiagError, "Remote", "Reply from %s answered with HTTP status %d",
                          m_address.c_str(), request->Status());
            return std::nullopt;
        }
        // One read takes the reply; a longer one is cut there.
        std::vector<uint8_t> reply(kReplyBufferSize);
        size_t read = 0;
        if (!m_winHttp.WinHttpReadData(request.get(), reply.data(), reply.size(), &read)) {
            ShowHttpFailure("WinHttpReadData failed");
            return std::nullopt;
        }
        reply.resize(read);
        return reply;
    } catch (const std::exception& e) {
        ShowException(e);
        return std::nullopt;
    }
}
