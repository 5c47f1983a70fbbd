// The transactions of a controller that speaks ASCII commands on the
// IEEE-488 bus through a Remote in bus mode: a command is one write of its
// text (the transport marks the last byte with END), a query a write and a
// read of the reply, up to 600 characters.
//
// Each transaction is one exchange of the bus port (TolkCommon/bus; one try,
// waiting up to 10000 ms for the bus), which lets the bus go before the
// next, so the commands of one operation may interleave with other
// processes' transactions. The Remote's transfers run within the
// transaction's exchange, and a transaction made inside a caller's exchange
// (a connection binding its address) runs within the caller's.
//
// A transaction that fails answers false: the bus not obtained (nothing is
// sent), a write that reports 0 bytes, a read that brings nothing, or an
// exception from the transport (logged at level 4 under the controller's
// category). A query still attempts its read after a failed write. Nothing
// is thrown to the caller.
//
// One caller at a time uses one object. The Remote is not owned and must
// outlive the controller.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "TolkCommon/bus/BusPort.h"

class Remote;

// One step of a controller's read: the text sent and how the reply lands in
// the record.
template <typename Record>
struct ControllerQuery {
    const char* command;
    // Reads the reply into the record; null for a command without reply.
    void (*read)(std::string_view reply, Record& record);
};

class AsciiBusController {
public:
    static constexpr int kReplyLength = 600;

    // Opens the bus port; sends nothing. `logCategory` must outlive the
    // object (a literal).
    AsciiBusController(Remote* remote, const char* logCategory);
    virtual ~AsciiBusController();
    AsciiBusController(const AsciiBusController&) = delete;
    AsciiBusController& operator=(const AsciiBusController&) = delete;

protected:
    // One command; true when it went out.
    bool sendBuffer(const std::string& command);
    // One query; true when it went out and a reply came, whose text (up to
    // its first NUL) is then in `reply`.
    bool sendReceiveBuffer(const std::string& command, std::string& reply);
    // Sends the steps in order and reads the replies into `record`; false at
    // the first failed transaction, else the record's read flag is set.
    template <typename Record>
    bool ReadAll(std::span<const ControllerQuery<Record>> steps, Record& record) {
        std::string reply;
        for (const ControllerQuery<Record>& step : steps) {
            const bool done =
                step.read ? sendReceiveBuffer(step.command, reply) : sendBuffer(step.command);
            if (!done) return false;
            if (step.read) step.read(reply, record);
        }
        record.m_bRead = true;
        return true;
    }

    Remote* m_pRemote;  // not owned

private:
    bool Send(const std::string& command);
    // Runs `exchange` as one exchange on the bus; false when the bus was not
    // obtained (nothing run) or the exchange failed or threw.
    bool Transaction(const std::string& command, const char* operation,
                     const std::function<bool()>& exchange);

    BusPort m_bus;
    const char* m_logCategory;
};
