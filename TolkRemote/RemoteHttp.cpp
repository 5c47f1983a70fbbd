// The HTTP transport of Remote. A request packet is uploaded with
// PUT "/Upload", its command number as the attachment's file name; the reply
// packet is fetched with GET "/Respond", asked once more when the instrument
// answers 404 (not ready yet).
#include <exception>

#include "Platform/http/CurlLibrary.h"
#include "Platform/http/HttpRequest.h"
#include "Platform/text/Format.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/Remote.h"

namespace {

constexpr int kInstrumentPort = 80;
constexpr int kTimeoutMs = 15000;
constexpr int kStatusOK = 200;
constexpr int kStatusNotFound = 404;
constexpr const char* kUserAgentHeader = "User-Agent: DuVivozav_Uzozav";

// A failed HTTP step: "<step>: <code>" in a box, the reason in the log.
void ShowHttpFailure(const char* step, int code, const std::string& reason) {
    DiagnosticLog(DiagError, "Remote", "%s: %s", step, reason.c_str());
    tolk::ShowMessageBox(tolk::Format("%s: %d", step, code), "Error",
                         tolk::MessageBoxIcon::Information);
}

void ShowException(const std::exception& e) {
    DiagnosticLog(DiagError, "Remote", "Exception on the HTTP path: %s", e.what());
    tolk::ShowMessageBox(e.what(), "Error", tolk::MessageBoxIcon::Information);
}

}  // namespace

int Remote::OpenHttpSession() {
    auto session = std::make_unique<tolk::CurlLibrary>();
    tolk::CurlLibrary::LoadResult loaded = session->Load();
    if (loaded != tolk::CurlLibrary::LoadResult::Loaded) {
        m_httpSession.reset();
        ShowHttpFailure("WinHttpOpen", static_cast<int>(loaded), session->LoadError());
        return 0;
    }
    m_httpSession = std::move(session);
    return 1;
}

std::unique_ptr<tolk::HttpRequest> Remote::NewHttpRequest(const char* verb, const char* path) {
    auto request =
        std::make_unique<tolk::HttpRequest>(*m_httpSession, m_address, kInstrumentPort, verb, path);
    request->SetTimeouts({kTimeoutMs, kTimeoutMs, kTimeoutMs, kTimeoutMs});
    request->SetReferrer("http://" + m_address + "/");
    request->SetNoCache(true);
    request->AddHeaders(kUserAgentHeader, true);
    return request;
}

bool Remote::ExchangeHttp(tolk::HttpRequest& request) {
    if (!request.Send()) {
        ShowHttpFailure("WinHttpSendRequest failed", static_cast<int>(request.Error()),
                        request.ErrorText());
        return false;
    }
    if (!request.ReceiveResponse()) {
        ShowHttpFailure("WinHttpReceiveResponse failed", static_cast<int>(request.Error()),
                        request.ErrorText());
        return false;
    }
    return true;
}

bool Remote::SendHTTP(int command, std::span<const uint8_t> packet) {
    if (!m_httpSession) return false;
    try {
        auto request = NewHttpRequest("PUT", "/Upload");
        request->AddHeaders("Content-Type: application/x-DoCommand", true);
        request->AddHeaders(
            tolk::Format("Content-Disposition: attachment; filename=\"%d\"", command), false);
        request->SetBody(packet.data(), packet.size());
        // Whatever the status, the packet was delivered.
        return ExchangeHttp(*request);
    } catch (const std::exception& e) {
        ShowException(e);
        return false;
    }
}

std::optional<std::vector<uint8_t>> Remote::ReceiveHTTP() {
    if (!m_httpSession) return std::nullopt;
    try {
        auto request = NewHttpRequest("GET", "/Respond");
        request->SetResponseLimit(kReplyBufferSize);
        if (!ExchangeHttp(*request)) return std::nullopt;
        if (request->Status() == kStatusNotFound && !ExchangeHttp(*request)) return std::nullopt;
        if (request->Status() != kStatusOK) {
            DiagnosticLog(DiagError, "Remote", "Reply from %s answered with HTTP status %d",
                          m_address.c_str(), request->Status());
            return std::nullopt;
        }
        std::vector<uint8_t> reply(request->BodyBytesLeft());
        reply.resize(request->ReadBody(reply.data(), reply.size()));
        return reply;
    } catch (const std::exception& e) {
        ShowException(e);
        return std::nullopt;
    }
}
