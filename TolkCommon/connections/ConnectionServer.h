// The process's connection table: every instrument object that names the same
// configuration shares one connection. The table makes the transport for a
// CommType (or takes the caller's own object), enters it with an id and a
// reference count, finds it by name or id, and releases it when its last
// user drops it (CConnection::DropConnection, which then closes and deletes
// it). Every operation holds the machine-wide mutex "CONNECTIONSERVERLOCK",
// waiting at most 10 s.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/ipc/NamedMutex.h"
#include "TolkCommon/connections/Connection.h"

// One slot of the table. A slot is free when its connection is null, whatever
// its other fields hold.
struct CActiveConnection {
    static constexpr size_t kNameBytes = 30;

    CConnection* m_pConnection;
    char m_szConfigName[kNameBytes + 1];  // the name cut to 30 bytes
    int32_t m_nId;
    int32_t m_nRefCount;
};

// The table's data: a plain block, empty when filled with zeros (as
// `ConnectionData block{};` makes it). Ids come from m_nLastId and are never
// reused.
struct ConnectionData {
    static constexpr int kSlots = 20;

    CActiveConnection m_Slots[kSlots];
    int32_t m_nLastId;
};

class CConnectionServer {
public:
    CConnectionServer();
    ~CConnectionServer();
    CConnectionServer(const CConnectionServer&) = delete;
    CConnectionServer& operator=(const CConnectionServer&) = delete;

    // The table uses `block` from now on (not copied: the caller keeps it
    // alive while connections exist). Call before the first connection.
    static void SetConnectionDataPtr(ConnectionData* block);

    // The id of the connection for `configuration`: the one the table holds
    // (one more user; *found true) unless `forceNew`, else a new one made for
    // `type` (`custom` for CommCustom, which the table then owns). 0 when
    // nothing could be made or the table is full: a transport made for the
    // call is then deleted, a custom object stays its caller's.
    int32_t MakeConnection(const std::string& configuration, CommType type,
                           InstrumentCommands* commands, CConnection* custom, bool forceNew,
                           bool* found);
    // One user less: the users left (0 also frees the slot, or when the
    // connection is in no slot); -1 when the table could not be locked.
    int ReleaseConnection(CConnection* connection);
    // The connection with that id, or null.
    CConnection* Lookup(int32_t id);
    // At the process's end: the process gives up its part in the table's
    // mutex (its name goes with the last process that holds it) while the
    // table stays usable for connections dropped meanwhile.
    void LetGo();

private:
    static ConnectionData& Data();
    // The slot of the first connection with exactly that name, or null.
    CActiveConnection* FindConnection(const std::string& configuration);
    // Enters the connection in the first free slot: its new id, 0 when full.
    int32_t AddConnection(CConnection* connection);
    std::unique_ptr<CConnection> MakeTransport(const std::string& configuration, CommType type,
                                               InstrumentCommands* commands);

    std::unique_ptr<tolk::NamedMutex> m_lock;
};
