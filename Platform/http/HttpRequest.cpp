/*
 * Carries an HTTP request through libcurl's multi interface, with its own time-outs and a cancel
 * flag. Send checks the gathered headers and body, configures the handles and runs Drive until the
 * request is out; ReceiveResponse runs Drive again until the answer is complete. The callbacks
 * that libcurl calls inside multi_perform store the answer and move m_phase on, and Drive reads
 * m_phase to pick a deadline and to know when to stop. Failures go through Fail, which records the
 * error, detaches the handles and ends the request. With a connection cache, the handles are
 * borrowed from it and given back by the destructor.
 */
#include "Platform/http/HttpRequest.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <string_view>

#include "Platform/text/Format.h"

namespace tolk {

namespace {

// Longest real-time wait for socket activity before the deadline and the
// cancel flag are looked at again; short enough that a test advancing a
// virtual clock sees its time-out at once.
constexpr int kPollSliceMs = 10;

constexpr bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Which bytes may stand in a token (a header name, a verb).
constexpr std::array<bool, 256> kTokenChars = [] {
    std::array<bool, 256> chars{};
    for (int c = 0; c < 256; ++c) chars[c] = IsAsciiAlnum(static_cast<char>(c));
    for (char c : std::string_view("!#$%&'*+-.^_`|~")) chars[static_cast<unsigned char>(c)] = true;
    return chars;
}();

bool IsTokenChar(char c) {
    // Where char is signed, a byte from 0x80 up would be a negative index without the cast.
    return kTokenChars[static_cast<unsigned char>(c)];
}

bool IsToken(std::string_view text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return IsTokenChar(c); });
}

// A path of printable characters without blanks, starting with '/'.
bool IsSafePath(const std::string& path) {
    // A blank or line end in the path would break the request line apart. Bytes from 0x7f up are
    // refused too, so they have to come percent-encoded.
    return !path.empty() && path[0] == '/' && std::all_of(path.begin(), path.end(), [](char c) {
        return static_cast<unsigned char>(c) > 0x20 && static_cast<unsigned char>(c) < 0x7f;
    });
}

bool IsHostChar(char c) {
    return IsAsciiAlnum(c) || c == '.' || c == '-';
}

// The text without leading and trailing blanks, tabs and line ends.
std::string_view Trim(std::string_view text) {
    const size_t begin = text.find_first_not_of(" \t\r\n");
    if (begin == std::string_view::npos) return {};
    // When a first character was found there is also a last one, so the second search cannot fail:
    // " 5\r\n" gives begin 1, last 1 and length 1.
    return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// Reads the code and reason phrase of a status line "HTTP/1.1 200 OK".
void ParseStatusLine(std::string_view line, int& code, std::string& reason) {
    // In "HTTP/1.1 200 OK" the first blank is at 8, the number is read from 9 and stops at the
    // blank at 12, and the reason is what follows. Without a readable number the code is 0, and
    // without a second blank the reason is empty.
    const size_t codeAt = line.find(' ');
    code = 0;
    if (codeAt != std::string_view::npos) {
        std::from_chars(line.data() + codeAt + 1, line.data() + line.size(), code);
    }
    const size_t reasonAt = codeAt == std::string_view::npos ? codeAt : line.find(' ', codeAt + 1);
    reason =
        reasonAt == std::string_view::npos ? std::string_view() : Trim(line.substr(reasonAt + 1));
}

const char* PhaseName(int phase) {
    static const char* const kNames[] = {"idle", "connect", "send", "receive", "done"};
    // The order of the names must follow the values of Phase, which Drive casts to this index.
    return kNames[phase];
}

// Calls `take(name, value)` for each of the CR LF separated "Name: value"
// lines; false at the first malformed one.
template <class Take>
bool ForEachHeaderLine(std::string_view lines, Take take) {
    while (!lines.empty()) {
        const size_t end = lines.find("\r\n");
        // Without a CR LF, `end` is npos and the line is the whole rest, so the last line needs no
        // line end.
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 2);
        if (line.empty()) continue;
        const size_t colon = line.find(':');
        if (colon == std::string_view::npos) return false;
        const std::string_view name = line.substr(0, colon);
        const std::string_view value = Trim(line.substr(colon + 1));
        // A CR or LF left inside the value would start another header line, and a NUL would cut
        // the text that libcurl reads. The length 3 is given because the literal itself holds a
        // NUL. Lines before the bad one have already been taken by then; undoing them is the
        // caller's part, as in AddHeaders.
        if (!IsToken(name) ||
            value.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
            return false;
        }
        take(name, value);
    }
    return true;
}

// Folds libcurl's codes into the few kinds that callers tell apart. PeerClosed matters beyond the
// report: it is the one kind that RetryOnNewConnection sends again.
HttpError Classify(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpError::None;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            return HttpError::ConnectFailed;
        case CURLE_GOT_NOTHING:
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return HttpError::PeerClosed;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::TimedOut;
        default:
            return HttpError::Failed;
    }
}

}  // namespace

const char* DescribeHttpError(HttpError error) {
    switch (error) {
        case HttpError::None:
            return "no error";
        case HttpError::NotUsable:
            return "libcurl is not usable";
        case HttpError::BadRequest:
            return "bad request";
        case HttpError::ConnectFailed:
            return "connection failed";
        case HttpError::TimedOut:
            return "timed out";
        case HttpError::PeerClosed:
            return "peer closed the connection";
        case HttpError::Cancelled:
            return "cancelled";
        case HttpError::Failed:
            return "failed";
        case HttpError::BadAnswer:
            return "bad answer";
    }
    // The switch has no default, so this serves a value outside the enumeration.
    return "failed";
}

std::optional<HttpHost> ParseHttpHost(const std::string& address, int defaultPort) {
    const std::string_view text = address;
    // The first colon ends the name, so "localhost:8080" splits into name and port, while an IPv6
    // literal such as "[::1]:80" is refused because '[' is not a host character. A colon with
    // nothing after it is refused as well, rather than read as the default port.
    const size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    if (name.empty() ||
        !std::all_of(name.begin(), name.end(), [](char c) { return IsHostChar(c); })) {
        return std::nullopt;
    }
    HttpHost host{std::string(name), defaultPort};
    if (colon != std::string_view::npos) {
        const std::string_view port = text.substr(colon + 1);
        // Five digits at most keep the number well inside an int. "99999" passes here and is
        // refused by the range check below, as "0" is; that check covers the default port too.
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return std::nullopt;
        }
        std::from_chars(port.data(), port.data() + port.size(), host.port);
    }
    if (host.port < 1 || host.port > 65535) return std::nullopt;
    return host;
}

HttpRequest::HttpRequest(const CurlLibrary& library, std::string host, int defaultPort,
                         std::string verb, std::string path,
                         std::shared_ptr<HttpConnectionCache> cache)
    : m_connections(std::move(cache)),
      m_host(std::move(host)),
      m_defaultPort(defaultPort),
      m_verb(std::move(verb)),
      m_path(std::move(path)),
      m_target(ParseHttpHost(m_host, m_defaultPort)),
      m_verbAndPathFit(IsToken(m_verb) && IsSafePath(m_path)) {
    // An unusable library leaves both handles null, and Send then reports NotUsable. A bad host,
    // verb or path is likewise only noted during construction and reported by Send.
    if (!library.IsUsable()) return;
    m_api = library.Api();
    if (m_connections) {
        m_handles = m_connections->Take();
        return;
    }
    m_handles = {m_api.easy_init(), m_api.multi_init(), false};
}

HttpRequest::~HttpRequest() {
    // Detaching comes first: the cache expects the two handles apart, and libcurl wants an easy
    // handle out of its multi handle before it is cleaned up.
    DetachTransfer();
    if (m_connections) {
        m_connections->Give(m_handles);
    } else {
        if (m_handles.easy != nullptr) m_api.easy_cleanup(m_handles.easy);
        if (m_handles.multi != nullptr) m_api.multi_cleanup(m_handles.multi);
    }
}

bool HttpRequest::AddHeaders(const std::string& lines, bool onlyIfNew) {
    // The size before the call is the mark to roll back to. With onlyIfNew, a name is also
    // compared with lines added earlier in this same call, so "Accept: a" followed by "Accept: b"
    // adds just the first.
    const size_t before = m_headers.size();
    const bool wellFormed =
        ForEachHeaderLine(lines, [&](std::string_view name, std::string_view value) {
            const bool present =
                std::any_of(m_headers.begin(), m_headers.end(),
                            [&](const auto& h) { return EqualsNoCase(h.first, name); });
            if (!(onlyIfNew && present)) m_headers.emplace_back(name, value);
        });
    if (!wellFormed) m_headers.resize(before);  // nothing of a malformed set is added
    return wellFormed;
}

void HttpRequest::SetBody(const void* data, size_t length) {
    // A length of 0 still counts as a body: the request is set up as an upload of size 0, but
    // skips the Sending phase.
    m_requestBody.emplace(static_cast<const char*>(data), length);
}

bool HttpRequest::Send() {
    // A request may be sent again, so an unfinished transfer is detached and the old answer
    // cleared first. The cancel flag is not cleared, so a Cancel made before Send still stops it.
    DetachTransfer();
    ResetResponse();
    if (m_cancelled) return Fail(HttpError::Cancelled, "cancelled before sending");
    if (m_handles.easy == nullptr || m_handles.multi == nullptr) {
        return Fail(HttpError::NotUsable, "no libcurl handle");
    }
    const HttpHost* host = CheckRequest();
    if (host == nullptr || !StartTransfer(*host)) return false;
    // Returns once the request is out and the answer is awaited, or with the transfer already
    // finished when the answer came that quickly.
    return Drive(Phase::Receiving, Start::Perform);
}

bool HttpRequest::ReceiveResponse() {
    if (m_phase == Phase::Idle) return Fail(HttpError::BadRequest, "not sent");
    // A finished request just repeats its outcome, so this may follow a failed Send or be called
    // twice.
    if (m_phase == Phase::Done) return m_error == HttpError::None;
    // Send left libcurl with nothing to do until the peer answers.
    return Drive(Phase::Done, Start::Wait);
}

void HttpRequest::Cancel() {
    // The flag goes up before the wake-up, so that the Drive loop finds it set when multi_poll
    // returns. Cancel only signals; the thread inside Drive detaches the transfer and records the
    // error.
    m_cancelled = true;
    if (m_handles.multi != nullptr) m_api.multi_wakeup(m_handles.multi);
}

std::optional<std::string> HttpRequest::ResponseHeader(const std::string& name) const {
    std::string_view lines = m_rawHeaders;
    while (!lines.empty()) {
        const size_t end = lines.find('\n');
        const std::string_view line = lines.substr(0, end);
        lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
        const size_t colon = line.find(':');
        // The first match wins, and a header with an empty value gives an empty string rather than
        // nothing.
        if (colon != std::string_view::npos && EqualsNoCase(line.substr(0, colon), name)) {
            return std::string(Trim(line.substr(colon + 1)));
        }
    }
    return std::nullopt;
}

size_t HttpRequest::ReadBody(void* buffer, size_t size) {
    // Successive calls go on where the last one stopped, with m_bodyRead as the position. A result
    // of 0 means that the body is used up or that `size` was 0.
    size_t count = std::min(size, BodyBytesLeft());
    if (count == 0) return 0;  // `buffer` may be null then
    std::memcpy(buffer, m_body.data() + m_bodyRead, count);
    m_bodyRead += count;
    return count;
}

// Returns the parsed target, or null after Fail has recorded the reason. Referrer and user agent
// are fields of their own that do not pass through ForEachHeaderLine, so line ends and NULs in
// them are looked for here.
const HttpHost* HttpRequest::CheckRequest() {
    if (!m_target) {
        Fail(HttpError::BadRequest, Format("bad host '%.60s'", m_host.c_str()));
    } else if (!m_verbAndPathFit) {
        Fail(HttpError::BadRequest, "bad verb or path");
    } else if (m_referrer.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos ||
               m_userAgent.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
        Fail(HttpError::BadRequest, "bad referrer or user agent");
    } else {
        return &*m_target;
    }
    return nullptr;
}

bool HttpRequest::StartTransfer(const HttpHost& host) {
    if (!ConfigureTransfer(host)) return false;
    if (m_api.multi_add_handle(m_handles.multi, m_handles.easy) != CURLM_OK) {
        return Fail(HttpError::Failed, "curl_multi_add_handle failed");
    }
    m_attached = true;
    m_phase = Phase::Connecting;
    // Two clocks start here. m_phaseStart moves on with each phase and each sign of progress,
    // while m_sendStart stays put, so the limit on the whole request also spans a retry.
    m_phaseStart = GetClock().Now();
    m_sendStart = m_phaseStart;
    return true;
}

bool HttpRequest::ConfigureTransfer(const HttpHost& host) {
    std::string url = "http://";
    url.append(host.name).append(1, ':').append(std::to_string(host.port)).append(m_path);

    // libcurl copies neither the header list nor the POST data, so both are kept in members that
    // must stay unchanged until the transfer is detached.
    curl_slist* const headerList = BuildHeaderList();
    const bool hasUserAgent = std::any_of(m_headers.begin(), m_headers.end(), [](const auto& h) {
        return EqualsNoCase(h.first, "User-Agent");
    });

    // The value goes through a C variadic call, which converts nothing: its type must be the one
    // the option expects, so 1L and not 1 for a flag, and curl_off_t for the body size.
    auto set = [this](CURLoption option, auto value) {
        return m_api.easy_setopt(m_handles.easy, option, value) == CURLE_OK;
    };
    // A pair from the cache that already has these options skips them. The empty proxy also turns
    // off any proxy named in the environment. When one option is refused the flag stays false, and
    // the next request with this pair sets them all again.
    if (!m_handles.configured) {
        m_handles.configured =
            set(CURLOPT_PROTOCOLS_STR, "http") && set(CURLOPT_PROXY, "") &&
            set(CURLOPT_NOSIGNAL, 1L) &&
            set(CURLOPT_SHARE, m_connections ? m_connections->Share() : nullptr) &&
            set(CURLOPT_PREREQFUNCTION, &HttpRequest::OnConnected) &&
            set(CURLOPT_HEADERFUNCTION, &HttpRequest::OnHeader) &&
            set(CURLOPT_WRITEFUNCTION, &HttpRequest::OnBody);
        if (!m_handles.configured) return Fail(HttpError::NotUsable, "libcurl refused an option");
    }
    // A body given whole goes out with the headers, in one write when it is
    // small, and libcurl can send it again from here when a kept connection
    // turns out to be dead after the request went out on it. Without a body
    // the request is a GET unless its verb says otherwise.
    const bool upload = m_requestBody.has_value();
    // The -1 replaces a size that an earlier request may have left in a reused handle.
    const curl_off_t bodySize = upload ? static_cast<curl_off_t>(m_requestBody->size()) : -1;
    // The order matters. Setting POSTFIELDS turns the request into a POST, so HTTPGET comes after
    // it, and HTTPGET clears NOBODY, so that one follows in turn. The verb is only overridden when
    // it differs from what libcurl would send: PUT with a body is a POST renamed "PUT", and DELETE
    // without one is a GET renamed "DELETE". The data pointers are set for each request, since a
    // reused handle still holds those of the request before.
    const bool ok =
        set(CURLOPT_URL, url.c_str()) && set(CURLOPT_FRESH_CONNECT, 0L) &&
        set(CURLOPT_HTTPHEADER, headerList) &&
        // An added "User-Agent" header replaces the agent; libcurl would still
        // format the agent's line at every request only to drop it.
        set(CURLOPT_USERAGENT,
            m_userAgent.empty() || hasUserAgent ? nullptr : m_userAgent.c_str()) &&
        set(CURLOPT_REFERER, m_referrer.empty() ? nullptr : m_referrer.c_str()) &&
        set(CURLOPT_PREREQDATA, this) && set(CURLOPT_HEADERDATA, this) &&
        set(CURLOPT_WRITEDATA, this) && set(CURLOPT_POSTFIELDSIZE_LARGE, bodySize) &&
        set(CURLOPT_POSTFIELDS, upload ? m_requestBody->data() : nullptr) &&
        (upload || set(CURLOPT_HTTPGET, 1L)) && set(CURLOPT_NOBODY, m_verb == "HEAD" ? 1L : 0L) &&
        set(CURLOPT_CUSTOMREQUEST, m_verb == (upload ? "POST" : "GET") ? nullptr : m_verb.c_str());
    return ok || Fail(HttpError::NotUsable, "libcurl refused an option");
}

curl_slist* HttpRequest::BuildHeaderList() {
    // libcurl only reads a header list: its nodes and texts are the
    // request's own. The texts are reserved whole, so none moves.
    size_t textBytes = 0;
    // The 3 covers ": " and the closing NUL: "Accept" with "text/html" takes 6 + 9 + 3 = 18 bytes,
    // and an empty value needs one less than reserved. Reserving too little would let an append
    // move the text away from pointers already in the list.
    for (const auto& [name, value] : m_headers) textBytes += name.size() + value.size() + 3;
    m_headerText.clear();
    m_headerText.reserve(textBytes);
    m_headerList.clear();
    auto append = [this](const char* line) {
        m_headerList.push_back(curl_slist{const_cast<char*>(line), nullptr});
    };
    bool hasExpect = false;
    bool hasContentType = false;
    bool hasCacheControl = false;
    bool hasPragma = false;
    for (const auto& [name, value] : m_headers) {
        hasExpect = hasExpect || EqualsNoCase(name, "Expect");
        hasContentType = hasContentType || EqualsNoCase(name, "Content-Type");
        hasCacheControl = hasCacheControl || EqualsNoCase(name, "Cache-Control");
        hasPragma = hasPragma || EqualsNoCase(name, "Pragma");
        // An empty value is written "Name;": libcurl reads "Name:" as "drop it".
        const size_t start = m_headerText.size();
        m_headerText.append(name);
        if (value.empty()) {
            m_headerText.append(1, ';');
        } else {
            m_headerText.append(": ").append(value);
        }
        m_headerText.append(1, '\0');
        append(m_headerText.data() + start);
    }
    if (!hasExpect) append("Expect:");  // no "100-continue" round trip
    // A body is sent as it is; libcurl would call it a form otherwise.
    if (m_requestBody && !hasContentType) append("Content-Type:");
    if (m_noCache && !hasCacheControl) append("Cache-Control: no-cache");
    if (m_noCache && !hasPragma) append("Pragma: no-cache");
    // The nodes are linked only after the last append, because push_back may move them while the
    // list grows.
    for (size_t i = 1; i < m_headerList.size(); ++i) m_headerList[i - 1].next = &m_headerList[i];
    return m_headerList.empty() ? nullptr : m_headerList.data();
}

bool HttpRequest::Drive(Phase until, Start start) {
    // The clock learns each deadline once, not at every poll.
    std::optional<OutsideWait> outside;
    std::optional<Clock::TimePoint> announced;
    // Each pass performs, collects a finished transfer, checks the deadlines and then waits.
    // Start::Wait leaves out the perform of the first pass only. Phases are compared as numbers
    // below, so Phase must be declared in the order a transfer runs through it.
    for (bool perform = start == Start::Perform;; perform = true) {
        if (m_cancelled) return Fail(HttpError::Cancelled, "cancelled");
        int running = 0;
        if (perform && m_api.multi_perform(m_handles.multi, &running) != CURLM_OK) {
            return Fail(HttpError::Failed, "curl_multi_perform failed");
        }
        // Finished transfers are looked for before the deadlines, so an answer completed in this
        // pass wins over a time-out that has run out as well.
        if (perform && CollectFinished()) return m_error == HttpError::None;
        const Clock::TimePoint now = GetClock().Now();
        // A callback noted progress, so the phase's time-out counts from now on: receiveMs limits
        // the silence between two pieces of the answer, not the time for all of it.
        if (m_progressed) {
            m_phaseStart = now;
            m_progressed = false;
        }
        if (m_phase == Phase::Sending) NoteBodySent(now);
        if (m_phase >= until) return true;
        int waitMs = kPollSliceMs;
        const auto phaseDeadline = PhaseDeadline();
        const auto wholeDeadline = WholeDeadline();
        // The nearer deadline rules, and the phase's own on a tie. The choice also decides which
        // time-out the error text names.
        const bool wholeFirst =
            wholeDeadline && (!phaseDeadline || *wholeDeadline < *phaseDeadline);
        const auto deadline = wholeFirst ? wholeDeadline : phaseDeadline;
        if (deadline) {
            auto left = *deadline - now;
            if (left <= Clock::Duration::zero()) {
                return Fail(HttpError::TimedOut,
                            wholeFirst
                                ? std::string("request time-out")
                                : Format("%s time-out", PhaseName(static_cast<int>(m_phase))));
            }
            // Rounding up keeps a rest of 0.4 ms from becoming a wait of 0, which would spin until
            // the deadline. With 3 ms left the wait is 3, with 250 ms left it is the slice of 10.
            auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
            waitMs = static_cast<int>(std::min<int64_t>(waitMs, leftMs));
        }
        if (deadline != announced) {
            outside.reset();
            if (deadline) outside.emplace(*deadline);
            announced = deadline;
        }
        // Returns early on socket activity or on the wake-up from Cancel.
        m_api.multi_poll(m_handles.multi, nullptr, 0, waitMs, nullptr);
    }
}

bool HttpRequest::CollectFinished() {
    int queued = 0;
    // True means that the request has ended, well or badly, and m_error tells which. False means
    // that Drive goes on, also after a retry was started.
    while (CURLMsg* message = m_api.multi_info_read(m_handles.multi, &queued)) {
        if (message->msg != CURLMSG_DONE || message->easy_handle != m_handles.easy) continue;
        // The code is copied out because the message does not outlive the removal of the easy
        // handle, which Fail, the retry and the success path all do.
        CURLcode code = message->data.result;
        // OnHeader stopped the transfer by returning 0, which libcurl reports as a write error;
        // the recorded reason is therefore taken before the code is judged.
        if (!m_badAnswer.empty()) {
            Fail(HttpError::BadAnswer, m_badAnswer);
            return true;
        }
        // OnBody stops at the size limit in the same way, but there the shortened body counts as
        // success.
        if (code == CURLE_WRITE_ERROR && m_truncated) code = CURLE_OK;
        if (code != CURLE_OK && RetryOnNewConnection(code)) return false;
        if (code != CURLE_OK) {
            Fail(Classify(code), m_api.easy_strerror(code));
            return true;
        }
        // A status such as 404 is no error here; it is only handed on in m_status.
        long status = 0;
        m_api.easy_getinfo(m_handles.easy, CURLINFO_RESPONSE_CODE, &status);
        m_status = static_cast<int>(status);
        DetachTransfer();
        m_phase = Phase::Done;
        return true;
    }
    return false;
}

// A kept connection that the peer closed as the request went out on it
// (its idle time-out ran out just then, so the request met a reset) carried
// nothing of the answer: the request goes again, once, on a new connection.
// libcurl does so itself only for some of these cases; a request that met
// a reset while its body was still going out is not among them.
bool HttpRequest::RetryOnNewConnection(CURLcode code) {
    long newConnections = -1;
    // A count of 0 new connections means that the request went out on a kept one; on a new
    // connection the same failure is reported. Header bytes already received rule out a retry too,
    // because the server had begun to answer.
    if (m_retried || Classify(code) != HttpError::PeerClosed || !m_rawHeaders.empty() ||
        m_api.easy_getinfo(m_handles.easy, CURLINFO_NUM_CONNECTS, &newConnections) != CURLE_OK ||
        newConnections != 0) {
        return false;
    }
    m_retried = true;
    // Taking the easy handle out and adding it again restarts the transfer with the options it
    // already has. When a step fails, false lets CollectFinished report the error that led here.
    DetachTransfer();
    if (m_api.easy_setopt(m_handles.easy, CURLOPT_FRESH_CONNECT, 1L) != CURLE_OK ||
        m_api.multi_add_handle(m_handles.multi, m_handles.easy) != CURLM_OK) {
        return false;
    }
    m_attached = true;
    m_phase = Phase::Connecting;
    m_phaseStart = GetClock().Now();
    return true;
}

void HttpRequest::NoteBodySent(Clock::TimePoint now) {
    curl_off_t sent = 0;
    // This runs only in the Sending phase, which OnConnected enters only with a body that is not
    // empty, so m_requestBody is set. With 5000 bytes to send, a count of 4096 keeps the phase and
    // 5000 moves it to Receiving, where the receive time-out starts afresh.
    if (m_api.easy_getinfo(m_handles.easy, CURLINFO_SIZE_UPLOAD_T, &sent) != CURLE_OK ||
        sent < static_cast<curl_off_t>(m_requestBody->size())) {
        return;
    }
    m_phase = Phase::Receiving;
    m_phaseStart = now;
}

std::optional<Clock::TimePoint> HttpRequest::PhaseDeadline() const {
    int limitMs = 0;
    switch (m_phase) {
        case Phase::Connecting:
            // Looking up the name is part of connecting, so its limit is added: 5000 for the
            // connection and 2000 for the name give 7000. When connectMs is off, resolveMs alone
            // sets no limit.
            limitMs = m_timeouts.connectMs <= 0
                          ? 0
                          : m_timeouts.connectMs + std::max(m_timeouts.resolveMs, 0);
            break;
        case Phase::Sending:
            limitMs = m_timeouts.sendMs;
            break;
        case Phase::Receiving:
            limitMs = m_timeouts.receiveMs;
            break;
        default:
            break;
    }
    if (limitMs <= 0) return std::nullopt;
    return m_phaseStart + std::chrono::milliseconds(limitMs);
}

std::optional<Clock::TimePoint> HttpRequest::WholeDeadline() const {
    const HttpTimeouts& t = m_timeouts;
    // With one of these limits off, their sum would not bound the request, so there is no whole
    // deadline; resolveMs may be off and then counts as 0. Limits of 0, 60000, 30000 and 30000
    // give 120000 ms from Send. This also ends an answer that trickles in and keeps restarting the
    // receive time-out.
    if (t.connectMs <= 0 || t.sendMs <= 0 || t.receiveMs <= 0) return std::nullopt;
    const int64_t wholeMs =
        int64_t{std::max(t.resolveMs, 0)} + t.connectMs + t.sendMs + t.receiveMs;
    return m_sendStart + std::chrono::milliseconds(wholeMs);
}

bool HttpRequest::TakeContentLength(const std::string& value) {
    // Eighteen digits always fit a long long, so stoll below cannot overflow. Signs, inner blanks
    // and lists such as "5, 5" are refused.
    const bool digits = !value.empty() && value.size() <= 18 &&
                        value.find_first_not_of("0123456789") == std::string::npos;
    if (!digits) {
        m_badAnswer = Format("unreadable Content-Length '%.40s'", value.c_str());
        return false;
    }
    // The values are compared as numbers, so "5" and "05" agree.
    if (m_contentLength && std::stoll(*m_contentLength) != std::stoll(value)) {
        m_badAnswer = Format("two different Content-Length values (%s and %s)",
                             m_contentLength->c_str(), value.c_str());
        return false;
    }
    m_contentLength = value;
    return true;
}

// The result is always false, so that a caller can return it directly. Headers and body that have
// already arrived are kept.
bool HttpRequest::Fail(HttpError error, std::string text) {
    m_error = error;
    m_errorText = std::move(text);
    DetachTransfer();
    m_phase = Phase::Done;
    return false;
}

void HttpRequest::DetachTransfer() {
    // The flag makes a second call do nothing, so Send, Fail and the destructor can call this
    // whatever state the transfer is in.
    if (m_attached) m_api.multi_remove_handle(m_handles.multi, m_handles.easy);
    m_attached = false;
}

void HttpRequest::ResetResponse() {
    m_error = HttpError::None;
    m_errorText.clear();
    m_phase = Phase::Idle;
    m_status = 0;
    m_statusText.clear();
    m_rawHeaders.clear();
    m_body.clear();
    m_bodyRead = 0;
    m_truncated = false;
    // Each Send has one retry of its own.
    m_retried = false;
    m_progressed = false;
    m_contentLength.reset();
    m_badAnswer.clear();
}

// libcurl calls this once a connection is ready, new or kept, just before the request goes out. An
// empty body leaves nothing to wait for, so the phase goes straight to Receiving.
int HttpRequest::OnConnected(void* self, char*, char*, int, int) {
    auto* request = static_cast<HttpRequest*>(self);
    bool bodyToSend = request->m_requestBody && !request->m_requestBody->empty();
    request->m_phase = bodyToSend ? Phase::Sending : Phase::Receiving;
    request->m_progressed = true;
    return CURL_PREREQFUNC_OK;
}

// Called for one line at a time, the status line and the closing blank line included. Any line
// moves the phase to Receiving, even while the body is still going out, because a server may
// answer early.
size_t HttpRequest::OnHeader(char* buffer, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    const std::string_view line(buffer, size * count);
    if (line.starts_with("HTTP/")) {
        // A new status line starts the headers of a new response.
        request->m_rawHeaders.clear();
        request->m_contentLength.reset();
        ParseStatusLine(line, request->m_status, request->m_statusText);
    }
    const size_t colon = line.find(':');
    if (colon != std::string_view::npos && EqualsNoCase(line.substr(0, colon), "Content-Length") &&
        !request->TakeContentLength(std::string(Trim(line.substr(colon + 1))))) {
        return 0;  // ends the transfer; CollectFinished reports the bad answer
    }
    if (request->m_rawHeaders.empty()) request->m_rawHeaders.reserve(256);
    request->m_rawHeaders += line;
    request->m_phase = Phase::Receiving;
    request->m_progressed = true;
    return line.size();
}

size_t HttpRequest::OnBody(char* buffer, size_t size, size_t count, void* self) {
    auto* request = static_cast<HttpRequest*>(self);
    size_t n = size * count;
    // The body never grows past the limit, so the difference cannot wrap around. With a limit of
    // 10 and 8 bytes held, a piece of 5 finds room for 2: those are kept and the rest is dropped.
    // A piece that fits exactly is taken as usual, and only a further one ends the transfer.
    size_t room = request->m_responseLimit - request->m_body.size();
    request->m_progressed = true;
    if (n > room) {
        request->m_body.append(buffer, room);
        request->m_truncated = true;
        return 0;  // ends the transfer; CollectFinished counts it complete
    }
    request->m_body.append(buffer, n);
    return n;
}

}  // namespace tolk
