#include "Simulators/ethernet/EthernetInstrument.h"

#include "Simulators/ethernet/PeerConnections.h"

#include <httplib.h>

#include <chrono>
#include <stdexcept>
#include <thread>

namespace tolk::sim {

namespace {

// How long WaitForRequests waits at most: only a broken test ever waits it out.
constexpr auto kGuardTime = std::chrono::seconds(20);
// Requests one connection may carry before the instrument closes it.
constexpr size_t kRequestsPerConnection = 100000;
// How long a peer may take to hand over a whole request, on the suite's
// clock, idle time before it included.
constexpr auto kPeerPatience = std::chrono::seconds(5);
// How long a trickled answer waits between its bytes.
constexpr auto kTricklePause = std::chrono::milliseconds(200);

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

RecordedRequest ToRecord(const httplib::Request& request) {
    RecordedRequest record{request.method, request.path, {}, request.body, request.remote_port};
    for (const auto& [name, value] : request.headers) record.headers.emplace_back(name, value);
    return record;
}

// The command number of an upload: the digits of `filename="N"` in its
// Content-Disposition header.
std::optional<unsigned> UploadedCommand(const RecordedRequest& request) {
    std::string disposition = request.Header("Content-Disposition");
    const std::string key = "filename=\"";
    size_t begin = disposition.find(key);
    if (begin == std::string::npos) return std::nullopt;
    begin += key.size();
    size_t end = disposition.find('"', begin);
    std::string digits = disposition.substr(begin, end == std::string::npos ? end : end - begin);
    if (end == std::string::npos || digits.empty() || digits.size() > 9 ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    return static_cast<unsigned>(std::stoul(digits));
}

}  // namespace

std::string FramedPacket(uint16_t code, const std::string& payload) {
    const auto length = static_cast<uint16_t>(payload.size() + 6);
    std::string packet = {static_cast<char>(code & 0xFF), static_cast<char>(code >> 8),
                          static_cast<char>(length & 0xFF), static_cast<char>(length >> 8)};
    packet += payload;
    uint16_t sum = 0;
    for (char byte : packet) sum = static_cast<uint16_t>(sum + static_cast<uint8_t>(byte));
    packet += static_cast<char>(sum & 0xFF);
    packet += static_cast<char>(sum >> 8);
    return packet;
}

std::string EmptyPacket(uint16_t code) {
    return FramedPacket(code, {});
}

size_t RecordedRequest::HeaderCount(const std::string& name) const {
    size_t count = 0;
    for (const auto& header : headers) count += SameName(header.first, name) ? 1 : 0;
    return count;
}

std::string RecordedRequest::Header(const std::string& name) const {
    for (const auto& header : headers) {
        if (SameName(header.first, name)) return header.second;
    }
    return {};
}

// Each connection is served on its own thread; one whose peer does not hand
// over a whole request in time is shut down.
struct EthernetInstrument::Server {
    PeerServer http{kPeerPatience};
    std::thread listener;
};

EthernetInstrument::EthernetInstrument(int port) {
    Listen(port);
}

void EthernetInstrument::Listen(int port) {
    m_server = std::make_unique<Server>();
    httplib::Server& http = m_server->http;
    auto answer = [this](EthernetAnswer given, httplib::Response& response) {
        PeerConnections::RequestRead();
        if (given.kind == EthernetAnswer::Kind::Stall) WaitForRelease();
        if (given.kind == EthernetAnswer::Kind::Respond) {
            response.status = given.status;
            response.set_content(given.body, "application/octet-stream");
            return;
        }
        if (given.kind == EthernetAnswer::Kind::Chunked) {
            response.status = given.status;
            response.set_chunked_content_provider(
                "application/octet-stream", [body = given.body](size_t, httplib::DataSink& sink) {
                    if (!body.empty()) sink.write(body.data(), body.size());
                    sink.done();
                    return true;
                });
            return;
        }
        if (given.kind == EthernetAnswer::Kind::Trickle) {
            response.status = 200;
            response.set_chunked_content_provider("application/octet-stream",
                                                  [this](size_t, httplib::DataSink& sink) {
                                                      if (ReleasedWithin(kTricklePause))
                                                          return false;
                                                      return sink.write("\0", 1);
                                                  });
            return;
        }
        // Headers go out, then the body provider gives up and the server
        // closes the connection.
        response.status = 200;
        response.set_content_provider(1, "application/octet-stream",
                                      [](size_t, size_t, httplib::DataSink&) { return false; });
    };
    http.Put("/Upload", [this, answer](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest record = ToRecord(req);
        Record(record);
        Trace(req.path, TransferTrace::Direction::ToInstrument, req.body);
        answer(AnswerUpload(record), res);
    });
    http.Get("/Respond", [this, answer](const httplib::Request& req, httplib::Response& res) {
        Record(ToRecord(req));
        EthernetAnswer given = AnswerReply();
        if (given.kind == EthernetAnswer::Kind::Respond ||
            given.kind == EthernetAnswer::Kind::Chunked) {
            Trace(req.path, TransferTrace::Direction::FromInstrument, given.body);
        }
        answer(std::move(given), res);
    });
    // Everything else is recorded too, so that a test sees a stray request.
    auto other = [this](const httplib::Request& req, httplib::Response& res) {
        PeerConnections::RequestRead();
        Record(ToRecord(req));
        res.status = 404;
    };
    http.Get(".*", other);
    http.Put(".*", other);
    http.Post(".*", other);
    http.Delete(".*", other);
    http.Patch(".*", other);

    // As an instrument does: replies go out at once, and a client may keep
    // its connection for many exchanges, idle for as long as the patience
    // between two of them (a client polling every few seconds keeps its
    // connection). Stop closes the idle ones at once.
    http.set_tcp_nodelay(true);
    http.set_keep_alive_max_count(kRequestsPerConnection);
    http.set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(kPeerPatience).count());
    http.set_logger(
        [](const httplib::Request&, const httplib::Response&) { PeerConnections::AnswerSent(); });
    // The port is this simulator's alone (no SO_REUSEPORT, which would let a
    // second one listen beside it); SO_REUSEADDR lets a restarted one take
    // its port back while connections of the last one linger in TIME-WAIT.
    http.set_socket_options([](socket_t socket) {
        const int yes = 1;
        ::setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    if (port == 0) {
        m_port = http.bind_to_any_port("127.0.0.1");
    } else if (http.bind_to_port("127.0.0.1", port)) {
        m_port = port;
    } else {
        m_port = 0;
    }
    if (m_port <= 0 && port != 0)
        throw std::runtime_error("port " + std::to_string(port) +
                                 " not bound: another program holds it");
    if (m_port <= 0) throw std::runtime_error("no port bound: none is free");
    m_server->listener = std::thread([this] { m_server->http.listen_after_bind(); });
    // Stop only takes effect once the server runs.
    while (!http.is_running()) std::this_thread::yield();
}

EthernetInstrument::~EthernetInstrument() {
    Stop();
}

std::string EthernetInstrument::Address() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

void EthernetInstrument::Script(unsigned command, EthernetScript script) {
    std::lock_guard guard(m_lock);
    m_handlers.erase(command);
    m_scripts[command] = std::move(script);
}

void EthernetInstrument::Handle(unsigned command, Handler handler) {
    std::lock_guard guard(m_lock);
    m_scripts.erase(command);
    m_handlers[command] = std::move(handler);
}

EthernetInstrument::Handler EthernetInstrument::HandlerFor(unsigned command) const {
    if (m_scripts.count(command) != 0) return {};
    auto found = m_handlers.find(command);
    if (found == m_handlers.end()) found = m_handlers.find(kAnyCommand);
    return found == m_handlers.end() ? Handler{} : found->second;
}

void EthernetInstrument::SetTrace(std::shared_ptr<TransferTrace> trace) {
    std::lock_guard guard(m_lock);
    m_trace = std::move(trace);
}

void EthernetInstrument::Trace(const std::string& path, TransferTrace::Direction direction,
                               const std::string& bytes) {
    std::shared_ptr<TransferTrace> trace;
    {
        std::lock_guard guard(m_lock);
        trace = m_trace;
    }
    if (trace) trace->Record(Address() + path, direction, bytes);
}

std::vector<RecordedRequest> EthernetInstrument::Requests() const {
    std::lock_guard guard(m_lock);
    return m_requests;
}

bool EthernetInstrument::WaitForRequests(size_t count) const {
    std::unique_lock lock(m_lock);
    return m_changed.wait_for(lock, kGuardTime, [&] { return m_requests.size() >= count; });
}

void EthernetInstrument::ReleaseStalls() {
    {
        std::lock_guard guard(m_lock);
        ++m_releases;
    }
    m_changed.notify_all();
}

void EthernetInstrument::Restart() {
    Stop();
    {
        std::lock_guard guard(m_lock);
        m_stopping = false;
    }
    Listen(m_port);
}

void EthernetInstrument::Stop() {
    {
        std::lock_guard guard(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
    m_server->http.stop();
    if (m_server->listener.joinable()) m_server->listener.join();
}

EthernetAnswer EthernetInstrument::AnswerUpload(const RecordedRequest& request) {
    std::optional<unsigned> command = UploadedCommand(request);
    if (!command) return EthernetAnswer::Reply(400);
    Handler handler;
    {
        std::lock_guard guard(m_lock);
        handler = HandlerFor(*command);
    }
    std::optional<EthernetAnswer> handled;
    if (handler) handled = handler(request.body);
    std::lock_guard guard(m_lock);
    m_exchange = Exchange{command, 0, std::move(handled)};
    return m_exchange.handled ? EthernetAnswer::Reply(200) : m_scripts[*command].upload;
}

EthernetAnswer EthernetInstrument::AnswerReply() {
    std::lock_guard guard(m_lock);
    if (!m_exchange.command) return EthernetAnswer::Reply(404);
    if (m_exchange.handled) return *m_exchange.handled;
    const auto& replies = m_scripts[*m_exchange.command].replies;
    if (replies.empty()) return EthernetAnswer::Reply(404);
    size_t index = std::min(m_exchange.repliesGiven++, replies.size() - 1);
    return replies[index];
}

void EthernetInstrument::Record(const RecordedRequest& request) {
    {
        std::lock_guard guard(m_lock);
        m_requests.push_back(request);
    }
    m_changed.notify_all();
}

bool EthernetInstrument::ReleasedWithin(std::chrono::milliseconds patience) {
    std::unique_lock lock(m_lock);
    uint64_t ticket = m_releases;
    return m_changed.wait_for(lock, patience, [&] { return m_stopping || m_releases != ticket; });
}

void EthernetInstrument::WaitForRelease() {
    std::unique_lock lock(m_lock);
    uint64_t ticket = m_releases;
    m_changed.wait(lock, [&] { return m_stopping || m_releases != ticket; });
}

}  // namespace tolk::sim
