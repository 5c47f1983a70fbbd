/*
 * Keeps the table of shared connections, a block of slots that hold a name, an id and a count of
 * users. MakeConnection searches by name and builds a transport on a miss or on request; Lookup
 * turns an id back into a pointer; DropConnection gives up one user and, after the last, closes
 * and deletes the object. Table operations run under one named mutex, while g_serverLock guards
 * only the making and discarding of the server object.
 */
#include "TolkCommon/connections/ConnectionServer.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <string_view>

#include "Platform/process/ProcessState.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/SecurityAttrib.h"

namespace {

constexpr uint32_t kLockWaitMs = 10000;

// Used unless SetConnectionDataPtr names another block. Its zeros mean that every slot starts free
// and the first id is 1.
ConnectionData g_ownBlock{};
std::atomic<ConnectionData*> g_block{&g_ownBlock};

// Holds the table's mutex for a scope; logs the operation's time-out.
class TableLock {
public:
    // A time-out is only logged here, so each operation must test Held() and leave without
    // touching the table. MakeConnection keeps its hold while FindConnection and AddConnection
    // take theirs, so the mutex has to let its owner in again.
    TableLock(tolk::NamedMutex* mutex, const char* operation) : m_hold(mutex, kLockWaitMs) {
        if (!m_hold.Held()) DiagnosticLog(DiagError, "Timeout", "%s", operation);
    }
    bool Held() const { return m_hold.Held(); }

private:
    tolk::NamedMutexHold m_hold;
};

// Zeroing the whole field first keeps a terminator after the longest name. A 35-byte name is
// stored as its first 30 bytes and a zero.
void StoreName(CActiveConnection& slot, const std::string& name) {
    std::memset(slot.m_szConfigName, 0, sizeof slot.m_szConfigName);
    std::memcpy(slot.m_szConfigName, name.data(),
                std::min(name.size(), CActiveConnection::kNameBytes));
}

}  // namespace

CConnectionServer::CConnectionServer() {
    CSecurityAttrib security;
    m_lock = tolk::NamedMutex::Open("CONNECTIONSERVERLOCK", *security.GetFullAccessAttributes());
}

CConnectionServer::~CConnectionServer() = default;

void CConnectionServer::LetGo() {
    if (m_lock) m_lock->LetGo();
}

// Null brings back the process's own block. Nothing is moved between blocks, so connections
// entered in the old one are no longer found.
void CConnectionServer::SetConnectionDataPtr(ConnectionData* block) {
    g_block.store(block ? block : &g_ownBlock);
}

ConnectionData& CConnectionServer::Data() {
    return *g_block.load();
}

int32_t CConnectionServer::MakeConnection(const std::string& configuration, CommType type,
                                          InstrumentCommands* commands, CConnection* custom,
                                          bool forceNew, bool* found) {
    // Cleared before the lock is tried, so that a caller reads false on the failing paths too.
    if (found) *found = false;
    // The hold lasts from the search to the entry; otherwise two users of one name could both find
    // nothing and make two connections.
    TableLock lock(m_lock.get(), "CConnectionServer::MakeConnection");
    if (!lock.Held()) return 0;
    const char* name = configuration.c_str();
    DiagnosticLog(DiagDebug, "DEBUG", "MakeConnection( %.20s )", name);
    CActiveConnection* slot = FindConnection(configuration);
    // The base IsReady answers false for a Disconnected connection, so the entry is put back to
    // Idle before a new user gets it.
    if (slot && slot->m_pConnection->GetState() == CConnection::Disconnected) {
        slot->m_pConnection->SetState(CConnection::Idle);
    }
    // With forceNew one name can fill several slots; a later search by that name gives the first
    // of them.
    if (forceNew) {
        DiagnosticLog(DiagDebug, "DEBUG", "MakeConnection( %.20s ) CREATING NEW CONNECTION", name);
    } else if (slot) {
        ++slot->m_nRefCount;
        DiagnosticLog(DiagDebug, "DEBUG", "MakeConnection( %.20s ) found 0x%08lx", name,
                      static_cast<unsigned long>(slot->m_nId));
        if (found) *found = true;
        return slot->m_nId;
    } else {
        DiagnosticLog(DiagDebug, "DEBUG", "MakeConnection( %.20s ) found none", name);
    }

    std::unique_ptr<CConnection> transport;
    CConnection* connection = nullptr;
    if (type == CommCustom) {
        DiagnosticLog(DiagDebug, "DEBUG", "Creating CUSTOM connection for %s", name);
        // Kept out of the unique_ptr, so a custom object that finds no slot is not deleted here.
        connection = custom;
    } else {
        transport = MakeTransport(configuration, type, commands);
        connection = transport.get();
    }
    int32_t id = connection ? AddConnection(connection) : 0;
    // With id 0 the transport stays in its unique_ptr and is deleted on return.
    if (id != 0) {
        connection->m_nId = id;
        transport.release();  // the table owns it now
    }
    DiagnosticLog(DiagDebug, "DEBUG", "MakeConnection( %.20s ) created 0x%08lx", name,
                  static_cast<unsigned long>(id));
    return id;
}

// CommCustom has no case here because MakeConnection handles it; an unknown type gives null, which
// the caller turns into id 0.
std::unique_ptr<CConnection> CConnectionServer::MakeTransport(const std::string& configuration,
                                                              CommType type,
                                                              InstrumentCommands* commands) {
    const char* name = configuration.c_str();
    TransportKind kind;
    switch (type) {
        case CommGpib:
            DiagnosticLog(DiagDebug, "DEBUG", "Creating GPIB connection for %s", name);
            kind = TransportKind::Gpib;
            break;
        case CommSerial:
            DiagnosticLog(DiagDebug, "DEBUG", "Creating Serial connection for %s", name);
            kind = TransportKind::Serial;
            break;
        case CommEthernet:
            if (CConnection::OsSupportsWinHttp()) {
                DiagnosticLog(DiagDebug, "DEBUG", "Creating WinHttp ETHERNET connection for %s",
                              name);
                kind = TransportKind::EthernetWinHttp;
            } else {
                DiagnosticLog(DiagDebug, "DEBUG", "Creating Wininet ETHERNET connection for %s",
                              name);
                kind = TransportKind::EthernetWinInet;
            }
            break;
        case CommSocket:
            DiagnosticLog(DiagDebug, "DEBUG", "Creating Socket connection for %s", name);
            kind = TransportKind::Socket;
            break;
        default:
            DiagnosticLog(DiagDebug, "DEBUG", "Invalid connection type requested for %s", name);
            return nullptr;
    }
    // The leading :: is needed, as the plain name would find this member function.
    return ::MakeTransport(kind, commands, configuration);
}

CActiveConnection* CConnectionServer::FindConnection(const std::string& configuration) {
    TableLock lock(m_lock.get(), "CConnectionServer::FindConnection");
    if (!lock.Held()) return nullptr;
    for (CActiveConnection& slot : Data().m_Slots) {
        std::string_view stored(slot.m_szConfigName,
                                strnlen(slot.m_szConfigName, sizeof slot.m_szConfigName));
        if (slot.m_pConnection && stored == configuration) return &slot;
    }
    return nullptr;
}

int32_t CConnectionServer::AddConnection(CConnection* connection) {
    TableLock lock(m_lock.get(), "CConnectionServer::AddConnection");
    if (!lock.Held()) return 0;
    ConnectionData& data = Data();
    for (CActiveConnection& slot : data.m_Slots) {
        if (slot.m_pConnection) continue;
        slot.m_pConnection = connection;
        slot.m_nRefCount = 1;
        // The name comes from the connection itself, so a custom object is found later under its
        // own ConfigName().
        StoreName(slot, connection->ConfigName());
        // Counted up before use: after id 4 comes 5, and 0 stays free to mean failure.
        slot.m_nId = ++data.m_nLastId;
        return slot.m_nId;
    }
    return 0;
}

int CConnectionServer::ReleaseConnection(CConnection* connection) {
    TableLock lock(m_lock.get(), "CConnectionServer::ReleaseConnection");
    if (!lock.Held()) return -1;
    if (!connection) return 0;
    for (CActiveConnection& slot : Data().m_Slots) {
        if (slot.m_pConnection != connection) continue;
        // With two users the first call answers 1; the second clears the slot and answers 0. The
        // slot is emptied before DropConnection deletes the object, so Lookup cannot hand out a
        // connection that is being closed.
        if (--slot.m_nRefCount > 0) return slot.m_nRefCount;
        slot = CActiveConnection{};
        return 0;
    }
    return 0;
}

// Adds no user: the pointer is good only while somebody still counts as a user of the connection.
CConnection* CConnectionServer::Lookup(int32_t id) {
    TableLock lock(m_lock.get(), "CConnectionServer::Lookup");
    if (!lock.Held()) return nullptr;
    for (const CActiveConnection& slot : Data().m_Slots) {
        if (slot.m_pConnection && slot.m_nId == id) return slot.m_pConnection;
    }
    return nullptr;
}

namespace {

// The process's table: made on first use and never freed, so that
// connections dropped while the process ends still find it.
std::mutex g_serverLock;
CConnectionServer* g_server = nullptr;

CConnectionServer* TheServer() {
    std::lock_guard lock(g_serverLock);
    if (!g_server) {
        DiagnosticLog(DiagDebug, "DEBUG",
                      "Instantiating CConnectionServer in PrepareConnectionsList()");
        g_server = new CConnectionServer;
    }
    return g_server;
}

// The connections that the process's own table still holds are dropped and
// the table goes back to its own block; the table's mutex was opened in the
// IPC namespace of its day, so the server goes too.
const tolk::ProcessStateReset g_forgetServer([] {
    // Comes first, because DropConnection works on the current block and the loop below walks the
    // own one.
    CConnectionServer::SetConnectionDataPtr(nullptr);
    for (CActiveConnection& slot : g_ownBlock.m_Slots) {
        // One drop removes one user, so a slot with three users takes three rounds. A negative
        // answer means that the mutex was not obtained; the server is then kept.
        while (slot.m_pConnection) {
            if (CConnection::DropConnection(slot.m_pConnection) < 0) return;
        }
    }
    // Taken only after the drops: DropConnection reaches TheServer, which locks this same
    // non-recursive mutex.
    std::lock_guard lock(g_serverLock);
    delete g_server;
    g_server = nullptr;
});

// A process that ends lets go of the table's mutex, so that the last one to
// end removes its name; connections dropped while it ends still use it.
struct LetGoAtEnd {
    ~LetGoAtEnd() {
        std::lock_guard lock(g_serverLock);
        if (g_server) g_server->LetGo();
    }
} const g_letGoAtEnd;

}  // namespace

bool CConnection::PrepareConnectionsList() {
    return TheServer() != nullptr;
}

CConnection* CConnection::Lookup(int32_t id) {
    return PrepareConnectionsList() ? TheServer()->Lookup(id) : nullptr;
}

int CConnection::DropConnection(CConnection* connection) {
    if (!PrepareConnectionsList()) return 0;
    int left = TheServer()->ReleaseConnection(connection);
    // Covers both the users left and -1; in either case the object must stay alive.
    if (left != 0) return left;
    if (connection) {
        // Called before the delete, while the object is whole and the transport's own override is
        // still reached. The table's mutex is no longer held by then.
        connection->close();
        delete connection;
    }
    return 0;
}
