// The requests of an instrument: one transaction, the status poll, the alarm,
// configuration and information reads and the exclusive-access request.
#include <cstring>
#include <stdexcept>

#include "Platform/text/Utf.h"
#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/packets/CommandRecords.h"
#include "TolkCommon/packets/PeriodicRecords.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

// Text bytes without the terminator; the copy in RequestExclusive adds one for it.
constexpr size_t kExclusiveTextBytes = 256;

}  // namespace

// Runs one exchange on the instrument's connection. True means only that the exchange worked;
// whether the instrument accepted the command is in the reply's error code, which SendCommand
// checks. For a fake instrument the reply stays untouched, so methods that decode a reply, such as
// GetParameter, answer for it before they come here.
bool CInstrument::SendRequest(CInstrMsg* request, CInstrMsg* reply) {
    if (IsFakeInstrument()) return true;
    CConnection* connection = GetConnection();
    if (!connection) {
        DiagnosticLog(DiagDebug, "DEBUG", "SendRequest %d , 0x%08lx) LOOKUP FAILED",
                      static_cast<int>(request->GetCommandId()),
                      static_cast<unsigned long>(m_lConnectionId));
        return false;
    }
    DiagnosticLog(DiagDebug, "DEBUG", "SendRequest %d (%s, 0x%08lx)",
                  static_cast<int>(request->GetCommandId()), connection->ConfigName().c_str(),
                  static_cast<unsigned long>(m_lConnectionId));
    try {
        // The reply is emptied and switched to decoding before the exchange, so that the same
        // stream operators that write a request read from it afterwards.
        reply->Reset();
        reply->SetIsEncoding(false);
        const int result = connection->Transact(request, reply);
        // An unknown command is only logged. The exchange itself worked, so the result is still
        // true and the caller finds the code in the reply.
        if (result == 0 && m_pCommands &&
            static_cast<uint32_t>(reply->GetErrorCode()) == m_pCommands->m_nUnknownCommand) {
            DiagnosticLog(DiagEvent, "Error", "Instrument replied 'Unknown Command'");
        }
        return result == 0;
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception thrown in SendRequest");
        return false;
    }
}

// Gives the command set or throws, so service operations can use it without a check of their own.
// Methods that treat a missing set as an ordinary failure test m_pCommands instead.
InstrumentCommands& CInstrument::Commands() {
    if (!m_pCommands) throw std::logic_error("The instrument has no command set.");
    return *m_pCommands;
}

bool CInstrument::SendBuiltRequest(unsigned int command, CInstrMsg& request, CInstrMsg& reply) {
    // Encoding does not report an overflow at each field; the stream remembers it. The test has to
    // come before the request is built, or an incomplete message would be sent.
    if (request.GetStream().Failed())
        throw std::length_error("The request does not fit into one message.");
    request.BuildRequest(command);
    return SendRequest(&request, &reply);
}

// True means the reply carries the OK code and may be decoded. A missing command set, a failed
// exchange and any other code give false; a request that is too long throws, so callers need a
// handler.
bool CInstrument::SendCommand(unsigned int command, CInstrMsg& request, CInstrMsg& reply) {
    if (!m_pCommands || !SendBuiltRequest(command, request, reply)) return false;
    if (static_cast<uint32_t>(reply.GetErrorCode()) == m_pCommands->m_nOk) return true;
    DiagnosticLog(DiagError, "Error", "SendRequest failed: return count = %d",
                  reply.GetBufferByteCount());
    return false;
}

// Disconnected and not present end the operation. An instrument that is merely not ready is logged
// and the operation goes on.
bool CInstrument::CheckConnectionFor(const char* disconnected, const char* notPresent,
                                     const char* unavailable) {
    if (GetConnectionState() == CConnection::Disconnected) {
        DiagnosticLog(DiagEvent, "Error", "%s", disconnected);
        return false;
    }
    if (!IsPresent()) {
        DiagnosticLog(DiagEvent, "Error", "%s", notPresent);
        return false;
    }
    if (!IsReady()) DiagnosticLog(DiagEvent, "Error", "%s", unavailable);
    return true;
}

bool CInstrument::AcquireInstrumentStatus() {
    try {
        // Restarted on every poll, even one that fails below. IsPolledAtHighFrequency reads the
        // elapsed time of the same watchdog, so it has to be asked before this restart to see the
        // gap since the previous poll.
        m_RemoteWatchdog.Restart(0);
        if (IsFakeInstrument()) return true;
        if (!CheckConnectionFor("AcquireInstrumentStatus for disconnected instrument",
                                "Status requested of disconnected instrument",
                                "Status requested of unavailable instrument"))
            return false;
        PeriodicStatus* status = CurrentStatus();
        if (!status) return false;
        // Cleared before the request and set only after decoding, so a poll that fails or throws
        // leaves the status marked as unread. GetAlarm depends on that mark.
        status->WasRead() = false;
        CConnection* connection = GetConnection();
        // The elapsed run time comes from the connection and not from the instrument's reply; -1
        // stands for no connection.
        status->m_fRunElapsedTime = connection ? connection->GetRunElapsedTime() : -1.0f;

        CInstrMsg request("GetStatus");
        CInstrMsg reply("Status");
        if (!SendCommand(m_pCommands->m_nGetStatus, request, reply)) {
            // One failed poll is enough to mark the connection as disconnected, and an error code
            // in the reply counts as failure. The next poll then ends in CheckConnectionFor until
            // the state is changed elsewhere.
            SetConnectionState(CConnection::Disconnected);
            return false;
        }
        status->EncodeDecode(reply.GetStream());
        status->WasRead() = true;
        return true;
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception in AcquireInstrumentStatus");
        return false;
    }
}

// Needs a preceding status poll: the alarm is requested only if the status was read and reports
// errors. True means that an active alarm was read and logged; a reply without an active alarm
// gives false although the record was updated.
bool CInstrument::GetAlarm() {
    try {
        PeriodicStatus* status = CurrentStatus();
        PeriodicAlarm* alarm = CurrentAlarm();
        if (!status || !alarm || !IsSupportedCommand(m_pCommands->m_nGetAlarm) ||
            !status->WasRead() || !status->HaveErrors())
            return false;
        alarm->WasRead() = false;
        CInstrMsg request("GetAlarm");
        CInstrMsg reply("Alarm");
        request.BuildRequest(m_pCommands->m_nGetAlarm);
        if (!SendRequest(&request, &reply)) return false;
        if (static_cast<uint32_t>(reply.GetErrorCode()) != m_pCommands->m_nOk) {
            DiagnosticLog(DiagError, "Alarm", "Failed to read the alarm text!");
            return false;
        }
        alarm->EncodeDecode(reply.GetStream());
        alarm->WasRead() = true;
        if (!alarm->IsActive()) return false;
        DiagnosticLog(DiagError, "Alarm", "%s", alarm->Text());
        return true;
    } catch (...) {
        return false;
    }
}

// Common path of the configuration and information reads. As in the status poll, the record counts
// as read only after complete decoding, so false may leave old values in it with the mark cleared.
bool CInstrument::AcquireRecord(CommandData* record, unsigned int command, const char* operation) {
    try {
        if (IsFakeInstrument()) return true;
        if (!record) return false;
        record->WasRead() = false;
        CInstrMsg request(operation);
        CInstrMsg reply(operation);
        if (!SendCommand(command, request, reply)) return false;
        record->EncodeDecode(reply.GetStream());
        record->WasRead() = true;
        return true;
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception in %s", operation);
        return false;
    }
}

bool CInstrument::AcquireInstrumentConfiguration() {
    // Must precede the use of m_pCommands in the next statement. Without a command set only a fake
    // instrument succeeds.
    if (!m_pCommands) return IsFakeInstrument();
    return AcquireRecord(CurrentConfig(), m_pCommands->m_nGetConfiguration,
                         "AcquireInstrumentConfig");
}

bool CInstrument::AcquireInstrumentInfo() {
    if (!m_pCommands) return IsFakeInstrument();
    return AcquireRecord(CurrentInfo(), m_pCommands->m_nGetInfo, "AcquireInstrumentInfo");
}

// Sends a text and returns the instrument's flag and answer. Both outputs are optional. They are
// not written on failure, nor for a fake instrument although that returns true, so callers should
// initialise them.
bool CInstrument::RequestExclusive(const OLECHAR* text, unsigned char* flag, BSTR* replyText) {
    try {
        if (IsFakeInstrument()) return true;
        if (!CheckConnectionFor("RequestExclusive for disconnected instrument",
                                "RequestExclusive requested of disconnected instrument",
                                "RequestExclusive requested of unavailable instrument"))
            return false;
        if (!m_pCommands) return false;
        RequestExclusiveData record;
        // Null is sent as empty text. The limit applies to the UTF-8 form, where one character can
        // take several bytes, so fewer than 256 characters may fit.
        tolk::CopyText(record.m_szText, kExclusiveTextBytes + 1,
                       tolk::Utf16ToUtf8(text ? text : u"").c_str());
        CInstrMsg request("RequestExclusive");
        CInstrMsg reply("RequestExclusive");
        record.EncodeDecode(request.GetStream());
        if (!SendCommand(m_pCommands->m_nRequestExclusive, request, reply)) return false;
        // The same record serves both directions: the first call wrote it to the request, this one
        // overwrites it with the reply. The text sent is gone afterwards.
        record.EncodeDecode(reply.GetStream());
        if (flag) *flag = record.m_byFlag1;
        if (replyText) *replyText = tolk::BstrFromUtf8(record.m_szText);
        return true;
    } catch (...) {
        DiagnosticLog(DiagError, "Exception", "Exception in RequestExclusive");
        return false;
    }
}
