// An Ethernet instrument's answer to the fetch of a reply (GET "/Respond"),
// as the suite's HTTP client takes it in (Platform/http/HttpRequest: status
// line, headers, body, read in pieces) and as its two users read it: the
// Ethernet connection's reply (CEthernetConnection, into the reply packet)
// and Remote's HTTP transport, the WinHTTP way (one read) and the Internet
// way (the body as far as its Content-Length). The answer comes from a
// server on 127.0.0.1 of this process that accepts every upload with 200
// and answers every fetch with the input's bytes, then closes.
//
// Input: one byte that picks the reader (the request itself, the Ethernet
// connection, Remote the WinHTTP way, Remote the Internet way), then the
// bytes of the answer.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <mutex>
#include <string>
#include <thread>

#include "Platform/http/HttpRequest.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/os/OsVersion.h"
#include "Platform/registry/RegistryImport.h"
#include "TolkCommon/connections/EthernetConnection.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "TolkRemote/Remote.h"
#include "fuzz/PrivateHome.h"

namespace {

using tolk::fuzz::Check;

// The fake instrument: its port, and the answer of the input under way.
class Responder {
public:
    Responder() {
        m_listener = tolk::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        Check(::bind(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), length) == 0 &&
                  ::listen(m_listener.Get(), 16) == 0 &&
                  ::getsockname(m_listener.Get(), reinterpret_cast<sockaddr*>(&address), &length) ==
                      0,
              "the fake instrument listens");
        m_port = ntohs(address.sin_port);
        std::thread([this] { Serve(); }).detach();  // lives as long as the process
    }
    std::string Address() const { return "127.0.0.1:" + std::to_string(m_port); }
    void SetAnswer(std::string answer) {
        std::lock_guard hold(m_lock);
        m_answer = std::move(answer);
    }

private:
    void Serve() {
        for (;;) {
            tolk::UniqueFd connection(::accept4(m_listener.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (!connection) continue;
            const std::string request = ReadRequest(connection.Get());
            std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n";
            if (request.compare(0, 4, "GET ") == 0) {
                std::lock_guard hold(m_lock);
                answer = m_answer;
            }
            // The whole request was read: closing ends the answer cleanly.
            ::send(connection.Get(), answer.data(), answer.size(), MSG_NOSIGNAL);
        }
    }
    // The request's head and as much of its body as its Content-Length says.
    static std::string ReadRequest(int fd) {
        std::string request;
        char chunk[4096];
        size_t end = std::string::npos;
        while ((end = request.find("\r\n\r\n")) == std::string::npos) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return request;
            request.append(chunk, static_cast<size_t>(n));
        }
        const size_t field = request.find("Content-Length: ");
        const size_t body = field < end ? std::stoul(request.substr(field + 16)) : 0;
        while (request.size() < end + 4 + body) {
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) break;
            request.append(chunk, static_cast<size_t>(n));
        }
        return request;
    }

    tolk::UniqueFd m_listener;
    int m_port = 0;
    std::mutex m_lock;
    std::string m_answer;
};

// The fake instrument, and the configuration "Drevin_1" that names it.
Responder& Instrument() {
    static Responder* responder = [] {
        tolk::fuzz::UsePrivateHome();
        auto* made = new Responder;
        std::string why;
        Check(tolk::ImportRegistryText(
                  "Windows Registry Editor Version 5.00\n\n"
                  "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments\\Ixtal\\Configurations\\"
                  "Drevin_1]\n\"URL\"=\"" +
                      made->Address() + "\"\n",
                  &why) == tolk::RegistryStatus::Ok,
              "the instrument's configuration is in place");
        return made;
    }();
    return *responder;
}

void ReadByRequest(const std::string& address) {
    tolk::CurlLibrary curl;
    Check(curl.Load() == tolk::CurlLibrary::LoadResult::Loaded, "libcurl loads");
    tolk::HttpRequest request(curl, address, 80, "GET", "/Respond");
    request.SetResponseLimit(Remote::kReplyBufferSize);
    if (!request.Send() || !request.ReceiveResponse()) return;
    request.ResponseHeader("Content-Length");
    Check(request.Body().size() <= Remote::kReplyBufferSize, "the body stays in its limit");
    size_t read = 0;
    char piece[7];
    while (request.BodyBytesLeft() > 0) {
        const size_t n = request.ReadBody(piece, sizeof piece);
        Check(n > 0 && n <= sizeof piece, "a read takes what is left, at most the buffer");
        read += n;
    }
    Check(read == request.Body().size(), "the body is read whole");
}

void ReadByConnection() {
    CEthernetConnection connection(nullptr, "Drevin_1");
    connection.SetIdentification("Drevin_1", "Ixtal", 0);
    CInstrMsg request;
    CInstrMsg reply;
    request.BuildRequest(1);
    reply.SetIsEncoding(false);
    connection.Transact(&request, &reply);
}

void ReadByRemote(bool winHttp, const std::string& address) {
    const tolk::FixedOsVersionProvider version(
        winHttp ? std::optional<tolk::OsVersion>(tolk::OsVersion{}) : std::nullopt);
    const tolk::ScopedOsVersionProvider installed(version);
    Remote remote(CommunicationType::Ethernet, address);
    Check(remote.UsesWinHttp() == winHttp, "Remote goes the way asked");
    const int received = remote.Receive(nullptr);
    Check(received >= 0 && received <= Remote::kReplyBufferSize,
          "a reply counts at most the buffer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Responder& instrument = Instrument();
    tolk::fuzz::FuzzInput input(data, size);
    const size_t reader = input.Choice(4);
    instrument.SetAnswer(input.RestAsText());
    switch (reader) {
        case 0:
            ReadByRequest(instrument.Address());
            break;
        case 1:
            ReadByConnection();
            break;
        default:
            ReadByRemote(reader == 2, instrument.Address());
            break;
    }
    return 0;
}
