// One HTTP request over libcurl: verb, path, headers and body go out to a
// host given as "a.b.c.d" or "a.b.c.d:port"; the status, headers and body of
// the response come back. Time limits are measured on the suite's clock, and
// another thread may cancel a request at any time. Without a connection
// cache each request opens and closes its own connection; with one it
// reuses the connections the cache keeps (HttpConnectionCache.h).
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Platform/http/CurlLibrary.h"
#include "Platform/http/HttpConnectionCache.h"

namespace tolk {

// Time limits of one request in milliseconds; 0 or less means no limit. When
// connect, send and receive all have a limit, the whole request also ends
// once the four limits added up have passed since Send, however slowly the
// peer hands out its bytes (each of which restarts the phase's limit).
struct HttpTimeouts {
    int resolveMs = 0;  // name lookup, counted into the connect phase
    int connectMs = 0;  // from the start of Send until the connection stands
    int sendMs = 0;     // from the connection until the request has gone out
    int receiveMs = 0;  // longest wait for the next bytes of the response
};

enum class HttpError {
    None,
    NotUsable,      // libcurl is not loaded, or a handle could not be made
    BadRequest,     // malformed host, verb, path or header; or not sent yet
    ConnectFailed,  // nobody accepted the connection
    TimedOut,       // a phase went beyond its limit
    PeerClosed,     // the server closed the connection before the response ended
    Cancelled,      // Cancel was called
    Failed,         // any other transfer failure
    BadAnswer,      // the response contradicts itself (its length is unreadable or twice)
};
const char* DescribeHttpError(HttpError error);

struct HttpHost {
    std::string name;
    int port = 0;
};
// Splits "name" or "name:port"; `defaultPort` when no port is given. The name
// may hold letters, digits, '.' and '-' only; the port is 1 to 65535.
std::optional<HttpHost> ParseHttpHost(const std::string& address, int defaultPort);

class HttpRequest {
public:
    // Copies the library's entries; `library` must be usable for the request
    // to be sent (otherwise Send fails with NotUsable). With a `cache` the
    // request goes over a connection kept there and leaves it there for the
    // next request (the cache is held while the request lives); without one
    // it has a connection of its own.
    HttpRequest(const CurlLibrary& library, std::string host, int defaultPort, std::string verb,
                std::string path, std::shared_ptr<HttpConnectionCache> cache = nullptr);
    ~HttpRequest();
    HttpRequest(const HttpRequest&) = delete;
    HttpRequest& operator=(const HttpRequest&) = delete;

    void SetTimeouts(const HttpTimeouts& timeouts) { m_timeouts = timeouts; }
    // The User-Agent sent unless a "User-Agent" header is added.
    void SetUserAgent(std::string agent) { m_userAgent = std::move(agent); }
    void SetReferrer(std::string referrer) { m_referrer = std::move(referrer); }
    // Asks caches on the way for a fresh answer ("Cache-Control: no-cache").
    void SetNoCache(bool noCache) { m_noCache = noCache; }
    // Adds header lines ("Name: value", several separated by CR LF; a final
    // CR LF is allowed). With `onlyIfNew` a line whose name is already present
    // is skipped. False, adding nothing, when a line is malformed.
    bool AddHeaders(const std::string& lines, bool onlyIfNew);
    // The body to send (copied); a request with a body is an upload.
    void SetBody(const void* data, size_t length);
    // At most this many body bytes are kept; the transfer ends there and the
    // response counts as complete and truncated. Default 1 MiB.
    void SetResponseLimit(size_t bytes) { m_responseLimit = bytes; }

    // Connects and sends the request. May be called again to send the same
    // request once more; the previous response is then dropped. False with
    // Error() set when it failed.
    bool Send();
    // Waits for the whole response after a successful Send.
    bool ReceiveResponse();
    // Ends a Send or ReceiveResponse in progress on another thread, and every
    // later one, with Cancelled. Safe from any thread while the object lives.
    void Cancel();

    HttpError Error() const { return m_error; }
    const std::string& ErrorText() const { return m_errorText; }
    // The response's status code (0 before a status line arrived), reason
    // phrase, header lines as received, one header's value and body.
    int Status() const { return m_status; }
    const std::string& StatusText() const { return m_statusText; }
    const std::string& RawHeaders() const { return m_rawHeaders; }
    std::optional<std::string> ResponseHeader(const std::string& name) const;
    const std::string& Body() const { return m_body; }
    bool Truncated() const { return m_truncated; }
    // Copies body bytes not yet read into `buffer`, at most `size`; returns
    // how many. BodyBytesLeft says how many remain.
    size_t ReadBody(void* buffer, size_t size);
    size_t BodyBytesLeft() const { return m_body.size() - m_bodyRead; }

private:
    enum class Phase { Idle, Connecting, Sending, Receiving, Done };

    // The host to send to, once the request is found fit to go out; null,
    // with the error set, when it is not.
    const HttpHost* CheckRequest();
    bool StartTransfer(const HttpHost& host);
    bool ConfigureTransfer(const HttpHost& host);
    // The header lines to send, as the list libcurl reads: the added ones,
    // then those the request supplies unless one of that name was added.
    curl_slist* BuildHeaderList();
    // Whether a drive starts by letting libcurl work or by waiting for the
    // peer (or for libcurl's own next deadline).
    enum class Start { Perform, Wait };
    // Lets libcurl work and waits for the socket in turn, until the request
    // has reached `until`, failed or timed out.
    bool Drive(Phase until, Start start);
    bool CollectFinished();
    bool RetryOnNewConnection(CURLcode code);
    // Moves on to receiving once libcurl has sent the whole body.
    void NoteBodySent(Clock::TimePoint now);
    std::optional<Clock::TimePoint> PhaseDeadline() const;
    std::optional<Clock::TimePoint> WholeDeadline() const;
    // Notes a "Content-Length" line of the response; false when it cannot be
    // read or differs from an earlier one.
    bool TakeContentLength(const std::string& value);
    bool Fail(HttpError error, std::string text);
    void DetachTransfer();
    void ResetResponse();

    static int OnConnected(void* self, char*, char*, int, int);
    static size_t OnHeader(char* buffer, size_t size, size_t count, void* self);
    static size_t OnBody(char* buffer, size_t size, size_t count, void* self);

    CurlApi m_api;
    // Declared before the handles: the easy handle is cleaned up while the
    // share it uses still stands.
    std::shared_ptr<HttpConnectionCache> m_connections;
    HttpConnectionCache::Handles m_handles;
    std::string m_headerText;              // the header lines sent, each ended by a NUL
    std::vector<curl_slist> m_headerList;  // the list libcurl reads, over m_headerText
    bool m_attached = false;

    std::string m_host;
    int m_defaultPort;
    std::string m_verb;
    std::string m_path;
    std::optional<HttpHost> m_target;  // m_host read, or nullopt when malformed
    bool m_verbAndPathFit;
    std::string m_userAgent;
    std::string m_referrer;
    bool m_noCache = false;
    std::vector<std::pair<std::string, std::string>> m_headers;
    std::optional<std::string> m_requestBody;
    size_t m_responseLimit = size_t{1} << 20;
    HttpTimeouts m_timeouts;

    std::atomic<bool> m_cancelled{false};
    Phase m_phase = Phase::Idle;
    Clock::TimePoint m_phaseStart;
    // Set by libcurl's callbacks when the peer moved the request on: the
    // phase's limit counts again from the time the drive next reads.
    bool m_progressed = false;
    Clock::TimePoint m_sendStart;

    HttpError m_error = HttpError::None;
    std::string m_errorText;
    int m_status = 0;
    std::string m_statusText;
    std::string m_rawHeaders;
    std::string m_body;
    size_t m_bodyRead = 0;
    bool m_truncated = false;
    // Whether this send already went again on a new connection.
    bool m_retried = false;
    std::optional<std::string> m_contentLength;  // of the response under way
    std::string m_badAnswer;                     // why the response was refused
};

}  // namespace tolk
