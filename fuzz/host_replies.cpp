// What a client of a local server reads back: the server's bytes on the
// connection (Platform/rpc/Connection), routed to the calls by call id, and
// each reply's results as the proxies of the host interfaces read them into
// the caller's out-values (TolkCommon/instrument/HostWire.h), a reply to
// QueryInterface into a new proxy. Every call ends, answered or failed,
// once the server's bytes run out, and the caller takes the records of an
// array out as many as the count out says, as the suite's host does.
//
// Input: one byte with the number of calls (1 to 8), one byte per call that
// picks it, then the bytes the server sends (all of them before the first
// call, then its end).
#include <sys/socket.h>

#include <memory>
#include <string>

#include "Platform/io/UniqueFd.h"
#include "Platform/rpc/Connection.h"
#include "Platform/rpc/Marshallers.h"
#include "TolkCommon/instrument/HostWire.h"
#include "fuzz/FuzzInput.h"

namespace {

using tolk::fuzz::Check;

struct Proxies {
    CComPtr<IInstrument> instrument;
    CComPtr<IInstrumentData> data;
};

// The records of an array out as the suite's host takes them: each of
// `count` records while the array is there, then the array.
template <class T>
void UseArray(T* items, long count) {
    for (long i = 0; items && i < count; ++i) {
        volatile uint8_t first = *reinterpret_cast<const uint8_t*>(&items[i]);
        (void)first;
        tolk::host_wire::FreeRecord(items[i]);
    }
    CoTaskMemFree(items);
}

// One call of a proxy, which frees what it was given.
using Call = void (*)(Proxies& proxies);

const Call kCalls[] = {
    [](Proxies& p) {
        BSTR method = nullptr;
        p.instrument->RetrieveMethod(&method);
        SysFreeString(method);
    },
    [](Proxies& p) {
        BSTR text = nullptr;
        p.instrument->PrintMethodParameters(1, 2, &text);
        SysFreeString(text);
    },
    [](Proxies& p) {
        bool at = false;
        p.instrument->AtMethodConditions(&at);
    },
    [](Proxies& p) {
        _InstrDescription description{};
        SHORT count = 0;
        IID* interfaces = nullptr;
        p.instrument->Describe(&description, &count, &interfaces);
        UseArray(interfaces, count);
        tolk::host_wire::FreeValue(description);
    },
    [](Proxies& p) {
        _InstrStatus state{};
        bool errors = false;
        BSTR detail = nullptr;
        p.instrument->GetStatusDetail(&state, &errors, &detail);
        SysFreeString(detail);
    },
    [](Proxies& p) {
        LONG count = 0;
        _InstrErrorInfo* entries = nullptr;
        p.instrument->GetErrorInfo(&count, &entries);
        UseArray(entries, count);
    },
    [](Proxies& p) {
        LONG count = 0;
        _InstrFunction* functions = nullptr;
        p.instrument->GetFunctions(&count, &functions);
        UseArray(functions, count);
    },
    [](Proxies& p) {
        LONG count = 0;
        BSTR* images = nullptr;
        p.instrument->GetInstrumentImages(0, &count, &images);
        UseArray(images, count);
    },
    [](Proxies& p) {
        bool granted = false;
        p.instrument->RequestExclusive(1, &granted, 2);
    },
    [](Proxies& p) {
        LONG count = 0;
        _InstrChannelInfo* channels = nullptr;
        p.data->GetChannels(nullptr, &count, &channels);
        UseArray(channels, count);
    },
    [](Proxies& p) {
        VARIANT value;
        VariantInit(&value);
        bool more = false;
        p.data->GetData(1, &value, &more);
        VariantClear(&value);
    },
    [](Proxies& p) {
        CComPtr<IInstrumentData> asked;
        p.instrument->QueryInterface(IID_IInstrumentData, reinterpret_cast<void**>(&asked));
    },
    [](Proxies& p) { p.instrument->Identify(nullptr, 0); },
};

// The proxy of `iid` of the server's object `object`.
template <class Interface>
CComPtr<Interface> MakeProxy(const std::shared_ptr<tolk::rpc::Connection>& connection, REFIID iid,
                             uint32_t object) {
    CComPtr<Interface> proxy;
    const tolk::rpc::InterfaceMarshaller* marshaller = tolk::rpc::FindMarshaller(iid);
    Check(marshaller != nullptr, "the host interface has a proxy");
    marshaller->makeProxy(std::make_shared<tolk::rpc::RemoteObject>(connection, object),
                          reinterpret_cast<void**>(&proxy));
    Check(proxy != nullptr, "the proxy is made");
    return proxy;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::FuzzInput input(data, size);
    const size_t calls = input.Choice(8) + 1;
    const std::span<const uint8_t> picks = input.Take(calls);
    const std::span<const uint8_t> sent = input.Rest();

    int ends[2];
    Check(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0, "a socket pair");
    tolk::UniqueFd server(ends[1]);
    // What does not fit into the socket's buffer is never sent.
    ::send(server.Get(), sent.data(), sent.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    ::shutdown(server.Get(), SHUT_WR);

    auto connection = std::make_shared<tolk::rpc::Connection>(tolk::UniqueFd(ends[0]));
    Proxies proxies{MakeProxy<IInstrument>(connection, IID_IInstrument, 1),
                    MakeProxy<IInstrumentData>(connection, IID_IInstrumentData, 2)};
    for (const uint8_t pick : picks) kCalls[pick % std::size(kCalls)](proxies);
    return 0;
}
