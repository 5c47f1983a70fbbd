// The HTTP transport of Remote, through the suite's HTTP client
// (CHalvorWinHttp) and the instruments' protocol pieces it shares with the
// Ethernet connections. A request packet is uploaded with PUT "/Upload", its
// command number as the attachment's file name; the reply packet is fetched
// with GET "/Respond", asked once more when the instrument answers 404 (not
// ready yet). Anything but 200, or 404 after the second fetch, is no reply.
// The two ways (Remote.h) differ only in their session, in what an upload
// answers, in how much of the body is read and in the box a failure shows.
#include <algorithm>
#include <charconv>
#include <cstdint>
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
// The longest error text an Internet-way box shows.
constexpr size_t kMaxErrorText = 1024;

void ShowException(const std::exception& e) {
    DiagnosticLog(DiagError, "Remote", "Exception on the HTTP path: %s", e.what());
    tolk::ShowMessageBox(e.what(), "Error", tolk::MessageBoxIcon::Information);
}

// The Content-Length of the response as a number; 0 when it is missing or
// not a number.
size_t ContentLength(const tolk::HttpRequest& request) {
    std::optional<std::string> text = request.ResponseHeader("Content-Length");
    unsigned long long length = 0;
    if (!text) return 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), length);
    if (error != std::errc() || end != text->data() + text->size()) return 0;
    return static_cast<size_t>(std::min<unsigned long long>(length, SIZE_MAX));
}

}  // namespace

void Remote::ShowHttpFailure(const char* step) {
    DiagnosticLog(DiagError, "Remote", "%s: %s (%s)", step, m_winHttp.LastErrorText().c_str(),
                  m_address.c_str());
    if (m_useWinHttp) {
        tolk::ShowMessageBox(tolk::Format("%s: %d", step, m_winHttp.LastError()), "Error",
                             tolk::MessageBoxIcon::Information);
    } else {
        tolk::ShowMessageBox(m_winHttp.LastErrorText().substr(0, kMaxErrorText), "Internet Error",
                             tolk::MessageBoxIcon::Error);
    }
}

int Remote::OpenWinHttpSession() {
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

int Remote::OpenInternetSession() {
    m_httpConnection.reset();
    if (!m_httpSession) m_httpSession = m_winHttp.WinHttpOpen(kAgent);
    if (!m_httpSession) {
        ShowHttpFailure("InternetOpen");
        return 0;
    }
    m_httpConnection = m_winHttp.WinHttpConnect(m_httpSession.get(), m_address, ethernet::kPort);
    if (!m_httpConnection) {
        ShowHttpFailure("InternetConnect");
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

std::unique_ptr<tolk::HttpRequest> Remote::Upload(std::span<const uint8_t> packet) {
    auto request = OpenHttpRequest("PUT", "/Upload");
    if (!AddHttpHeaders(request.get(), ethernet::kContentTypeHeader) ||
        !AddHttpHeaders(request.get(), ethernet::kUserAgentHeader) ||
        !ExchangeHttp(request.get(),
                      ethernet::DispositionHeader(ethernet::FileNameOf(packet.data())), packet)) {
        return nullptr;
    }
    return request;
}

std::unique_ptr<tolk::HttpRequest> Remote::FetchReply() {
    auto request = OpenHttpRequest("GET", "/Respond");
    if (!AddHttpHeaders(request.get(), ethernet::kUserAgentHeader) ||
        !ExchangeHttp(request.get(), "", {})) {
        return nullptr;
    }
    if (request->Status() == ethernet::kStatusNotFound && !ExchangeHttp(request.get(), "", {})) {
        return nullptr;
    }
    int status = request->Status();
    if (status != ethernet::kStatusOk && status != ethernet::kStatusNotFound) {
        DiagnosticLog(DiagError, "Remote", "Reply from %s answered with HTTP status %d",
                      m_address.c_str(), status);
        return nullptr;
    }
    return request;
}

int Remote::SendWinHTTP(std::span<const uint8_t> packet) {
    try {
        // Whatever the status, the packet was delivered.
        return Upload(packet) ? 1 : 0;
    } catch (const std::exception& e) {
        ShowException(e);
        return 0;
    }
}

int Remote::SendHTTP(std::span<const uint8_t> packet) {
    try {
        auto request = Upload(packet);
        return request ? request->Status() : 0;
    } catch (const std::exception& e) {
        ShowException(e);
        return 0;
    }
}

std::optional<std::vector<uint8_t>> Remote::ReadReplyBody(tolk::HttpRequest* request, size_t most,
                                                          const char* step) {
    std::vector<uint8_t> reply(most);
    if (reply.empty()) return reply;
    size_t read = 0;
    if (!m_winHttp.WinHttpReadData(request, reply.data(), reply.size(), &read)) {
        ShowHttpFailure(step);
        return std::nullopt;
    }
    reply.resize(read);
    return reply;
}

std::optional<std::vector<uint8_t>> Remote::ReceiveWinHTTP() {
    try {
        auto request = FetchReply();
        // One read takes the reply; a longer one is cut there.
        if (!request) return std::nullopt;
        return ReadReplyBody(request.get(), kReplyBufferSize, "WinHttpReadData failed");
    } catch (const std::exception& e) {
        ShowException(e);
        return std::nullopt;
    }
}

std::optional<std::vector<uint8_t>> Remote::ReceiveHTTP() {
    try {
        auto request = FetchReply();
        // The body as far as the response announces it, cut at the buffer.
        if (!request) return std::nullopt;
        return ReadReplyBody(
            request.get(), std::min(ContentLength(*request), static_cast<size_t>(kReplyBufferSize)),
            "InternetReadFile");
    } catch (const std::exception& e) {
        ShowException(e);
        return std::nullopt;
    }
}
