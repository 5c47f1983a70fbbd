// The fixture of the local-server tests: the program RpcTestServer
// registered as the probe class's local server, the servers that activation
// started ended after the test, and a raw client that speaks frames to a
// server's endpoint directly.
#pragma once

#include <signal.h>
#include <sys/socket.h>

#include <cerrno>
#include <optional>
#include <set>
#include <string>

#include "BuildTreePaths.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/io/UnixSocket.h"
#include "Platform/rpc/Frames.h"
#include "Platform/rpc/Wire.h"
#include "Platform/tests/helpers/RpcProbe.h"
#include "Platform/testsupport/TolkTest.h"

namespace tolk::testing {

class LocalServerTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        RegisterServer(RpcTestServer_PATH);
    }
    void TearDown() override {
        // The servers that activation started are nobody's children here.
        for (int pid : m_servers) ::kill(pid, SIGKILL);
        TolkTest::TearDown();
    }

    static void RegisterServer(const std::string& program) {
        tolk::ClassRegistration registration;
        registration.clsid = CLSID_RpcProbe;
        registration.localServer = program;
        ASSERT_EQ(tolk::RegisterClassServer(registration), S_OK);
    }

    static HRESULT Create(CComPtr<IRpcProbe>& probe) {
        probe.Release();
        return CoCreateInstance(CLSID_RpcProbe, nullptr, CLSCTX_LOCAL_SERVER, IID_IRpcProbe,
                                reinterpret_cast<void**>(&probe));
    }

    struct Description {
        HRESULT hr = E_FAIL;
        INT pid = 0;
        INT live = -1;
        bool endedOnMain = false;
    };
    static Description Describe(IRpcProbe* probe) {
        Description d;
        d.hr = probe->Describe(&d.pid, &d.live, &d.endedOnMain);
        return d;
    }
    // The server's process id (remembered to be ended after the test).
    int ServerOf(IRpcProbe* probe) {
        const Description d = Describe(probe);
        EXPECT_EQ(d.hr, S_OK);
        if (d.pid > 0) m_servers.insert(d.pid);
        return d.pid;
    }
    static int LiveProbes(IRpcProbe* probe) { return Describe(probe).live; }

    std::set<int> m_servers;
};

struct Echoed {
    HRESULT hr = E_FAIL;
    BSTR text = nullptr;
    INT number = 0;
    bool flag = false;
    FLOAT value = 0;
    ULONG count = 0;
    ProbeRecord* records = nullptr;
    ~Echoed() {
        SysFreeString(text);
        FreeProbeRecords(records, count);
    }
};

// A raw connection to the probe server's endpoint, which reads with a
// time-out so that a server that keeps it open fails the test.
class RawClient {
public:
    explicit RawClient(const std::string& path, time_t patienceSeconds = 10)
        : m_fd(tolk::ConnectUnix(path)) {
        const timeval patience{patienceSeconds, 0};
        ::setsockopt(m_fd.Get(), SOL_SOCKET, SO_RCVTIMEO, &patience, sizeof(patience));
    }
    bool Send(const std::string& bytes) { return tolk::SendAll(m_fd.Get(), bytes); }
    // The next reply, or nothing once the server closed the connection.
    std::optional<tolk::rpc::Message> Receive() {
        std::string body;
        char chunk[65536];
        while (m_received.Take(body) != tolk::rpc::FrameBuffer::Next::Body) {
            const ssize_t n = ::recv(m_fd.Get(), chunk, sizeof(chunk), 0);
            if (n <= 0) return std::nullopt;
            m_received.Append(std::string_view(chunk, static_cast<size_t>(n)));
        }
        return tolk::rpc::DecodeBody(body);
    }
    // Whether the server closed the connection (rather than the wait timing
    // out); what it sent before is passed over.
    bool Closed() {
        char chunk[65536];
        ssize_t n;
        while ((n = ::recv(m_fd.Get(), chunk, sizeof(chunk), 0)) > 0) {
        }
        return n == 0 || errno == ECONNRESET;
    }
    // Makes a probe over this connection: its number, 0 when none came.
    uint32_t MakeProbe() {
        tolk::rpc::Message create;
        create.kind = tolk::rpc::Kind::Create;
        create.callId = 1;
        create.guid = CLSID_RpcProbe;
        create.iid = IID_IRpcProbe;
        if (!Send(tolk::rpc::EncodeFrame(create))) return 0;
        const std::optional<tolk::rpc::Message> made = Receive();
        return made && made->hr == S_OK ? made->object : 0;
    }

private:
    tolk::UniqueFd m_fd;
    tolk::rpc::FrameBuffer m_received;
};

// A frame that calls the probe's Echo on `object` with a text of `units`
// UTF-16 units, asking the text back: its reply is about as large.
inline std::string EchoFrame(uint32_t object, uint32_t callId, size_t units) {
    tolk::rpc::WireWriter arguments;
    const std::u16string text(units, u'x');
    BSTR bstr = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    arguments.Bstr(bstr);
    SysFreeString(bstr);
    arguments.Int32(0);
    arguments.Bool(false);
    arguments.Float(0);
    arguments.UInt32(0);  // no records
    arguments.UInt32(1);  // only the text comes back
    tolk::rpc::Message call;
    call.kind = tolk::rpc::Kind::Call;
    call.callId = callId;
    call.object = object;
    call.method = 1;  // Echo
    call.payload = arguments.Take();
    return tolk::rpc::EncodeFrame(call);
}

}  // namespace tolk::testing
