// The HTTP client of the Ethernet connections and of the remote library:
// libcurl, loaded at run time by Initialize, behind one operation per step of
// an exchange (open a session, connect, open a request, add headers, send,
// receive, read). Sessions, connections and requests are objects the caller
// owns; destroying one closes it. Every operation answers null or false while
// libcurl is not loaded, and after a failure LastError() tells why.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "Platform/http/CurlLibrary.h"
#include "Platform/http/HttpConnectionCache.h"
#include "Platform/http/HttpRequest.h"

class CHalvorWinHttp {
public:
    // What the requests of one client share: the user agent (sent unless a
    // request adds its own), the time limits and the connections kept open
    // between requests (closed with the session and its last request).
    struct Session {
        std::string agent;
        tolk::HttpTimeouts timeouts;
        std::shared_ptr<tolk::HttpConnectionCache> connections;
    };
    // One server of a session: "a.b.c.d", or "a.b.c.d:port" which overrides
    // the port given to WinHttpConnect.
    struct Connection {
        const Session* session;
        std::string server;
        int port;
    };

    CHalvorWinHttp() = default;
    // Frees the library when it was loaded.
    ~CHalvorWinHttp() = default;
    CHalvorWinHttp(const CHalvorWinHttp&) = delete;
    CHalvorWinHttp& operator=(const CHalvorWinHttp&) = delete;

    // Loads libcurl and resolves its entries; false, with a log line, when
    // the library or an entry is missing. The library stays loaded when only
    // entries are missing.
    bool Initialize();
    bool IsInitialized() const { return m_curl.IsUsable(); }

    // A session with the given agent and the default limits (no limit to
    // resolve, 60 s to connect, 30 s to send and to receive).
    std::unique_ptr<Session> WinHttpOpen(const std::string& agent);
    bool WinHttpSetTimeouts(Session* session, int resolveMs, int connectMs, int sendMs,
                            int receiveMs);
    // No traffic yet: the first request's send connects, and later requests
    // of the session reuse that connection while the server keeps it.
    std::unique_ptr<Connection> WinHttpConnect(const Session* session, const std::string& server,
                                               int port);
    // A request for `verb` and `object`, with the referrer (empty for none);
    // `refresh` asks for a fresh answer rather than a cached one.
    std::unique_ptr<tolk::HttpRequest> WinHttpOpenRequest(const Connection* connection,
                                                          const std::string& verb,
                                                          const std::string& object,
                                                          const std::string& referrer,
                                                          bool refresh);
    // Header lines "Name: value\r\n"; with `onlyIfNew` a name already there
    // is skipped.
    bool WinHttpAddRequestHeaders(tolk::HttpRequest* request, const std::string& headers,
                                  bool onlyIfNew);
    // Adds `headers` (may be empty), takes `length` bytes of `body` (none
    // when null) and sends the request.
    bool WinHttpSendRequest(tolk::HttpRequest* request, const std::string& headers,
                            const void* body, size_t length);
    // Waits for the whole response.
    bool WinHttpReceiveResponse(tolk::HttpRequest* request);
    bool WinHttpQueryDataAvailable(tolk::HttpRequest* request, size_t* available);
    // Copies at most `size` body bytes not yet read; `read` receives the count.
    bool WinHttpReadData(tolk::HttpRequest* request, void* buffer, size_t size, size_t* read);

    // The error of the last failed operation (tolk::HttpError as a number; 0
    // for none) and its text.
    int LastError() const { return static_cast<int>(m_lastError); }
    const std::string& LastErrorText() const { return m_lastErrorText; }
    // Forgets the last error, before an exchange.
    void ClearLastError();
    // The last error in the words of an error entry: "refused", "timed out",
    // "closed by the instrument" or the error's description; "no valid
    // reply" when no operation failed.
    std::string FailureCause() const;

private:
    bool Usable(const void* object);
    bool Check(tolk::HttpRequest* request, bool ok);

    tolk::CurlLibrary m_curl;
    tolk::HttpError m_lastError = tolk::HttpError::None;
    std::string m_lastErrorText;
};
