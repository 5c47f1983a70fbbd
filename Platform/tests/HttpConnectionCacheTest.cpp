#include "Platform/http/HttpConnectionCache.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "Platform/http/HttpRequest.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/testsupport/LoopbackListener.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/ethernet/EthernetInstrument.h"

namespace tolk {
namespace {

class HttpConnectionCacheTest : public testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        ASSERT_EQ(m_curl.Load(), CurlLibrary::LoadResult::Loaded) << m_curl.LoadError();
        m_cache = HttpConnectionCache::Make(m_curl);
        ASSERT_TRUE(m_cache);
    }

    // An upload of `packet` to `address`, through the cache when `cached`.
    bool Upload(const std::string& address, const std::string& packet, bool cached = true) {
        HttpRequest request(m_curl, address, 80, "PUT", "/Upload", cached ? m_cache : nullptr);
        request.AddHeaders("Content-Disposition: attachment; filename=\"5\"\r\n", false);
        request.SetBody(packet.data(), packet.size());
        return request.Send() && request.ReceiveResponse() && request.Status() == 200;
    }

    CurlLibrary m_curl;
    std::shared_ptr<HttpConnectionCache> m_cache;
};

TEST_F(HttpConnectionCacheTest, RequestsShareOneConnectionThatARestartReplaces) {
    sim::EthernetInstrument instrument;
    const std::string packet = sim::EmptyPacket(5);
    ASSERT_TRUE(Upload(instrument.Address(), packet));
    ASSERT_TRUE(Upload(instrument.Address(), packet));
    ASSERT_TRUE(Upload(instrument.Address(), packet, false));
    instrument.Restart();  // the kept connection is closed by the instrument
    ASSERT_TRUE(Upload(instrument.Address(), packet));
    ASSERT_TRUE(Upload(instrument.Address(), packet));

    auto requests = instrument.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[1].clientPort, requests[0].clientPort);
    EXPECT_NE(requests[2].clientPort, requests[0].clientPort);  // a connection of its own
    EXPECT_NE(requests[3].clientPort, requests[0].clientPort);
    EXPECT_EQ(requests[4].clientPort, requests[3].clientPort);
    for (const auto& request : requests) EXPECT_EQ(request.body, packet);
}

// A server of two raw connections: it answers the first request of the
// first, then reads the next one and closes without an answer, as an
// instrument does that drops a kept connection just as a request arrives;
// it answers the first request of the second.
class DroppingServer {
public:
    DroppingServer() : m_listener(testing::ListenOnLoopback(4, m_port)) {
        m_thread = std::thread([this] { Serve(); });
    }
    ~DroppingServer() {
        if (m_thread.joinable()) m_thread.join();
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    // The requests as received, the one that was dropped included, once both
    // connections have been served (or waited for in vain).
    std::vector<std::string> Received() {
        if (m_thread.joinable()) m_thread.join();
        return m_received;
    }

private:
    static constexpr int kGuardMs = 5000;

    // One request, headers and body, or empty when none came.
    static std::string ReadRequest(int fd) {
        std::string text;
        size_t body = std::string::npos;
        for (;;) {
            size_t end = text.find("\r\n\r\n");
            if (end != std::string::npos) {
                size_t at = text.find("Content-Length: ");
                size_t length = at == std::string::npos ? 0 : std::stoul(text.substr(at + 16));
                body = end + 4 + length;
                if (text.size() >= body) return text;
            }
            pollfd entry{fd, POLLIN, 0};
            char chunk[512];
            ssize_t n = ::poll(&entry, 1, kGuardMs) == 1 ? ::read(fd, chunk, sizeof chunk) : 0;
            if (n <= 0) return {};
            text.append(chunk, static_cast<size_t>(n));
        }
    }
    void Serve() {
        for (int connection = 0; connection < 2; ++connection) {
            pollfd entry{m_listener.Get(), POLLIN, 0};
            if (::poll(&entry, 1, kGuardMs) != 1) return;
            UniqueFd client(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            const char ok[] = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
            std::string request = ReadRequest(client.Get());
            m_received.push_back(request);
            [[maybe_unused]] ssize_t sent = ::write(client.Get(), ok, sizeof ok - 1);
            if (connection == 0) m_received.push_back(ReadRequest(client.Get()));
        }
    }

    int m_port = 0;  // set as the listener is made
    UniqueFd m_listener;
    std::vector<std::string> m_received;
    std::thread m_thread;
};

TEST_F(HttpConnectionCacheTest, RequestOnADroppedConnectionIsSentOnceMoreOnANewOne) {
    DroppingServer server;
    const std::string packet = sim::EmptyPacket(5);
    ASSERT_TRUE(Upload(server.Address(), packet));
    // Sent on the kept connection, which the server then drops unanswered;
    // the body goes again on a new connection.
    ASSERT_TRUE(Upload(server.Address(), packet));
    auto received = server.Received();
    ASSERT_EQ(received.size(), 3u);
    for (const auto& request : received) {
        EXPECT_EQ(request.rfind("PUT /Upload HTTP/1.1\r\n", 0), 0u);
        EXPECT_EQ(request.substr(request.size() - packet.size()), packet);
    }
}

// The cache hands one request's handles to the next: each request goes out
// as it was made, with nothing of the one before it.
TEST_F(HttpConnectionCacheTest, ARequestCarriesNothingOfTheOneBeforeIt) {
    sim::EthernetInstrument instrument;
    const std::string packet = sim::EmptyPacket(5);
    auto exchange = [&](const char* verb, const char* path, const std::string* body, bool dressed) {
        HttpRequest request(m_curl, instrument.Address(), 80, verb, path, m_cache);
        if (dressed) {
            request.SetReferrer("http://" + instrument.Address() + "/");
            request.SetUserAgent("Dressed");
            request.SetNoCache(true);
            request.AddHeaders("X-Dressed: 1\r\n", false);
        }
        if (body != nullptr) request.SetBody(body->data(), body->size());
        return request.Send() && request.ReceiveResponse();
    };
    ASSERT_TRUE(exchange("PUT", "/Upload", &packet, true));
    ASSERT_TRUE(exchange("GET", "/Respond", nullptr, false));
    ASSERT_TRUE(exchange("DELETE", "/Other", nullptr, false));
    ASSERT_TRUE(exchange("POST", "/Other", &packet, false));
    ASSERT_TRUE(exchange("GET", "/Respond", nullptr, true));

    const auto requests = instrument.Requests();
    ASSERT_EQ(requests.size(), 5u);
    const char* const methods[] = {"PUT", "GET", "DELETE", "POST", "GET"};
    for (size_t i = 0; i < requests.size(); ++i) {
        const sim::RecordedRequest& request = requests[i];
        const bool dressed = i == 0 || i == 4;
        const bool withBody = i == 0 || i == 3;
        EXPECT_EQ(request.method, methods[i]) << i;
        EXPECT_EQ(request.body, withBody ? packet : "") << i;
        EXPECT_EQ(request.HeaderCount("Content-Length"), withBody ? 1u : 0u) << i;
        for (const char* header : {"Referer", "X-Dressed", "Cache-Control", "Pragma"}) {
            EXPECT_EQ(request.HeaderCount(header), dressed ? 1u : 0u) << i << " " << header;
        }
        EXPECT_EQ(request.Header("User-Agent"), dressed ? "Dressed" : "") << i;
        EXPECT_EQ(request.clientPort, requests[0].clientPort) << i;  // one kept connection
    }
}

TEST_F(HttpConnectionCacheTest, NotMadeWithoutTheLibrary) {
    CurlLibrary unloaded;
    EXPECT_FALSE(HttpConnectionCache::Make(unloaded));
}

}  // namespace
}  // namespace tolk
