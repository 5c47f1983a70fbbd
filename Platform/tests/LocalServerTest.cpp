// Objects of a local server program, created and called across processes:
// the program RpcTestServer serves the probe class.
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cfloat>
#include <climits>
#include <future>
#include <mutex>
#include <set>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/io/UnixSocket.h"
#include "Platform/rpc/Activation.h"
#include "Platform/rpc/Endpoint.h"
#include "Platform/rpc/Frames.h"
#include "Platform/rpc/RpcReport.h"
#include "Platform/rpc/Wire.h"
#include "Platform/tests/LocalServerFixture.h"
#include "Platform/tests/helpers/RpcProbe.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace {

using tolk::testing::Echoed;
using tolk::testing::LocalServerTest;
using tolk::testing::ProcessRunning;
using tolk::testing::RawClient;

// Each case sends its values through Echo and compares what comes back. The inputs sit at the
// edges of their types, such as INT_MIN, INT_MAX, FLT_MIN and FLT_MAX, and include null beside
// empty text, since the two must stay distinct on the way.
TEST_F(LocalServerTest, ValuesRoundTripUnchangedAcrossProcesses) {
    CComPtr<IRpcProbe> probe;
    const auto before = std::chrono::steady_clock::now();
    ASSERT_EQ(Create(probe), S_OK);
    // The server program was started for this creation, in bounded time.
    EXPECT_LT(std::chrono::steady_clock::now() - before, tolk::testing::kServerStartBound);
    const int server = ServerOf(probe);
    EXPECT_NE(server, ::getpid());
    EXPECT_TRUE(ProcessRunning(server));

    // The names cover non-ASCII text, null and empty text. All the cases share this array, and a
    // case's count decides how many records from its start are sent.
    ProbeRecord records[] = {{1, SysAllocString(u"Säule 1"), 2.5f},
                             {-7, nullptr, -0.0f},
                             {INT_MAX, SysAllocString(u""), FLT_MAX}};
    struct Case {
        const char* what;
        BSTR text;
        INT number;
        bool flag;
        FLOAT value;
        ULONG count;
    };
    BSTR empty = SysAllocString(u"");
    // The length is passed explicitly because SysAllocString would stop at the NUL and yield "a"
    // instead of three characters.
    BSTR embeddedNul = SysAllocStringLen(u"a\0b", 3);
    const Case cases[] = {
        {"null text, no records", nullptr, INT_MIN, true, -1.5f, 0},
        {"empty text, three records", empty, 0, false, FLT_MIN, 3},
        {"text with a NUL, one record", embeddedNul, 42, true, 1e30f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Echoed out;
        // The records pointer is never null here, even for the first case, whose count of 0 alone
        // says that there is nothing to send.
        out.hr = probe->Echo(c.text, c.number, c.flag, c.value, c.count, records, &out.text,
                             &out.number, &out.flag, &out.value, &out.count, &out.records);
        ASSERT_EQ(out.hr, S_OK);
        // Nullness is compared apart from the contents, so that a null text that came back as an
        // empty one would be noticed.
        EXPECT_EQ(out.text == nullptr, c.text == nullptr);
        EXPECT_EQ(tolk::BstrView(out.text), tolk::BstrView(c.text));
        EXPECT_EQ(out.number, c.number);
        EXPECT_EQ(out.flag, c.flag);
        EXPECT_EQ(out.value, c.value);
        ASSERT_EQ(out.count, c.count);
        // A count of 0 must come back with a null array, and a count of 3 or 1 with a real one.
        EXPECT_EQ(out.records == nullptr, c.count == 0);
        for (ULONG i = 0; i < out.count; ++i) {
            EXPECT_EQ(out.records[i].id, records[i].id);
            EXPECT_EQ(out.records[i].name == nullptr, records[i].name == nullptr);
            EXPECT_EQ(tolk::BstrView(out.records[i].name), tolk::BstrView(records[i].name));
            EXPECT_EQ(out.records[i].value, records[i].value);
        }
    }
    // A null out-pointer reaches the server as null; the others still come back.
    Echoed partial;
    partial.hr = probe->Echo(empty, 5, true, 1.0f, 1, records, &partial.text, nullptr,
                             &partial.flag, nullptr, &partial.count, &partial.records);
    // Number and value were passed as null, so the call reports S_FALSE where the complete calls
    // above report S_OK.
    EXPECT_EQ(partial.hr, S_FALSE);
    EXPECT_NE(partial.text, nullptr);
    EXPECT_TRUE(partial.flag);
    EXPECT_EQ(partial.count, 1u);
    EXPECT_EQ(probe->Describe(nullptr, nullptr, nullptr), E_POINTER);

    // The test owns the strings it allocated. SysFreeString accepts null, so the record without a
    // name needs no check of its own.
    SysFreeString(empty);
    SysFreeString(embeddedNul);
    for (ProbeRecord& record : records) SysFreeString(record.name);
}

// Callers on several threads share the one connection: whichever waits
// reads, and every reply reaches its own caller.
TEST_F(LocalServerTest, CallersOnSeveralThreadsEachGetTheirOwnReply) {
    CComPtr<IRpcProbe> probe;
    ASSERT_EQ(Create(probe), S_OK);
    ServerOf(probe);
    constexpr int kThreads = 4;
    constexpr int kCalls = 200;
    // The vector is declared after the probe and so is destroyed before it. A future from
    // std::async waits for its thread when destroyed, so no caller can outlive the probe it uses
    // by reference.
    std::vector<std::future<int>> callers;
    for (int t = 0; t < kThreads; ++t) {
        callers.push_back(std::async(std::launch::async, [&probe, t] {
            int right = 0;
            for (int i = 0; i < kCalls; ++i) {
                Echoed out;
                // The number is unique across all calls: thread 2 sends 405 in its call 5, and the
                // four threads together cover 0 to 799. A reply handed to the wrong caller would
                // therefore carry a number that does not match.
                const INT number = t * kCalls + i;
                out.hr = probe->Echo(nullptr, number, false, 0, 0, nullptr, &out.text, &out.number,
                                     &out.flag, &out.value, &out.count, &out.records);
                if (out.hr == S_OK && out.number == number) ++right;
            }
            return right;
        }));
    }
    for (auto& caller : callers) EXPECT_EQ(caller.get(), kCalls);
}

TEST_F(LocalServerTest, ServerStartedWithoutSwitchServesToo) {
    tolk::testing::ChildProcess server(RpcTestServer_PATH, {});
    // The line is awaited before anything is created, so that the creation below finds a server
    // that already serves.
    ASSERT_EQ(server.ReadLine(), "serving " + std::to_string(server.Pid()));
    // Nothing can be started for the class: only the running server can answer.
    RegisterServer("/usr/bin/false");
    CComPtr<IRpcProbe> probe;
    ASSERT_EQ(Create(probe), S_OK);
    EXPECT_EQ(ServerOf(probe), server.Pid());
}

TEST_F(LocalServerTest, ProgramThatNeverServesFailsAfterThePatience) {
    // This program exits at once without offering a class, yet the creation is expected to go on
    // waiting for the full patience, measured on the test's clock.
    RegisterServer("/usr/bin/true");
    CComPtr<IRpcProbe> probe;
    EXPECT_EQ(WhileTimeMoves([&] { return Create(probe); }), CO_E_SERVER_EXEC_FAILURE);
    EXPECT_GE(Clock().Elapsed(), tolk::rpc::kStartPatience);
}

// One that runs on without offering its class is ended when the patience
// is over, with a line to the log naming it and the class.
TEST_F(LocalServerTest, ProgramThatRunsOnWithoutServingIsEnded) {
    const std::string lingering = HomePath("lingers");
    // With exec the shell is replaced by sleep, so no separate shell process stays behind. The 600
    // seconds far exceed the 30 s that the report names, so the program cannot end by itself
    // first.
    WriteFile(lingering, "#!/bin/sh\nexec sleep 600\n");
    // The script must be executable, or it could not be started at all and the test would meet a
    // different failure.
    ASSERT_EQ(::chmod(lingering.c_str(), 0700), 0);
    RegisterServer(lingering);
    std::vector<std::string> reports;
    std::mutex reportsLock;
    // The reporter refers to locals of this test and may be called from another thread, hence the
    // lock. It must be replaced again before those locals go out of scope.
    const tolk::rpc::RpcReporter previous = tolk::rpc::SetRpcReporter([&](const std::string& line) {
        std::lock_guard hold(reportsLock);
        reports.push_back(line);
    });
    CComPtr<IRpcProbe> probe;
    EXPECT_EQ(WhileTimeMoves([&] { return Create(probe); }), CO_E_SERVER_EXEC_FAILURE);
    tolk::rpc::SetRpcReporter(previous);
    ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
    const std::string& said = reports[0];
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the line begins with this text.
    EXPECT_EQ(said.rfind("Ended " + lingering + " (process group ", 0), 0u) << said;
    EXPECT_NE(
        said.find("did not offer class " + tolk::GuidToString(CLSID_RpcProbe) + " within 30 s"),
        std::string::npos)
        << said;
}

// A class that nobody registered fails with REGDB_E_CLASSNOTREG, which callers can tell from
// CO_E_SERVER_EXEC_FAILURE, the answer for a registered program that does not serve.
TEST_F(LocalServerTest, ClassWithoutLocalServerIsNotRegistered) {
    constexpr CLSID unknown = {0x7A3C51E0, 0x00FF, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 0xFF}};
    CComPtr<IUnknown> object;
    EXPECT_EQ(CoCreateInstance(unknown, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&object)),
              REGDB_E_CLASSNOTREG);
}

// The object is created as a plain IUnknown, so the probe interface has to be obtained by a later
// query. Interfaces that the object lacks must be refused with a null-safe E_NOINTERFACE rather
// than a broken connection.
TEST_F(LocalServerTest, InterfacesAreAskedOfTheServersObject) {
    CComPtr<IUnknown> unknown;
    ASSERT_EQ(CoCreateInstance(CLSID_RpcProbe, nullptr, CLSCTX_LOCAL_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
              S_OK);
    CComPtr<IRpcProbe> probe;
    ASSERT_EQ(unknown->QueryInterface(IID_IRpcProbe, reinterpret_cast<void**>(&probe)), S_OK);
    ServerOf(probe);
    CComPtr<IRpcAbsent> absent;
    EXPECT_EQ(probe->QueryInterface(IID_IRpcAbsent, reinterpret_cast<void**>(&absent)),
              E_NOINTERFACE);
    // An interface that cannot cross at all.
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(probe->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              E_NOINTERFACE);
    // The queries led to the one object made at the start; none of them created another probe in
    // the server.
    EXPECT_EQ(LiveProbes(probe), 1);
}

TEST_F(LocalServerTest, RegistrationInProcessAnswersWithoutAnEndpoint) {
    // This class implements IRpcAbsent, which the server program's probe refuses in the test
    // above. A successful creation through that interface can therefore come only from the factory
    // registered in this process.
    class LocalProbe final : public tolk::ComObject<IRpcAbsent> {
    public:
        HRESULT Nothing() override { return S_FALSE; }
    };
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_RpcProbe, tolk::ClassFactory::Of<LocalProbe>(),
                                    CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    CComPtr<IRpcAbsent> local;
    ASSERT_EQ(CoCreateInstance(CLSID_RpcProbe, nullptr, CLSCTX_LOCAL_SERVER, IID_IRpcAbsent,
                               reinterpret_cast<void**>(&local)),
              S_OK);
    EXPECT_EQ(local->Nothing(), S_FALSE);
    struct stat info {};
    // The stat must fail: registering the class here is not expected to leave a socket at the
    // endpoint path.
    EXPECT_NE(::stat(tolk::rpc::EndpointPath(CLSID_RpcProbe).value().c_str(), &info), 0);
    // The registration lasts until it is revoked with its cookie, so it is withdrawn here to keep
    // it from answering later creations in this process.
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

// A second client reaches the same server; once it is killed, its probe and
// its lock go, on the server's main thread.
TEST_F(LocalServerTest, SecondClientSharesTheServerUntilItIsKilled) {
    CComPtr<IRpcProbe> probe;
    ASSERT_EQ(Create(probe), S_OK);
    const int server = ServerOf(probe);
    tolk::testing::ChildProcess client(RpcTestServer_PATH, {"--client"});
    // The line names the server's process id, which shows that both clients share one server.
    // Awaiting it also ensures that the second probe exists before the probes are counted.
    ASSERT_EQ(client.ReadLine(), "holding " + std::to_string(server));
    ASSERT_EQ(LiveProbes(probe), 2);
    // SIGKILL leaves the client no chance to release anything, so the server has to clean up
    // because the connection ended.
    client.Kill(SIGKILL);
    client.Wait();
    // The server notices the loss in its own time, so the count is polled until only our probe is
    // left.
    AdvanceUntil([&] { return LiveProbes(probe) == 1; });
    EXPECT_TRUE(Describe(probe).endedOnMain);
    // Its lock went with it: our release is the last hold, and the server ends.
    probe.Release();
    AdvanceUntilEnded(server);
}

TEST_F(LocalServerTest, ProxyOfAGoneServerAnswersDisconnected) {
    CComPtr<IRpcProbe> probe;
    ASSERT_EQ(Create(probe), S_OK);
    const int server = ServerOf(probe);
    ASSERT_EQ(::kill(server, SIGKILL), 0);
    HRESULT hr = S_OK;
    // A call may still be answered while the kill takes effect, so calls are repeated until one
    // reports the disconnection. The bound of 10000 makes the test fail rather than hang if none
    // does.
    for (int i = 0; i < 10000 && hr != RPC_E_DISCONNECTED; ++i) hr = Describe(probe).hr;
    EXPECT_EQ(hr, RPC_E_DISCONNECTED);
    // A new creation starts a fresh server.
    CComPtr<IRpcProbe> fresh;
    ASSERT_EQ(Create(fresh), S_OK);
    EXPECT_NE(ServerOf(fresh), server);
}

TEST_F(LocalServerTest, RevokedServerRefusesCreationAndAFreshOneStarts) {
    CComPtr<IRpcProbe> first;
    ASSERT_EQ(Create(first), S_OK);
    const int stopping = ServerOf(first);
    // The server withdraws its class but keeps running, because the first probe is still held. The
    // next creation must therefore end up in a different process.
    ASSERT_EQ(first->Revoke(), S_OK);
    CComPtr<IRpcProbe> second;
    ASSERT_EQ(Create(second), S_OK);
    EXPECT_NE(ServerOf(second), stopping);
    // The stopping server still serves what it made.
    EXPECT_EQ(ServerOf(first), stopping);
}

// Each case opens a raw connection, makes a probe over it and then sends one bad frame. The server
// must close that connection and drop its probe, while the proxy's own connection keeps working
// throughout.
TEST_F(LocalServerTest, BadFramesEndOnlyTheirConnection) {
    CComPtr<IRpcProbe> probe;
    ASSERT_EQ(Create(probe), S_OK);
    ServerOf(probe);
    const std::string path = tolk::rpc::EndpointPath(CLSID_RpcProbe).value();
    using tolk::rpc::Kind;
    using tolk::rpc::Message;
    auto frame = [](Message message) { return tolk::rpc::EncodeFrame(message); };
    // The first raw request makes a probe; `bad` then breaks the protocol.
    Message create;
    create.kind = Kind::Create;
    create.callId = 1;
    create.guid = CLSID_RpcProbe;
    create.iid = IID_IRpcProbe;
    // Builds a well-formed call frame around the given arguments, so that only the object id or
    // the payload is at fault. Call id 2 follows the 1 used by the creation.
    auto call = [&](uint32_t object, std::string arguments) {
        Message message;
        message.kind = Kind::Call;
        message.callId = 2;
        message.object = object;
        message.method = 1;  // Echo
        message.payload = std::move(arguments);
        return frame(message);
    };
    // These are Echo's arguments in order: text, number, flag, value and count. The count is one
    // above the limit and no records follow it, so the server has to refuse the number itself.
    tolk::rpc::WireWriter tooManyRecords;
    tooManyRecords.Bstr(nullptr);
    tooManyRecords.Int32(0);
    tooManyRecords.Bool(false);
    tooManyRecords.Float(0);
    tooManyRecords.UInt32(tolk::rpc::kMaxCount + 1);
    struct Case {
        const char* what;
        // Receives the object id that the server gave out on this connection, so a case can aim at
        // the real object or, by adding 100, at one that was never given.
        std::function<std::string(uint32_t object)> bad;
    };
    const Case cases[] = {
        {"frame over the limit",
         [](uint32_t) {
             // Only the length is sent, with no body after it. The server must refuse on the
             // announced size instead of waiting for the bytes.
             tolk::rpc::WireWriter header;
             header.UInt32(tolk::rpc::kMaxFrame + 1);
             return header.Take();
         }},
        {"unknown kind", [](uint32_t) { return std::string("\x01\x00\x00\x00\x7F", 5); }},
        {"object never given", [&](uint32_t object) { return call(object + 100, ""); }},
        {"count over the limit",
         [&](uint32_t object) { return call(object, tooManyRecords.Bytes()); }},
        {"unknown method",
         [&](uint32_t object) {
             Message message;
             message.kind = Kind::Call;
             message.object = object;
             message.method = 99;
             return frame(message);
         }},
        {"a reply", [&](uint32_t) { return frame(Message{}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a new connection, since the previous one was closed by its bad frame.
        RawClient raw(path);
        ASSERT_TRUE(raw.Send(frame(create)));
        std::optional<Message> made = raw.Receive();
        // The assertion also guards the use of the reply below, where its object id is passed to
        // the case.
        ASSERT_TRUE(made && made->hr == S_OK && made->object != 0);
        // One probe is ours and one belongs to the raw connection. The wait at the end of each
        // round brings the count back to 1, so this holds for every case.
        EXPECT_EQ(LiveProbes(probe), 2);
        ASSERT_TRUE(raw.Send(c.bad(made->object)));
        EXPECT_TRUE(raw.Closed());
        // The probe made over the broken connection goes; ours still answers.
        AdvanceUntil([&] { return LiveProbes(probe) == 1; });
    }
}

}  // namespace
