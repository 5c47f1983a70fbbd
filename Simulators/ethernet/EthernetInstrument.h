// A fake Ethernet instrument: an HTTP server on 127.0.0.1 at a free port that
// speaks the instruments' protocol. A request packet is uploaded with
// PUT "/Upload" (its command number as the attachment's file name) and its
// reply packet is fetched with GET "/Respond". Tests script the answers per
// command (status, body, stall, drop), or an instrument model handles a
// command by computing the answer from the uploaded packet; every request
// can be read back as it arrived, headers included. With a trace, every
// uploaded packet and every reply packet is written to it (TransferTrace.h)
// under the instrument's address and the URL path. Connections are kept open between requests
// while the client wants and they are not idle for a second (replies go out
// without delay, TCP_NODELAY).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Simulators/trace/TransferTrace.h"

namespace tolk::sim {

// The packet with the command word or reply code `code` around `payload`:
// the code, the length word (payload + 6), the payload and the checksum (the
// sum of the bytes before it, modulo 65536), little-endian.
std::string FramedPacket(uint16_t code, const std::string& payload);
// The 6-byte packet with the given reply code and no payload.
std::string EmptyPacket(uint16_t code);

// How the instrument answers one HTTP request.
struct EthernetAnswer {
    enum class Kind {
        Respond,  // the status and body below
        Stall,    // no answer until ReleaseStalls or Stop; the connection then drops
        Drop,     // the status line and headers, then the connection closes
        Chunked,  // 200 with the body in chunks, without a Content-Length
        Trickle,  // 200, then a byte of body now and then, never the end,
                  // until ReleaseStalls or Stop; the connection then drops
    };
    Kind kind = Kind::Respond;
    int status = 200;
    std::string body;

    static EthernetAnswer Reply(int status, std::string body = {}) {
        return {Kind::Respond, status, std::move(body)};
    }
    static EthernetAnswer Stalled() { return {Kind::Stall, 0, {}}; }
    static EthernetAnswer Dropped() { return {Kind::Drop, 200, {}}; }
    static EthernetAnswer Trickled() { return {Kind::Trickle, 200, {}}; }
    static EthernetAnswer Chunked(std::string body) {
        return {Kind::Chunked, 200, std::move(body)};
    }
};

// The answers to the upload of one command and to the reply fetches after it.
struct EthernetScript {
    EthernetAnswer upload = EthernetAnswer::Reply(200);
    // Answers to the GETs that follow the upload, in order; the last repeats.
    std::vector<EthernetAnswer> replies{EthernetAnswer::Reply(200, EmptyPacket(0))};
};

struct RecordedRequest {
    std::string method;
    std::string path;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    int clientPort = 0;  // the client's end of the connection that carried it

    size_t HeaderCount(const std::string& name) const;
    // The first value of the header, or empty.
    std::string Header(const std::string& name) const;
};

class EthernetInstrument {
public:
    // Computes the answer to the reply fetches after the upload of one
    // command from the uploaded packet (the upload's body). Called on the
    // server's thread, without the instrument's lock.
    using Handler = std::function<EthernetAnswer(const std::string& packet)>;

    // Listens at once (at `port`, 0: a free one); throws std::runtime_error
    // when the port cannot be bound.
    explicit EthernetInstrument(int port = 0);
    // Releases stalled requests and stops.
    ~EthernetInstrument();
    EthernetInstrument(const EthernetInstrument&) = delete;
    EthernetInstrument& operator=(const EthernetInstrument&) = delete;

    // "127.0.0.1:<port>", the instrument's address.
    std::string Address() const;
    int Port() const { return m_port; }

    // Answers for `command`; commands without a script or handler get
    // EthernetScript{}.
    void Script(unsigned command, EthernetScript script);
    // Handles `command`, and every command without a script or handler of
    // its own when `command` is kAnyCommand. A script given later for the
    // same command takes its place.
    static constexpr unsigned kAnyCommand = ~0u;
    void Handle(unsigned command, Handler handler);
    // Writes every uploaded and every answered packet from now on to
    // `trace` (null: none).
    void SetTrace(std::shared_ptr<TransferTrace> trace);
    // Every request so far, in the order they arrived.
    std::vector<RecordedRequest> Requests() const;
    // Waits until at least `count` requests have arrived; false when they do
    // not come within a generous guard time (a failing test, not a delay).
    bool WaitForRequests(size_t count) const;
    // Lets every stalled request go.
    void ReleaseStalls();
    // Stops listening; later connections are refused.
    void Stop();
    // Stops, closing every connection, and listens again at the same port.
    void Restart();

private:
    struct Server;
    struct Exchange {
        std::optional<unsigned> command;  // of the last upload
        size_t repliesGiven = 0;
        std::optional<EthernetAnswer> handled;  // a handler's answer to it
    };

    // Serves at `port` (0: a free one).
    void Listen(int port);
    // The handler of `command`, when it has no script of its own.
    Handler HandlerFor(unsigned command) const;
    EthernetAnswer AnswerUpload(const RecordedRequest& request);
    EthernetAnswer AnswerReply();
    void Record(const RecordedRequest& request);
    void Trace(const std::string& path, TransferTrace::Direction direction,
               const std::string& bytes);
    void WaitForRelease();
    // Waits up to `patience` for ReleaseStalls or Stop: whether one came.
    bool ReleasedWithin(std::chrono::milliseconds patience);

    std::unique_ptr<Server> m_server;
    int m_port = 0;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::map<unsigned, EthernetScript> m_scripts;
    std::map<unsigned, Handler> m_handlers;
    std::vector<RecordedRequest> m_requests;
    Exchange m_exchange;
    std::shared_ptr<TransferTrace> m_trace;
    uint64_t m_releases = 0;
    bool m_stopping = false;
};

}  // namespace tolk::sim
