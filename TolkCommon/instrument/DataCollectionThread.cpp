// The data-collection thread of a detector instrument and its status reader.
#include "Platform/com/ComError.h"
#include "Platform/com/Exceptions.h"
#include "Platform/thread/Event.h"
#include "TolkCommon/instrument/DetectorInstrument.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

// The thread waits on the stop event for this long before each pass, so this sets the pace of the
// data requests; a stop ends the wait early.
constexpr uint32_t kPassMs = 2000;
constexpr int kLongestStartDelayMs = 30000;
// Exit codes for a file exception during a pass. The other ends of the thread give 0, a failed
// data request among them.
constexpr unsigned int kExitDiskFull = 16;
constexpr unsigned int kExitFileError = 32;

// Sends `command` with an empty payload: true when it was sent and answered
// with the command set's success code.
bool Ask(CInstrument& instrument, unsigned int command, CInstrMsg& request, CInstrMsg& reply) {
    // Callers use the same two messages again and again, so both are cleared before each request.
    // The error code is looked at only when SendRequest succeeded.
    request.Reset();
    request.BuildRequest(command);
    reply.Reset();
    reply.SetIsEncoding(false);
    return instrument.SendRequest(&request, &reply) &&
           static_cast<uint32_t>(reply.GetErrorCode()) == instrument.GetCommands()->m_nOk;
}

// Sleeps through the instrument's start delay (one of 1 to 30000 ms; any
// other value is not waited for): false when the stop came meanwhile.
bool WaitStartDelay(CDetectorInstrument& instrument, tolk::Event& stop) {
    // A negative argument reads the delay without changing it.
    const int delay = instrument.DataStartDelay(-1);
    if (delay <= 0 || delay > kLongestStartDelayMs) return true;
    tolk::GetClock().SleepMs(static_cast<uint32_t>(delay));
    // The sleep runs to its end; a stop set meanwhile is noticed here, before the first request.
    if (stop.Wait(0) == tolk::WaitResult::Obtained) return false;
    DiagnosticLog(DiagDebug, "DataThread", "COLLECTION THREAD... start delay is finished");
    return true;
}

// One data request: true when the thread goes on.
bool CollectData(CDetectorInstrument& instrument, CInstrMsg& request, CInstrMsg& reply) {
    PeriodicStatus* status = instrument.CurrentStatus();
    // Errors in the status skip only this pass, and requests resume once the status has none. A
    // failed request, in contrast, returns false and ends the thread.
    if (status && status->HaveErrors()) {
        DiagnosticLog(DiagDebug, "DataThread",
                      "COLLECTION THREAD Alarm received. Skip Getting Data From Instrument...");
        return true;
    }
    if (!Ask(instrument, instrument.GetCommands()->m_nGetData, request, reply)) {
        DiagnosticLog(DiagDebug, "DataThread", "COLLECTION THREAD read error, code <%4X>",
                      static_cast<unsigned int>(reply.GetErrorCode()));
        return false;
    }
    // A reply without encoded data is a valid answer with nothing to accept. A fake instrument's
    // reply is decoded either way.
    if (reply.HasEncodedData() || instrument.IsFakeInstrument()) {
        PeriodicData* data = instrument.CurrentData();
        data->EncodeDecode(reply.GetStream());
        instrument.AcceptData(data);
    }
    return true;
}

// The passes of the thread until it is told to stop or a request fails: the
// exit code.
unsigned int CollectUntilStopped(CDetectorInstrument& instrument, tolk::Event& stop) {
    CInstrMsg request("GetData");
    CInstrMsg reply("Data");
    for (;;) {
        const tolk::WaitResult waited = stop.Wait(kPassMs);
        if (waited == tolk::WaitResult::Obtained) {
            // This runs on the data thread, while StopDataCollection makes the same call on the
            // stopping thread, so an override may be entered from both for one stop.
            instrument.AbortCurrentRun();
            return 0;
        }
        // A timeout is the normal case and means that a pass is due. While the instrument is
        // suspended the thread keeps waiting in the same rhythm and sends nothing.
        if (instrument.IsSuspended() || waited != tolk::WaitResult::TimedOut) continue;
        // A COM error costs one pass and the loop goes on. A file exception ends the thread with
        // 16 for a full disk, else 32. Anything else leaves this function and is caught by
        // DataCollectionThread.
        try {
            if (!CollectData(instrument, request, reply)) return 0;
        } catch (const ComError&) {
            DiagnosticLog(DiagDebug, "Data",
                          "Collection thread experienced a COM error. Continuing.");
        } catch (const CFileException& e) {
            DiagnosticLog(DiagDebug, "Data", "Collection thread failed, shutting down.");
            return e.m_cause == CFileException::diskFull ? kExitDiskFull : kExitFileError;
        }
    }
}

}  // namespace

unsigned int InstrumentCommands::DataCollectionThread(void* argument) {
    auto* instrument = static_cast<CDetectorInstrument*>(argument);
    unsigned int exitCode = 0;
    try {
        tolk::Event* stop = instrument ? instrument->GetStopCollectionEventPtr() : nullptr;
        InstrumentCommands* commands = stop ? instrument->GetCommands() : nullptr;
        PeriodicData* data = instrument ? instrument->CurrentData() : nullptr;
        // Without a command set, a place for the data or a supported data command there is nothing
        // to collect.
        if (!commands || !data || !commands->IsSupportedCommand(commands->m_nGetData)) return 0;
        DiagnosticLog(DiagDebug, "DataThread", "COLLECTION THREAD... starting");
        if (!WaitStartDelay(*instrument, *stop)) return 0;
        data->Reset();
        exitCode = CollectUntilStopped(*instrument, *stop);
    } catch (...) {
        // Any other failure ends the collection as well.
    }
    // Wakes a StopDataCollection that is waiting for the thread. Exceptions are swallowed above so
    // that this line is reached after a failure too.
    if (tolk::Event* stopped = instrument->GetStoppedEventPtr()) stopped->Set();
    DiagnosticLog(DiagDebug, "Data", "Collection thread stopping NOW");
    return exitCode;
}

bool InstrumentCommands::DataThreadGetInstrumentStatus(CInstrument* instrument) {
    bool result = false;
    try {
        DiagnosticLog(DiagDebug, "DataThread", "Reading status for data thread");
        PeriodicStatus* status = instrument ? instrument->CurrentStatus() : nullptr;
        // An instrument that is not ready is not asked at all.
        if (!status || !instrument->IsReady()) return false;
        InstrumentCommands* commands = instrument->GetCommands();
        CInstrMsg request("GetStatus");
        CInstrMsg reply("Status");
        if (Ask(*instrument, commands->m_nGetStatus, request, reply)) {
            status->EncodeDecode(reply.GetStream());
            result = true;
        }
        if (commands->IsSupportedCommand(commands->m_nGetAlarm) && status->HaveErrors()) {
            // From here the result depends on the alarm alone: a status with errors counts as read
            // only when its alarm was fetched and decoded too.
            result = false;
            PeriodicAlarm* alarm = instrument->CurrentAlarm();
            if (Ask(*instrument, commands->m_nGetAlarm, request, reply) && alarm) {
                alarm->EncodeDecode(reply.GetStream());
                result = true;
            }
        }
    } catch (...) {
        result = false;
    }
    return result;
}
