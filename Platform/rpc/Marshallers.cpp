/*
 * Keeps the table that leads from an interface id to its proxy maker and stub, and implements the
 * client's handle on a server object. Registrations fill the table, and FindMarshaller reads it.
 * When a reply names a new object, MakeProxyOf wraps its number in a RemoteObject and has the
 * interface's marshaller build a proxy around it. The RemoteObject sends its requests over the
 * shared Connection and gives the server's entry back when it is destroyed.
 */
#include "Platform/rpc/Marshallers.h"

#include <map>
#include <mutex>

#include "Platform/rpc/Connection.h"
#include "Platform/rpc/RpcReport.h"
#include "Platform/text/Format.h"

namespace tolk::rpc {

namespace {

class Marshallers {
public:
    void Add(const InterfaceMarshaller& marshaller) {
        std::lock_guard hold(m_lock);
        // A second registration of the same interface replaces the first.
        m_byIid[marshaller.iid] = marshaller;
    }
    const InterfaceMarshaller* Find(REFIID iid) {
        std::lock_guard hold(m_lock);
        auto found = m_byIid.find(iid);
        // The pointer is used after the lock is released, which works because a std::map does not
        // move its entries and nothing here erases one.
        return found == m_byIid.end() ? nullptr : &found->second;
    }

private:
    std::mutex m_lock;
    std::map<IID, InterfaceMarshaller> m_byIid;  // entries stay where they are
};

Marshallers& AllMarshallers() {
    // Built on first use, because the order in which static objects of different source files are
    // set up is not fixed. It is not deleted, so lookups during program exit still find it.
    static auto* marshallers = new Marshallers;  // registrations run before main
    return *marshallers;
}

// IUnknown has no methods of its own to call.
HRESULT CallUnknown(IUnknown*, uint32_t, WireReader& arguments, WireWriter&) {
    // QueryInterface and Release travel as frame kinds of their own, so a Call for IUnknown is
    // malformed.
    arguments.Fail();
    return E_NOTIMPL;
}

const MarshallerRegistration g_unknown({IID_IUnknown, MakeProxy<IUnknown, Proxy<IUnknown>>,
                                        CallUnknown});

}  // namespace

// Takes over one entry of the server's table, so a number must be given to one RemoteObject only.
RemoteObject::RemoteObject(std::shared_ptr<Connection> connection, uint32_t object)
    : m_connection(std::move(connection)), m_object(object) {}

RemoteObject::~RemoteObject() {
    Message release;
    release.kind = Kind::Release;
    release.object = m_object;
    // Release has no reply, so the destructor does not wait for the server.
    m_connection->Send(release);
}

bool RemoteObject::Call(uint32_t method, const std::string& arguments, HRESULT& result,
                        std::string& results) {
    Message request;
    request.kind = Kind::Call;
    request.object = m_object;
    request.method = method;
    request.payload = arguments;
    Message reply;
    // False tells only that the connection ended, and leaves both outputs untouched. A failure of
    // the method itself returns true with its HRESULT in `result`.
    if (!m_connection->Call(std::move(request), reply)) return false;
    result = reply.hr;
    results = std::move(reply.payload);
    return true;
}

HRESULT RemoteObject::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    *object = nullptr;
    Message request;
    request.kind = Kind::QueryInterface;
    request.object = m_object;
    request.guid = iid;
    Message reply;
    if (!m_connection->Call(std::move(request), reply)) return RPC_E_DISCONNECTED;
    // The answer is a new server entry with its own RemoteObject, even when the interface was
    // asked for before.
    return MakeProxyOf(m_connection, reply, iid, object);
}

HRESULT MakeProxyOf(const std::shared_ptr<Connection>& connection, const Message& reply, REFIID iid,
                    void** object) {
    *object = nullptr;
    if (FAILED(reply.hr)) return reply.hr;
    // Success without an object contradicts itself, as 0 stands for none.
    if (reply.object == 0) return RPC_E_INVALID_DATA;
    // Made first, so that the server's entry ends also when no proxy can be made.
    auto remote = std::make_shared<RemoteObject>(connection, reply.object);
    const InterfaceMarshaller* marshaller = FindMarshaller(iid);
    if (!marshaller) return E_NOINTERFACE;
    return marshaller->makeProxy(std::move(remote), object);
}

// Checked before sending, because a frame over the limit would end the connection and fail every
// other call waiting on it.
bool ArgumentsCross(REFIID iid, uint32_t method, const WireWriter& arguments) {
    const std::string beyond = BeyondBounds(arguments);
    if (beyond.empty()) return true;
    ReportRefusal(Format("Did not send the call of method %u of interface %s: %s", method,
                         GuidToString(iid).c_str(), beyond.c_str()));
    return false;
}

MarshallerRegistration::MarshallerRegistration(const InterfaceMarshaller& marshaller) {
    AllMarshallers().Add(marshaller);
}

const InterfaceMarshaller* FindMarshaller(REFIID iid) {
    return AllMarshallers().Find(iid);
}

}  // namespace tolk::rpc
