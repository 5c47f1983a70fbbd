/*
 * Runs an HTTP exchange step by step over libcurl and remembers the error of the last step that
 * failed. A session hands its agent, time limits and shared connection cache to each request
 * opened through one of its connections; the request then carries the exchange itself. Handles
 * pass through Usable first, and the outcome of sending and receiving goes through Check, so both
 * kinds of failure end in m_lastError and m_lastErrorText. A later success does not reset those
 * two; ClearLastError does.
 */
#include "TolkCommon/connections/HalvorWinHttp.h"

#include "TolkCommon/services/DiagnosticLog.h"

using tolk::CurlLibrary;
using tolk::HttpError;
using tolk::HttpRequest;

bool CHalvorWinHttp::Initialize() {
    switch (m_curl.Load()) {
        case CurlLibrary::LoadResult::Loaded:
            return true;
        case CurlLibrary::LoadResult::LibraryMissing:
            DiagnosticLog(DiagDebug, "ETHERNET",
                          "CHalvorWinHttp::Initialize - Error WinHttp.dll Not Found!!!");
            return false;
        default:
            DiagnosticLog(DiagDebug, "ETHERNET",
                          "CHalvorWinHttp::Initialize - Unable to initialize WinHttp 5.1 function "
                          "pointers!!!");
            return false;
    }
}

std::unique_ptr<CHalvorWinHttp::Session> CHalvorWinHttp::WinHttpOpen(const std::string& agent) {
    // `this` is never null, so the call only tests that the library is loaded and records the
    // error when it is not.
    if (!Usable(this)) return nullptr;
    return std::make_unique<Session>(
        Session{agent, {0, 60000, 30000, 30000}, tolk::HttpConnectionCache::Make(m_curl)});
}

bool CHalvorWinHttp::WinHttpSetTimeouts(Session* session, int resolveMs, int connectMs, int sendMs,
                                        int receiveMs) {
    // The limits reach a request when WinHttpOpenRequest builds it, so set them before opening the
    // request they are meant for.
    if (!Usable(session)) return false;
    session->timeouts = {resolveMs, connectMs, sendMs, receiveMs};
    return true;
}

std::unique_ptr<CHalvorWinHttp::Connection> CHalvorWinHttp::WinHttpConnect(
    const Session* session, const std::string& server, int port) {
    if (!Usable(session)) return nullptr;
    if (!tolk::ParseHttpHost(server, port)) {
        m_lastError = HttpError::BadRequest;
        m_lastErrorText = "bad server address";
        return nullptr;
    }
    // The connection keeps a plain pointer to the session, which must live as long as requests are
    // opened through it.
    return std::make_unique<Connection>(Connection{session, server, port});
}

std::unique_ptr<HttpRequest> CHalvorWinHttp::WinHttpOpenRequest(const Connection* connection,
                                                                const std::string& verb,
                                                                const std::string& object,
                                                                const std::string& referrer,
                                                                bool refresh) {
    if (!Usable(connection)) return nullptr;
    auto request = std::make_unique<HttpRequest>(m_curl, connection->server, connection->port, verb,
                                                 object, connection->session->connections);
    request->SetUserAgent(connection->session->agent);
    request->SetTimeouts(connection->session->timeouts);
    request->SetReferrer(referrer);
    request->SetNoCache(refresh);
    return request;
}

bool CHalvorWinHttp::WinHttpAddRequestHeaders(HttpRequest* request, const std::string& headers,
                                              bool onlyIfNew) {
    if (!Usable(request)) return false;
    if (request->AddHeaders(headers, onlyIfNew)) return true;
    m_lastError = HttpError::BadRequest;
    m_lastErrorText = "malformed header";
    return false;
}

bool CHalvorWinHttp::WinHttpSendRequest(HttpRequest* request, const std::string& headers,
                                        const void* body, size_t length) {
    // Adding the headers also checks the handle, so a null request or a malformed header ends the
    // call before anything is sent.
    if (!WinHttpAddRequestHeaders(request, headers, false)) return false;
    if (body != nullptr) request->SetBody(body, length);
    return Check(request, request->Send());
}

bool CHalvorWinHttp::WinHttpReceiveResponse(HttpRequest* request) {
    return Usable(request) && Check(request, request->ReceiveResponse());
}

bool CHalvorWinHttp::WinHttpQueryDataAvailable(HttpRequest* request, size_t* available) {
    if (!Usable(request) || available == nullptr) return false;
    *available = request->BodyBytesLeft();
    return true;
}

bool CHalvorWinHttp::WinHttpReadData(HttpRequest* request, void* buffer, size_t size,
                                     size_t* read) {
    if (!Usable(request) || buffer == nullptr) return false;
    // A count of 0 is still a success, so a caller that reads in a loop must stop on the count,
    // not on the result.
    size_t count = request->ReadBody(buffer, size);
    if (read != nullptr) *read = count;
    return true;
}

bool CHalvorWinHttp::Usable(const void* object) {
    if (IsInitialized() && object != nullptr) return true;
    // A library that is not loaded takes precedence over a null handle, so a null session left by
    // a failed WinHttpOpen reports the real cause.
    m_lastError = IsInitialized() ? HttpError::BadRequest : HttpError::NotUsable;
    m_lastErrorText = IsInitialized() ? "no handle" : "libcurl is not loaded";
    return false;
}

void CHalvorWinHttp::ClearLastError() {
    m_lastError = HttpError::None;
    m_lastErrorText.clear();
}

std::string CHalvorWinHttp::FailureCause() const {
    switch (m_lastError) {
        case HttpError::None:
            return "no valid reply";
        case HttpError::ConnectFailed:
            return "refused";
        case HttpError::TimedOut:
            return "timed out";
        case HttpError::PeerClosed:
            return "closed by the instrument";
        default:
            return DescribeHttpError(m_lastError);
    }
}

bool CHalvorWinHttp::Check(HttpRequest* request, bool ok) {
    // The error is copied out of the request because the caller owns it and may destroy it before
    // asking for LastError.
    if (!ok) {
        m_lastError = request->Error();
        m_lastErrorText = request->ErrorText();
    }
    return ok;
}
