// A client's whole session with a server program as its connection takes it
// (Platform/rpc/ServerConnection): creations of the served class, server
// locks, interface queries, calls of the host interfaces on the fake
// generic-pump server, releases, and whatever else the bytes say, handled
// on the serving thread until the client's end. Once the connection has
// ended, every object it handed out is gone.
//
// Input: the bytes the client sends (all of them, then its end). The class
// is the fake generic pump's (tolk::sim::CLSID_FakeGenericPump), its
// objects offer IInstrument, IInstrument2 and IInstrumentData.
#include <sys/socket.h>

#include <atomic>
#include <memory>

#include "Platform/com/ClassFactory.h"
#include "Platform/io/UniqueFd.h"
#include "Platform/rpc/Server.h"
#include "Platform/rpc/ServerConnection.h"
#include "Platform/thread/MessageQueue.h"
#include "Platform/thread/Thread.h"
#include "Simulators/genericpump/FakeGenericPump.h"
#include "fuzz/FakePumpScript.h"
#include "fuzz/PrivateHome.h"

namespace {

using tolk::fuzz::Check;

// The server of the session under way, and how many of its objects live.
std::shared_ptr<tolk::sim::GenericPumpServer> g_server;
int g_living = 0;

std::shared_ptr<tolk::sim::GenericPumpServer> MakeServer() {
    auto server = std::make_shared<tolk::sim::GenericPumpServer>(tolk::fuzz::FakePumpScript());
    server->onCreate = [] { ++g_living; };
    server->onDestroy = [] { --g_living; };
    return server;
}

// The class's endpoint, opened for this process once: its class object
// makes the objects of the session's server.
void ServeClass() {
    static const HRESULT opened = [] {
        CComPtr<IClassFactory> factory(new tolk::ClassFactory([](REFIID iid, void** object) {
            return tolk::sim::MakeGenericPumpFactory(g_server)->CreateInstance(nullptr, iid,
                                                                               object);
        }));
        return tolk::rpc::OpenEndpoint(tolk::sim::CLSID_FakeGenericPump, factory, 1);
    }();
    Check(opened == S_OK, "the class's endpoint is open");
}

// Runs the serving thread's messages and watched sockets until nothing
// more is to be done.
void ServeUntilIdle() {
    tolk::ThreadMessage message;
    while (tolk::WaitMessage(tolk::Clock::Duration::zero())) {
        while (tolk::PeekMessage(message)) tolk::DispatchMessage(message);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::UsePrivateHome();
    ServeClass();
    g_server = MakeServer();

    int ends[2];
    Check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "a socket pair");
    tolk::UniqueFd client(ends[0]);
    // What does not fit into the socket's buffer is never sent.
    ::send(client.Get(), data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(client.Get(), SHUT_WR);

    tolk::rpc::ServerConnection::Serve(tolk::UniqueFd(ends[1]), tolk::CurrentThreadId(),
                                       std::make_shared<std::atomic<int>>(0));
    ServeUntilIdle();
    Check(g_living == 0, "an ended connection leaves objects alive");
    g_server.reset();
    return 0;
}
