#include "Platform/rpc/Activation.h"

#include <signal.h>
#include <unistd.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/com/ClassFactory.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/io/FdWait.h"
#include "Platform/io/FileLock.h"
#include "Platform/io/UnixSocket.h"
#include "Platform/process/ProcessState.h"
#include "Platform/process/StartProgram.h"
#include "Platform/rpc/Connection.h"
#include "Platform/rpc/Endpoint.h"
#include "Platform/rpc/Marshallers.h"
#include "Platform/rpc/RpcReport.h"
#include "Platform/text/Format.h"

namespace tolk::rpc {

namespace {

// The connections of this process, one per server program's socket.
class Connections {
public:
    std::shared_ptr<Connection> Find(const std::string& path) {
        std::lock_guard hold(m_lock);
        auto found = m_byPath.find(path);
        if (found == m_byPath.end()) return nullptr;
        if (found->second->Alive()) return found->second;
        m_byPath.erase(found);
        return nullptr;
    }
    // Keeps `made` unless another thread connected meanwhile; the one kept.
    std::shared_ptr<Connection> Keep(const std::string& path, std::shared_ptr<Connection> made) {
        std::lock_guard hold(m_lock);
        std::shared_ptr<Connection>& kept = m_byPath[path];
        if (!kept || !kept->Alive()) kept = std::move(made);
        return kept;
    }
    // Stops handing out `connection` for new objects.
    void Leave(const std::string& path, const std::shared_ptr<Connection>& connection) {
        std::lock_guard hold(m_lock);
        auto found = m_byPath.find(path);
        if (found != m_byPath.end() && found->second == connection) m_byPath.erase(found);
    }
    void Clear() {
        std::map<std::string, std::shared_ptr<Connection>> dropped;  // ended outside the lock
        std::lock_guard hold(m_lock);
        dropped.swap(m_byPath);
    }

private:
    std::mutex m_lock;
    std::map<std::string, std::shared_ptr<Connection>> m_byPath;
};

Connections& AllConnections() {
    static auto* connections = new Connections;  // proxies may outlive static destruction
    return *connections;
}

const ProcessStateReset g_forgetConnections([] { AllConnections().Clear(); });

// A connection to the live endpoint at `path`, or none; a server of another
// user is refused.
std::shared_ptr<Connection> ConnectTo(const std::string& path) {
    UniqueFd socket = ConnectUnix(path);
    if (!socket) return nullptr;
    if (!PeerIsSameUser(socket.Get())) {
        const std::optional<ucred> peer = PeerCredentials(socket.Get());
        ReportRefusal(
            Format("Refused the local server at %s: it runs as user %d, not as this "
                   "user (%u)",
                   path.c_str(), peer ? static_cast<int>(peer->uid) : -1,
                   static_cast<unsigned>(::geteuid())));
        return nullptr;
    }
    return AllConnections().Keep(path, std::make_shared<Connection>(std::move(socket)));
}

// Ends the program this process started for `clsid` (the process group
// `group`), which did not offer the class in time: it would otherwise run
// on, serving nobody.
void EndUnservingProgram(REFCLSID clsid, const std::string& program, pid_t group) {
    if (::kill(-group, SIGKILL) != 0) return;  // it has ended on its own
    ReportRefusal(Format("Ended %s (process group %d): it did not offer class %s within %d s",
                         program.c_str(), static_cast<int>(group), GuidToString(clsid).c_str(),
                         static_cast<int>(kStartPatience.count())));
}

// The connection to the server program of the class, started when needed.
HRESULT ReachServer(REFCLSID clsid, const std::string& path,
                    std::shared_ptr<Connection>& connection) {
    connection = AllConnections().Find(path);
    if (!connection) connection = ConnectTo(path);
    if (connection) return S_OK;
    std::string program;
    if (FAILED(FindLocalServer(clsid, program))) return REGDB_E_CLASSNOTREG;
    const Clock::TimePoint deadline = GetClock().Now() + kStartPatience;
    OutsideWait waiting(deadline);
    // The client that starts the server holds the start lock, and removes
    // its file before letting go (a newcomer then locks a file of its own).
    struct StartLock {
        std::string path;
        UniqueFd fd;
        ~StartLock() {
            if (fd) ::unlink(path.c_str());
        }
    } startLock{path + ".lock", {}};
    bool started = false;
    pid_t startedGroup = 0;
    for (;;) {
        connection = ConnectTo(path);
        if (connection) return S_OK;
        if (!startLock.fd) {
            bool busy = false;
            startLock.fd = TryLockFile(startLock.path, &busy);
            if (!startLock.fd && !busy) return CO_E_SERVER_EXEC_FAILURE;
            // With the lock, look once more: its last holder may have started it.
            if (startLock.fd) continue;
        }
        if (startLock.fd && !started) {
            started = true;
            if (!LaunchDetachedProgram({program, "-Embedding"}, {}, nullptr, &startedGroup))
                return CO_E_SERVER_EXEC_FAILURE;
        }
        if (!PauseBefore(deadline)) {
            if (startedGroup > 0) EndUnservingProgram(clsid, program, startedGroup);
            return CO_E_SERVER_EXEC_FAILURE;
        }
    }
}

// The class object as the client holds it: creations and locks go to the
// server program of the class.
class RemoteClassFactory final : public ComObject<IClassFactory> {
public:
    RemoteClassFactory(const CLSID& clsid, std::string path, std::shared_ptr<Connection> connection)
        : m_clsid(clsid), m_path(std::move(path)), m_connection(std::move(connection)) {}

    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        Message request;
        request.kind = Kind::Create;
        request.guid = m_clsid;
        request.iid = iid;
        Message reply;
        std::shared_ptr<Connection> connection = Current();
        bool answered = connection->Call(request, reply);
        // A server that has gone or is stopping is left for a fresh one.
        if (!answered || reply.hr == CO_E_SERVER_STOPPING) {
            AllConnections().Leave(m_path, connection);
            if (HRESULT hr = Reconnect(connection); FAILED(hr)) return hr;
            answered = connection->Call(request, reply);
        }
        if (!answered) return connection->EndReason();
        return MakeProxyOf(connection, reply, iid, object);
    }

    HRESULT LockServer(BOOL lock) override {
        Message request;
        request.kind = Kind::LockServer;
        request.guid = m_clsid;
        request.lock = lock != 0;
        Message reply;
        const std::shared_ptr<Connection> connection = Current();
        if (!connection->Call(request, reply)) return connection->EndReason();
        return reply.hr;
    }

private:
    std::shared_ptr<Connection> Current() {
        std::lock_guard hold(m_lock);
        return m_connection;
    }
    HRESULT Reconnect(std::shared_ptr<Connection>& connection) {
        HRESULT hr = ReachServer(m_clsid, m_path, connection);
        if (FAILED(hr)) return hr;
        std::lock_guard hold(m_lock);
        m_connection = connection;
        return S_OK;
    }

    const CLSID m_clsid;
    const std::string m_path;
    std::mutex m_lock;
    std::shared_ptr<Connection> m_connection;
};

}  // namespace

HRESULT GetLocalServerClassObject(REFCLSID clsid, REFIID iid, void** object) {
    *object = nullptr;
    const std::optional<std::string> path = EndpointPath(clsid);
    if (!path) return CO_E_SERVER_EXEC_FAILURE;
    std::shared_ptr<Connection> connection;
    if (HRESULT hr = ReachServer(clsid, *path, connection); FAILED(hr)) return hr;
    CComPtr<IClassFactory> factory(new RemoteClassFactory(clsid, *path, std::move(connection)));
    return factory->QueryInterface(iid, object);
}

}  // namespace tolk::rpc
