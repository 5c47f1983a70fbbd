/*
 * Checks HttpRequest over real loopback sockets: the bytes it puts on the wire, how it hands back
 * answers, and which error each kind of failure gives. The fixture loads the curl library and runs
 * an EthernetInstrument, which answers as scripted per command and records what reached it; tests
 * that need control of the connection itself use one of three small peers, each serving from its
 * own thread. A peer listens before its thread starts, so its address can be used at once, and its
 * destructor shuts the listener down before joining. Request time limits run on the suite's clock,
 * the 20 s poll guards in real time.
 */
#include "Platform/http/HttpRequest.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <thread>

#include "Platform/io/UniqueFd.h"
#include "Platform/testsupport/LoopbackListener.h"
#include "Platform/testsupport/TolkTest.h"
#include "Platform/text/Format.h"
#include "Simulators/ethernet/EthernetInstrument.h"

namespace tolk {
namespace {

using sim::EthernetAnswer;
using sim::EthernetScript;

// An instrument whose idle time-out ends a kept connection just as the next
// request arrives on it: it answers the first request and keeps the
// connection, then closes it unread when the second request comes (the
// kernel resets it), and answers that request again on a new connection.
class ResettingInstrument {
public:
    ResettingInstrument()
        : m_listener(testing::ListenOnLoopback(4, m_port)), m_thread([this] { Serve(); }) {}
    ~ResettingInstrument() {
        // Shutting the listener down wakes a Serve that still polls or accepts for a connection;
        // accept then fails and the thread ends. Without it the join could last until the 20 s
        // guard runs out.
        shutdown(m_listener.Get(), SHUT_RDWR);
        m_thread.join();
    }
    std::string Address() const { return Format("127.0.0.1:%d", m_port); }
    int Connections() const { return m_connections; }

private:
    // Bounded so that a broken client cannot hang the test.
    static bool Readable(int fd) {
        // Any event counts, a hang-up as well as data, so the caller's accept or read must still
        // handle failure.
        pollfd one{fd, POLLIN, 0};
        return poll(&one, 1, 20000) == 1;
    }
    static bool ReadRequest(int fd) {
        std::string request;
        char buffer[1024];
        // A request is whole once the blank line is there and the announced body follows it. For
        // "Content-Length: 6" the number starts 16 characters after the name, stoul stops at the
        // line end, and the size must reach the blank line's position + 4 + 6. Without the header
        // the body counts as empty.
        auto complete = [&] {
            const size_t end = request.find("\r\n\r\n");
            if (end == std::string::npos) return false;
            const size_t length = request.find("Content-Length: ");
            const size_t body =
                length == std::string::npos ? 0 : std::stoul(request.substr(length + 16));
            return request.size() >= end + 4 + body;
        };
        while (!complete()) {
            if (!Readable(fd)) return false;
            // One read may bring only part of the head or body, so pieces are gathered until the
            // request is complete. End of stream or an error gives up on it.
            const ssize_t n = read(fd, buffer, sizeof buffer);
            if (n <= 0) return false;
            request.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }
    static void Answer(int fd, const std::string& body) {
        const std::string reply =
            Format("HTTP/1.1 200 OK\r\nContent-Length: %zu\r\n\r\n", body.size()) + body;
        (void)!write(fd, reply.data(), reply.size());
    }
    int Accept() {
        if (!Readable(m_listener.Get())) return -1;
        const int fd = accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC);
        // Only accepted connections are counted, so the test can tell a retry on a new connection
        // from one on the kept connection.
        if (fd >= 0) ++m_connections;
        return fd;
    }
    void Serve() {
        const int kept = Accept();
        if (kept < 0) return;
        if (ReadRequest(kept)) Answer(kept, "one");
        // The second request is only waited for, never read, so it is lost with the connection.
        if (Readable(kept)) {
            // Lingering on with a time of zero makes close drop the connection with a reset
            // instead of an orderly end. If the wait above ran out, this is skipped and the close
            // is an ordinary one.
            const linger reset{1, 0};
            setsockopt(kept, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
        }
        close(kept);
        const int fresh = Accept();
        if (fresh < 0) return;
        if (ReadRequest(fresh)) Answer(fresh, "two");
        close(fresh);
    }

    int m_port = 0;  // before the listener, which sets it
    UniqueFd m_listener;
    // Atomic because the serving thread counts while the test's thread reads.
    std::atomic<int> m_connections = 0;
    // Declared last, so that the listener and the counter exist before the thread that uses them
    // starts.
    std::thread m_thread;
};

// A peer on a loopback port that takes one connection, reads the request's
// head and then answers with the head given, followed by `trickle` again
// and again, once per `every` on the suite's clock, until the request gives up.
class TricklingPeer {
public:
    TricklingPeer(std::string head, std::string trickle, Clock::Duration every)
        : m_listener(testing::ListenOnLoopback(1, m_port)) {
        // Started in the body, when all fields are constructed. The lambda holds its own copies of
        // the texts and the interval, since the constructor's parameters are gone while the thread
        // still runs.
        m_thread = std::thread([=, this] { Serve(head, trickle, every); });
    }
    ~TricklingPeer() {
        {
            // The flag changes under the lock that Serve holds while it tests it, so the
            // notification cannot fall between that test and the wait and be missed.
            std::lock_guard hold(m_lock);
            m_stopping = true;
        }
        m_changed.notify_all();
        ::shutdown(m_listener.Get(), SHUT_RDWR);
        m_thread.join();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }

private:
    void Serve(const std::string& head, const std::string& trickle, Clock::Duration every) {
        UniqueFd connection(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection) return;
        std::string request;
        char chunk[512];
        // Reads up to the blank line that ends the head; a body, if there were one, would not be
        // waited for.
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(connection.Get(), chunk, sizeof chunk, 0);
            if (n <= 0) return;
            request.append(chunk, static_cast<size_t>(n));
        }
        ::send(connection.Get(), head.data(), head.size(), MSG_NOSIGNAL);
        std::unique_lock lock(m_lock);
        for (;;) {
            // True means that the peer is being destroyed; false means that the interval has
            // passed and the next piece is due. The lock is given up during the wait, which lets
            // the destructor set the flag.
            if (GetClock().WaitFor(lock, m_changed, every, [this] { return m_stopping; })) return;
            // Once the request has closed its end, sending fails and the loop ends. MSG_NOSIGNAL
            // makes that an error return; otherwise SIGPIPE would end the whole test program.
            if (::send(connection.Get(), trickle.data(), trickle.size(), MSG_NOSIGNAL) < 0) return;
        }
    }

    int m_port = 0;  // set as the listener is made
    UniqueFd m_listener;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_stopping = false;
    std::thread m_thread;
};

// A peer on a loopback port that takes one connection, reads once what has
// arrived on it and answers 200 with no body.
class OneReadPeer {
public:
    OneReadPeer() : m_listener(testing::ListenOnLoopback(1, m_port)) {
        m_thread = std::thread([this] { Serve(); });
    }
    ~OneReadPeer() {
        ::shutdown(m_listener.Get(), SHUT_RDWR);
        // FirstRead may have joined the thread already, and joining twice is an error.
        if (m_thread.joinable()) m_thread.join();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // What the one read found, once the peer has answered (it ends then).
    const std::string& FirstRead() {
        // Joining first makes the text complete and lets it be read without a lock, as the thread
        // that wrote it has ended. Later calls find nothing to join and return the same text.
        if (m_thread.joinable()) m_thread.join();
        return m_firstRead;
    }

private:
    void Serve() {
        UniqueFd connection(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        pollfd readable{connection.Get(), POLLIN, 0};
        // A failed accept leaves nothing to poll, so it is tested first. The wait for data is
        // bounded to 20 s of real time.
        if (!connection || ::poll(&readable, 1, 20000) != 1) return;
        char chunk[65536];
        // Deliberately no loop: bytes that come after this one read are not seen, which is how a
        // request sent in several writes shows up as incomplete.
        const ssize_t n = ::recv(connection.Get(), chunk, sizeof chunk, 0);
        if (n > 0) m_firstRead.assign(chunk, static_cast<size_t>(n));
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
        ::send(connection.Get(), answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    int m_port = 0;  // set as the listener is made
    UniqueFd m_listener;
    std::string m_firstRead;
    std::thread m_thread;
};

class HttpRequestTest : public testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        // A fatal failure here keeps the test body from running without a usable library.
        ASSERT_EQ(m_curl.Load(), CurlLibrary::LoadResult::Loaded) << m_curl.LoadError();
    }

    std::unique_ptr<HttpRequest> Open(const std::string& verb, const std::string& path) {
        // The 80 is the port for an address that names none; an address with a port of its own
        // overrides it.
        return std::make_unique<HttpRequest>(m_curl, m_instrument.Address(), 80, verb, path);
    }
    // Builds the upload of one command without sending it. The command's number travels as the
    // file name in Content-Disposition, so command 21 gives filename="21".
    std::unique_ptr<HttpRequest> Upload(unsigned command, const std::string& packet) {
        auto request = Open("PUT", "/Upload");
        request->AddHeaders(Format("Content-Disposition: attachment; filename=\"%u\"\r\n", command),
                            false);
        request->SetBody(packet.data(), packet.size());
        return request;
    }
    // Sends and then receives; the receive is not tried when the send failed, so the request's
    // error is that of the step that failed.
    static bool Exchange(HttpRequest& request) {
        return request.Send() && request.ReceiveResponse();
    }

    CurlLibrary m_curl;
    sim::EthernetInstrument m_instrument;
};

TEST_F(HttpRequestTest, UploadPutsExactlyTheBodyAndHeadersGiven) {
    // The length is given because the packet contains zero bytes: built from the literal alone,
    // the string would end before the first of them and hold one byte.
    const std::string packet("\x15\x00\x06\x00\x1B\x00", 6);
    auto request = Upload(21, packet);
    request->SetUserAgent("Ixtal");
    request->SetReferrer("http://" + m_instrument.Address() + "/");
    request->SetNoCache(true);
    // Asks to add only what is new, yet the User-Agent line is still taken: the agent set above
    // does not count as a header already added.
    ASSERT_TRUE(request->AddHeaders(
        "Content-Type: application/x-DoCommand\r\nUser-Agent: DuVivozav_Uzozav\r\n", true));
    ASSERT_TRUE(Exchange(*request)) << request->ErrorText();
    EXPECT_EQ(request->Status(), 200);
    EXPECT_EQ(request->StatusText(), "OK");

    auto sent = m_instrument.Requests();
    ASSERT_EQ(sent.size(), 1u);
    const auto& put = sent[0];
    EXPECT_EQ(put.method, "PUT");
    EXPECT_EQ(put.path, "/Upload");
    EXPECT_EQ(put.body, packet);
    EXPECT_EQ(put.Header("Content-Disposition"), "attachment; filename=\"21\"");
    EXPECT_EQ(put.Header("Content-Type"), "application/x-DoCommand");
    EXPECT_EQ(put.Header("Content-Length"), "6");
    // The added header replaces the default agent: one User-Agent on the wire.
    EXPECT_EQ(put.HeaderCount("User-Agent"), 1u);
    EXPECT_EQ(put.Header("User-Agent"), "DuVivozav_Uzozav");
    EXPECT_EQ(put.Header("Referer"), "http://" + m_instrument.Address() + "/");
    EXPECT_EQ(put.Header("Accept"), "*/*");
    EXPECT_EQ(put.Header("Cache-Control"), "no-cache");
    // The curl library can add an "Expect: 100-continue" to an upload by itself; none may reach
    // the instrument.
    EXPECT_EQ(put.HeaderCount("Expect"), 0u);
}

TEST_F(HttpRequestTest, ReplyBodyIsReadInPiecesWithItsHeaders) {
    // The first answer is for the upload of command 7, the list holds the answers to the GETs that
    // follow it, in order. The upload must therefore come before the GET.
    m_instrument.Script(
        7, EthernetScript{EthernetAnswer::Reply(200), {EthernetAnswer::Reply(200, "ABCDEFGH")}});
    ASSERT_TRUE(Exchange(*Upload(7, sim::EmptyPacket(7))));
    auto reply = Open("GET", "/Respond");
    reply->SetUserAgent("Ixtal");
    ASSERT_TRUE(Exchange(*reply)) << reply->ErrorText();

    EXPECT_EQ(reply->ResponseHeader("content-length"), "8");
    EXPECT_FALSE(reply->ResponseHeader("X-Missing").has_value());
    EXPECT_NE(reply->RawHeaders().find("HTTP/1.1 200 OK\r\n"), std::string::npos);
    char piece[5] = {};
    // Eight bytes are read through a buffer of five: 5, then the 3 left, then 0, which marks the
    // end. The pieces are not zero-terminated, so the text is built with its length.
    EXPECT_EQ(reply->ReadBody(piece, 5), 5u);
    EXPECT_EQ(std::string(piece, 5), "ABCDE");
    EXPECT_EQ(reply->BodyBytesLeft(), 3u);
    EXPECT_EQ(reply->ReadBody(piece, 5), 3u);
    EXPECT_EQ(reply->ReadBody(piece, 5), 0u);
    EXPECT_EQ(m_instrument.Requests().back().Header("User-Agent"), "Ixtal");
}

TEST_F(HttpRequestTest, AnyStatusAndBodyComeBackAsAnswered) {
    struct Case {
        unsigned command;
        int status;
        std::string body;
    } cases[] = {{1, 404, ""}, {2, 500, "trouble"}, {3, 200, ""}, {4, 201, std::string(3, '\0')}};
    for (const auto& c : cases) {
        m_instrument.Script(c.command, EthernetScript{EthernetAnswer::Reply(c.status, c.body), {}});
        auto request = Upload(c.command, sim::EmptyPacket(c.command));
        // An error status is still a completed exchange: 404 and 500 make neither Send nor
        // ReceiveResponse fail. The body of three zero bytes shows that the length does not depend
        // on a terminator.
        ASSERT_TRUE(Exchange(*request)) << c.status << request->ErrorText();
        EXPECT_EQ(request->Status(), c.status);
        EXPECT_EQ(request->Body(), c.body);
    }
}

TEST_F(HttpRequestTest, HeaderLinesAreCheckedAndAddedOnlyWhenNewIfAsked) {
    struct Case {
        std::string lines;
        bool onlyIfNew;
        bool accepted;
    } cases[] = {
        {"X-One: 1\r\n", false, true},
        {"X-One: 2", true, true},  // accepted, but skipped: X-One is there
        {"X-Two: a\r\nX-Two: b\r\n", false, true},
        {"NoColon\r\n", false, false},
        {"Bad Name: x", false, false},
        {"X-Bad: a\nInjected: b", false, false},
        {"X-Bad: a\rb", false, false},
        {"X-Three: ok\r\nbroken\r\n", false, false},  // nothing of it is added
        {std::string("X-B\0ad: a", 9), false, false},
    };
    auto request = Upload(9, sim::EmptyPacket(9));
    // All rows go to one request, so their order matters: the second is skipped only because the
    // first has added X-One. The last line of a block may lack its line end, but a lone CR or LF
    // inside a line is refused, as it could start another header.
    for (const auto& c : cases) EXPECT_EQ(request->AddHeaders(c.lines, c.onlyIfNew), c.accepted);
    ASSERT_TRUE(Exchange(*request));
    const auto put = m_instrument.Requests().at(0);
    EXPECT_EQ(put.HeaderCount("X-One"), 1u);
    EXPECT_EQ(put.Header("X-One"), "1");
    EXPECT_EQ(put.HeaderCount("X-Two"), 2u);
    // A refused block leaves nothing behind, not even its good lines: X-Three was well formed but
    // came with a broken line.
    EXPECT_EQ(put.HeaderCount("X-Three") + put.HeaderCount("X-Bad") + put.HeaderCount("Injected"),
              0u);
}

TEST_F(HttpRequestTest, HostTakesAnOptionalPortAndNothingElse) {
    struct Case {
        const char* address;
        bool valid;
        const char* name;
        int port;
    } cases[] = {
        {"10.1.2.3", true, "10.1.2.3", 80},
        {"10.1.2.3:8080", true, "10.1.2.3", 8080},
        {"instrument-7", true, "instrument-7", 80},
        {"10.1.2.3:0", false, "", 0},
        {"10.1.2.3:65536", false, "", 0},
        {"10.1.2.3:", false, "", 0},
        {":80", false, "", 0},
        {"", false, "", 0},
        {"10.1.2.3/evil", false, "", 0},
        {"user@10.1.2.3", false, "", 0},
        {"10.1.2.3:80:81", false, "", 0},
        {"10.1.2.3 ", false, "", 0},
    };
    for (const auto& c : cases) {
        // Ports run from 1 to 65535, so 0 and 65536 both fail, as does a colon with no number. The
        // default 80 applies only where there is no colon at all.
        auto host = ParseHttpHost(c.address, 80);
        ASSERT_EQ(host.has_value(), c.valid) << c.address;
        // For refused addresses there is nothing to compare; the name and port in those rows are
        // placeholders.
        if (host) {
            EXPECT_EQ(host->name, c.name);
            EXPECT_EQ(host->port, c.port);
        }
    }
}

TEST_F(HttpRequestTest, MalformedRequestFailsBeforeAnyTraffic) {
    // Each has one malformed part: a path in the host, a space in the verb, no leading slash, a
    // space in the path, a line break in the path. Construction accepts them all; the error comes
    // from Send.
    std::unique_ptr<HttpRequest> requests[] = {
        std::make_unique<HttpRequest>(m_curl, "10.1.2.3/x", 80, "GET", "/Respond"),
        Open("GE T", "/Respond"),
        Open("GET", "Respond"),
        Open("GET", "/Res pond"),
        Open("GET", "/Respond\r\nX: y"),
    };
    for (auto& request : requests) {
        EXPECT_FALSE(request->Send());
        EXPECT_EQ(request->Error(), HttpError::BadRequest);
    }
    auto referrer = Open("GET", "/Respond");
    referrer->SetReferrer("http://x/\r\nInjected: 1");
    EXPECT_FALSE(referrer->Send());
    EXPECT_EQ(referrer->Error(), HttpError::BadRequest);
    EXPECT_TRUE(m_instrument.Requests().empty());
}

TEST_F(HttpRequestTest, FailuresAreToldApart) {
    // The instrument must still be running for this step and is stopped only before the last one,
    // where the connection has to be refused.
    m_instrument.Script(3, EthernetScript{EthernetAnswer::Dropped(), {}});
    auto dropped = Upload(3, sim::EmptyPacket(3));
    EXPECT_FALSE(Exchange(*dropped));
    EXPECT_EQ(dropped->Error(), HttpError::PeerClosed) << dropped->ErrorText();

    CurlLibrary unloaded;
    HttpRequest unusable(unloaded, m_instrument.Address(), 80, "GET", "/Respond");
    EXPECT_FALSE(unusable.Send());
    EXPECT_EQ(unusable.Error(), HttpError::NotUsable);

    // Receiving before anything was sent is a misuse by the caller and is reported as a bad
    // request, not as a network failure.
    auto notSent = Open("GET", "/Respond");
    EXPECT_FALSE(notSent->ReceiveResponse());
    EXPECT_EQ(notSent->Error(), HttpError::BadRequest);

    m_instrument.Stop();
    auto refused = Open("GET", "/Respond");
    EXPECT_FALSE(Exchange(*refused));
    EXPECT_EQ(refused->Error(), HttpError::ConnectFailed) << refused->ErrorText();
}

TEST_F(HttpRequestTest, StalledAnswerTimesOutOnTheSuitesClock) {
    m_instrument.Script(4, EthernetScript{EthernetAnswer::Stalled(), {}});
    auto request = Upload(4, sim::EmptyPacket(4));
    request->SetTimeouts({0, 2000, 2000, 2000});
    // The exchange blocks until its time limit, so it runs on another thread while this one moves
    // the clock.
    auto outcome = std::async(std::launch::async, [&] { return Exchange(*request); });
    ASSERT_TRUE(m_instrument.WaitForRequests(1));
    // No virtual time has passed: the request must still be waiting.
    EXPECT_EQ(outcome.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    // The instrument may hold the request before the request has noted that
    // it went out (and started its receive limit): time moves from deadline
    // to deadline, not by one step that could come before that note.
    const auto start = Clock().Now();
    AdvanceUntil(
        [&] { return outcome.wait_for(std::chrono::seconds(0)) == std::future_status::ready; });
    // The receive limit is 2000 ms. If it starts only after the clock has already moved to an
    // earlier deadline at 2000, it ends at 4000, hence the range.
    EXPECT_GE(Clock().Now() - start, std::chrono::milliseconds(2000));
    EXPECT_LE(Clock().Now() - start, std::chrono::milliseconds(4000));
    EXPECT_FALSE(outcome.get());
    EXPECT_EQ(request->Error(), HttpError::TimedOut);
    EXPECT_EQ(request->ErrorText(), "receive time-out");
    m_instrument.ReleaseStalls();
}

TEST_F(HttpRequestTest, ATricklingAnswerEndsAtTheWholeRequestsDeadline) {
    // Each piece comes within the receive limit; the limits add up to 6 s.
    struct Case {
        const char* what;
        const char* head;
        const char* trickle;
    } cases[] = {
        {"header lines", "HTTP/1.1 200 OK\r\n", "X-Slow: 1\r\n"},
        {"body bytes", "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\n", "A"},
    };
    // Pieces come every 1.5 s, so the 2 s receive limit starts anew each time and never runs out.
    // Neither answer can finish in time: the headers have no end, and 100 body bytes at one per
    // piece would take 150 s.
    for (const auto& c : cases) {
        TricklingPeer peer(c.head, c.trickle, std::chrono::milliseconds(1500));
        HttpRequest request(m_curl, peer.Address(), 80, "GET", "/Respond");
        request.SetTimeouts({0, 2000, 2000, 2000});
        const auto start = Clock().Now();
        EXPECT_FALSE(WhileTimeMoves([&] { return Exchange(request); })) << c.what;
        EXPECT_EQ(request.Error(), HttpError::TimedOut) << c.what;
        // The text tells the limit on the whole request from the limit on one wait, which reads
        // "receive time-out"; the error code is the same for both.
        EXPECT_EQ(request.ErrorText(), "request time-out") << c.what;
        // Time moves on in steps of the peer: the request ends at the first
        // look after its deadline, not a minute later.
        EXPECT_GE(Clock().Now() - start, std::chrono::milliseconds(6000)) << c.what;
        EXPECT_LT(Clock().Now() - start, std::chrono::seconds(60)) << c.what;
    }
}

TEST_F(HttpRequestTest, AContradictoryOrOverlongContentLengthIsABadAnswer) {
    struct Case {
        const char* lengths;
        bool accepted;
    } cases[] = {
        {"Content-Length: 4\r\ncontent-length: 4\r\n", true},
        {"Content-Length: 4\r\nContent-Length: 5\r\n", false},
        {"Content-Length: 99999999999999999999999\r\n", false},
        {"Content-Length: 4x\r\n", false},
    };
    for (const auto& c : cases) {
        const std::string head =
            std::string("HTTP/1.1 200 OK\r\n") + c.lengths + "Connection: close\r\n\r\nABCD";
        // The next piece is due in an hour on the suite's clock, which this test does not advance,
        // so the peer stays silent with the connection open. The accepted answer must end by its
        // length of 4, not by a close.
        TricklingPeer peer(head, "E", std::chrono::hours(1));
        HttpRequest request(m_curl, peer.Address(), 80, "GET", "/Respond");
        request.SetTimeouts({0, 2000, 2000, 2000});
        // Two equal lengths agree even with the names in different case. Lengths 4 and 5
        // contradict each other, the long one does not fit in 64 bits, and "4x" is not a number.
        EXPECT_EQ(Exchange(request), c.accepted) << c.lengths << request.ErrorText();
        if (c.accepted) {
            EXPECT_EQ(request.Body(), "ABCD");
        } else {
            EXPECT_EQ(request.Error(), HttpError::BadAnswer) << c.lengths << request.ErrorText();
        }
    }
}

TEST_F(HttpRequestTest, CancelFromAnotherThreadEndsThisAndEveryLaterSend) {
    m_instrument.Script(5, EthernetScript{EthernetAnswer::Stalled(), {}});
    auto request = Upload(5, sim::EmptyPacket(5));  // no time limit at all
    auto outcome = std::async(std::launch::async, [&] { return Exchange(*request); });
    // Cancelling only once the instrument has the request makes sure that it strikes an exchange
    // under way, not one still to be sent.
    ASSERT_TRUE(m_instrument.WaitForRequests(1));
    request->Cancel();
    EXPECT_FALSE(outcome.get());
    EXPECT_EQ(request->Error(), HttpError::Cancelled);
    // Cancelling is permanent for the object: a new Send fails at once, and the count below stays
    // at one request.
    EXPECT_FALSE(request->Send());
    EXPECT_EQ(request->Error(), HttpError::Cancelled);
    m_instrument.ReleaseStalls();
    EXPECT_EQ(m_instrument.Requests().size(), 1u);
}

TEST_F(HttpRequestTest, LongBodyIsCutAtTheLimitAndCountsComplete) {
    m_instrument.Script(6, EthernetScript{EthernetAnswer::Reply(200, "0123456789"), {}});
    auto request = Upload(6, sim::EmptyPacket(6));
    // Of the ten bytes answered only the first 4 are kept. Reaching the limit is not an error, so
    // callers must ask Truncated to know that the body is partial.
    request->SetResponseLimit(4);
    ASSERT_TRUE(Exchange(*request)) << request->ErrorText();
    EXPECT_EQ(request->Body(), "0123");
    EXPECT_TRUE(request->Truncated());
}

TEST_F(HttpRequestTest, SendingAgainRepeatsTheRequestWithAFreshResponse) {
    m_instrument.Script(8, EthernetScript{EthernetAnswer::Reply(200),
                                          {EthernetAnswer::Reply(404, "not yet"),
                                           EthernetAnswer::Reply(200, sim::EmptyPacket(8))}});
    ASSERT_TRUE(Exchange(*Upload(8, sim::EmptyPacket(8))));
    auto reply = Open("GET", "/Respond");
    ASSERT_TRUE(Exchange(*reply));
    EXPECT_EQ(reply->Status(), 404);
    EXPECT_EQ(reply->Body(), "not yet");
    // The same object is sent again; nothing of the 404 and its body may remain in the second
    // response.
    ASSERT_TRUE(Exchange(*reply));
    EXPECT_EQ(reply->Status(), 200);
    EXPECT_EQ(reply->Body(), sim::EmptyPacket(8));
    // One upload and two GETs.
    EXPECT_EQ(m_instrument.Requests().size(), 3u);
}

TEST_F(HttpRequestTest, AKeptConnectionResetUnderTheRequestIsTriedOnceOnANewOne) {
    for (const char* verb : {"GET", "PUT"}) {
        SCOPED_TRACE(verb);
        // A new one for each verb, because it serves two connections and then ends.
        ResettingInstrument instrument;
        HttpRequest request(m_curl, instrument.Address(), 80, verb, "/Upload");
        const std::string packet = sim::EmptyPacket(21);
        if (std::string(verb) == "PUT") request.SetBody(packet.data(), packet.size());
        ASSERT_TRUE(Exchange(request)) << request.ErrorText();
        EXPECT_EQ(request.Body(), "one");
        // This send meets the reset on the kept connection, yet the caller sees only success: the
        // request, with the PUT's body, is repeated on a new connection. The count of 2 is the
        // kept connection and the one retry.
        ASSERT_TRUE(Exchange(request)) << request.ErrorText();
        EXPECT_EQ(request.Body(), "two");
        EXPECT_EQ(instrument.Connections(), 2);
    }
}

// A small body goes out in the same write as the headers, and a body sent
// with no "Content-Type" of the caller's goes without one.
TEST_F(HttpRequestTest, AnUploadGoesOutWholeInOneWriteWithOnlyTheHeadersGiven) {
    const std::string packet("\x15\x00\x06\x00\x1B\x00", 6);
    for (const char* verb : {"PUT", "POST"}) {
        SCOPED_TRACE(verb);
        OneReadPeer peer;
        HttpRequest request(m_curl, peer.Address(), 80, verb, "/Upload");
        request.SetBody(packet.data(), packet.size());
        ASSERT_TRUE(Exchange(request)) << request.ErrorText();
        // Waits for the peer to end, so the text is complete here; it belongs to the peer and
        // lives as long as it does.
        const std::string& sent = peer.FirstRead();
        // Searching backwards from position 0 can match only at the start, so this tests that the
        // request begins with the line.
        EXPECT_EQ(sent.rfind(std::string(verb) + " /Upload HTTP/1.1\r\n", 0), 0u) << sent;
        EXPECT_NE(sent.find("\r\nContent-Length: 6\r\n"), std::string::npos) << sent;
        EXPECT_EQ(sent.find("Content-Type"), std::string::npos) << sent;
        // From the start of the blank line to the end there are 4 bytes of line ends and 6 of
        // body, 10 in all. Fewer would mean that the body came in a later write.
        EXPECT_EQ(sent.size() - sent.find("\r\n\r\n"), 4 + packet.size()) << sent;
        EXPECT_EQ(sent.substr(sent.size() - packet.size()), packet);
    }
}

}  // namespace
}  // namespace tolk
