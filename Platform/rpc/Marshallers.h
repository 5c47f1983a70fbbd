// The interfaces that can cross to a local server, each with its proxy (the
// client's stand-in that writes a call's arguments and reads its results) and
// its stub (the server's side that reads the arguments, calls the object and
// writes the results). The file that declares an interface's proxy and stub
// registers them with a static MarshallerRegistration; IUnknown is built in.
//
// A proxy derives from Proxy<I> and implements each method of I as
//     WireWriter in; in.Bstr(name); in.Presence({result});
//     return Invoke(kMethodNumber, in, [&](WireReader& out) { ... read ... });
// and the stub is one function that switches on the method number. Method
// numbers are the interface's own (its vtable slots after IUnknown, say).
//
// Threads: a proxy may be called from any thread of the client at once; the
// stub runs on the server program's main thread.
#pragma once

#include <memory>
#include <string>

#include "Platform/com/ComObject.h"
#include "Platform/rpc/Wire.h"

namespace tolk::rpc {

class Connection;

// One object of the server's table of a connection, as the client holds it.
// Whoever holds it last ends the entry (one Release to the server).
class RemoteObject {
public:
    RemoteObject(std::shared_ptr<Connection> connection, uint32_t object);
    ~RemoteObject();
    RemoteObject(const RemoteObject&) = delete;
    RemoteObject& operator=(const RemoteObject&) = delete;

    // Calls method `method` of the object: true once the server answered,
    // with its HRESULT in `result` and its results; false when the server is
    // gone (or the connection ended for any reason).
    bool Call(uint32_t method, const std::string& arguments, HRESULT& result, std::string& results);
    // Asks the server's object for the interface `iid`: a new proxy in
    // *object (the caller owns it). E_NOINTERFACE also when this process
    // has no proxy for the interface; RPC_E_DISCONNECTED once the server is gone.
    HRESULT QueryInterface(REFIID iid, void** object);

private:
    std::shared_ptr<Connection> m_connection;
    uint32_t m_object;
};

// Whether the arguments of a call of method `method` of interface `iid` fit
// the wire's bounds; when they do not, says so to the RPC reporter with
// their size and the bound.
bool ArgumentsCross(REFIID iid, uint32_t method, const WireWriter& arguments);

// The proxy of the interface I of a server's object.
template <class I>
class Proxy : public ComObject<I> {
public:
    explicit Proxy(std::shared_ptr<RemoteObject> remote) : m_remote(std::move(remote)) {}

    // I and IUnknown are answered here; any other interface is asked of the
    // server's object.
    HRESULT QueryInterface(REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IidOf<I>())
            return ComObject<I>::QueryInterface(iid, object);
        return m_remote->QueryInterface(iid, object);
    }

protected:
    // Calls the method and has `read` (a callable taking a WireReader) read
    // the results; the method's HRESULT, RPC_E_DISCONNECTED when the server is
    // gone, RPC_E_INVALID_DATA when the results do not decode whole,
    // RPC_E_INVALID_PARAMETER (logged, nothing sent) when the arguments or
    // the results are too large to cross.
    template <class Read>
    HRESULT Invoke(uint32_t method, const WireWriter& arguments, Read read) {
        if (!ArgumentsCross(IidOf<I>(), method, arguments)) return RPC_E_INVALID_PARAMETER;
        HRESULT result = S_OK;
        std::string results;
        if (!m_remote->Call(method, arguments.Bytes(), result, results)) return RPC_E_DISCONNECTED;
        if (result == RPC_E_INVALID_PARAMETER && results.empty()) return result;
        WireReader out(results);
        read(out);
        return out.AtEnd() ? result : RPC_E_INVALID_DATA;
    }

private:
    std::shared_ptr<RemoteObject> m_remote;
};

// Makes the proxy of the interface over `remote`, in *object as the
// interface's pointer.
using ProxyMaker = HRESULT (*)(std::shared_ptr<RemoteObject> remote, void** object);
// Reads the arguments of method `method`, calls `object` (a pointer of the
// interface) and writes the results. A method it does not know, or
// arguments that do not decode, fail `arguments`: the server then ends the
// connection.
using StubCall = HRESULT (*)(IUnknown* object, uint32_t method, WireReader& arguments,
                             WireWriter& results);

struct InterfaceMarshaller {
    IID iid;
    ProxyMaker makeProxy;
    StubCall callStub;
};

// The makeProxy of a proxy class ProxyOf, which derives from Proxy<I>.
template <class I, class ProxyOf>
HRESULT MakeProxy(std::shared_ptr<RemoteObject> remote, void** object) {
    return CreateComObject<ProxyOf>(IidOf<I>(), object, std::move(remote));
}

// Registers a marshaller for the life of the process (a static object of
// the file that defines it). A second registration of an interface replaces
// the first.
class MarshallerRegistration {
public:
    explicit MarshallerRegistration(const InterfaceMarshaller& marshaller);
};

// The marshaller of the interface; null when the process has none.
const InterfaceMarshaller* FindMarshaller(REFIID iid);

struct Message;
// The proxy of the interface `iid` of the new object that `reply` (to a
// Create or a QueryInterface on `connection`) names, in *object; the reply's
// failure when it carries one. E_NOINTERFACE (the server's entry released)
// when this process has no proxy for the interface.
HRESULT MakeProxyOf(const std::shared_ptr<Connection>& connection, const Message& reply, REFIID iid,
                    void** object);

}  // namespace tolk::rpc
