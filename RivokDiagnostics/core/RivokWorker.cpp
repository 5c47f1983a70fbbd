/*
 * Runs the thread that talks to the organizer. After opening the configured organizer it wakes in
 * short passes and polls when the count runs out or a button asked for it; a poll sends the
 * requested commands first and then reads the replies into display texts. Request flags are
 * cleared as they are served. One lock guards the stop flag and the wait, another the texts and
 * entries shared with the window thread, and the organizer's mutex is held around the exchanges.
 */
#include "RivokDiagnostics/core/RivokWorker.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "Platform/clock/Clock.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "Platform/ui/MessageBox.h"
#include "RivokDiagnostics/core/CodeTables.h"
#include "RivokDiagnostics/core/MethodTables.h"
#include "RivokDiagnostics/core/OrganizerConfiguration.h"
#include "RivokDiagnostics/core/RivokDiagnosticsApp.h"
#include "RivokDiagnostics/core/RivokPackets.h"

namespace rivok {

namespace {

using tolk::Format;

// The plain commands in the order the poll sends them, with their flags.
struct PlainCommand {
    int command;
    // A reference, so that the send loop clears the application's own flag and not a copy.
    std::atomic<bool>& flag;
};

std::string Decimal(const char* format, uint32_t value) {
    return Format(format, static_cast<int>(value));
}

}  // namespace

RivokWorker::RivokWorker(CRivokDiagnosticsApp& app) : m_app(app) {}

RivokWorker::~RivokWorker() {
    Stop();
}

void RivokWorker::Start() {
    // Assigning over a joinable std::thread ends the program, so a second Start must not get past
    // this check.
    if (Started()) return;
    m_thread = std::thread([this] { Run(); });
}

void RivokWorker::Stop() {
    {
        // Set under the lock the wait uses, so the worker cannot test m_stop, miss the change and
        // sleep through the notification.
        std::lock_guard guard(m_threadLock);
        m_stop = true;
    }
    // Has to come before the join: a worker waiting for the organizer's mutex gives up on this
    // flag, and without it the join could last as long as another holder keeps the mutex.
    m_app.RequestExit();
    m_wake.notify_all();
    // The check lets Stop run twice, as when the destructor follows an explicit call.
    if (m_thread.joinable()) m_thread.join();
}

bool RivokWorker::OpenOrganizer() {
    const OrganizerConfiguration organizer = ReadOrganizer();
    if (!organizer.AddressUsable()) {
        tolk::ShowMessageBox(kNoAddressText, "", tolk::MessageBoxIcon::Default);
        return false;
    }
    m_app.GetRemote().SetAddress(organizer.address);
    m_app.CreateMutex(organizer.address);
    return true;
}

void RivokWorker::Run() {
    if (!OpenOrganizer()) return;
    RequestFlags& flags = m_app.Flags();
    // Unless a button asks sooner, the first pass counts 2 down to 1 and just waits, and the
    // second reaches 0 and polls.
    int passes = 2;
    std::unique_lock lock(m_threadLock);
    while (!m_stop) {
        // Cleared before the poll, so a press made while the poll runs is kept and brings another
        // at the next pass.
        const bool asked = flags.pollNow.exchange(false);
        if (--passes <= 0 || asked) {
            // Released during the exchanges, because Stop needs this lock to set m_stop.
            lock.unlock();
            Poll();
            lock.lock();
            passes = kPassesPerPoll;
        }
        tolk::GetClock().WaitFor(lock, m_wake, std::chrono::milliseconds(kPassMs),
                                 [this] { return m_stop; });
    }
}

void RivokWorker::Poll() {
    std::function<void()> serviceStep;
    {
        // The step is copied and then called outside the lock, so it can use methods that take
        // m_textsLock. It runs even while polling is not yet allowed.
        std::lock_guard guard(m_textsLock);
        serviceStep = m_serviceStep;
    }
    if (serviceStep) serviceStep();
    if (!m_app.pollAllowed) return;
    // Commands go out before the status is read, so the texts of this poll can already show their
    // effect.
    SendPlainCommands();
    SendMethod();
    SendIdentify();
    ReadAlarm();
    SendSerialNumber();
    ReadStatus();
    ReadValveStatistics();
    // Must follow SendSerialNumber, which clears infoRead, so that a new number is read back
    // within the same poll.
    if (!m_app.infoRead) {
        ReadInstrumentInformation();
        m_app.infoRead = true;
    }
}

void RivokWorker::SendPlainCommands() {
    RequestFlags& f = m_app.Flags();
    std::vector<PlainCommand> commands = {{RivokCommand::StartMethod, f.startRequested},
                                          {RivokCommand::StopMethod, f.stopRequested}};
    for (int i = 0; i < RequestFlags::kToggles; ++i) {
        // The command words run in step with the flags: index 0 gives 1000, index 2 gives 1002
        // (Toggle1) and index 8 gives 1008 (Toggle7).
        commands.push_back({RivokCommand::ToggleAnalyticalPrep + i, f.toggleRequested[i]});
    }
    commands.push_back({RivokCommand::ResetMethod, f.resetRequested});
    commands.push_back({RivokCommand::IdentifyOff, f.identifyStopRequested});
    // Held around the whole batch, so no other holder of the mutex gets in between two commands;
    // Send locks again inside, which relies on Lock being re-entrant. It is taken before the flags
    // are cleared, so giving up leaves the requests standing.
    if (!m_app.Lock()) return;
    for (const PlainCommand& plain : commands) {
        if (!plain.flag.exchange(false)) continue;
        RivokPacket empty(false);
        Send(plain.command, empty);
    }
    m_app.Unlock();
}

void RivokWorker::SendMethod() {
    // Test and clear are one step, and the number is read afterwards. A press in between sends the
    // newer number now and once more at the next poll.
    if (!m_app.Flags().methodRequested.exchange(false)) return;
    RivokMethodPacket method(m_app.Flags().methodNumber);
    Send(RivokCommand::LoadMethod, method);
}

void RivokWorker::SendIdentify() {
    if (!m_app.Flags().identifyStartRequested.exchange(false)) return;
    RivokIdentifyPacket identify(IdentifySeconds());
    Send(RivokCommand::IdentifyOn, identify);
}

unsigned RivokWorker::IdentifySeconds() const {
    std::string text;
    {
        std::lock_guard guard(m_textsLock);
        text = m_identifyTimeout;
    }
    // Leading blanks are skipped and reading stops at the first character that is no digit, so "45
    // s" yields 45. An empty text or "abc" yields 0 and so the default.
    const long seconds = std::strtol(text.c_str(), nullptr, 10);
    if (seconds <= 0 || seconds > static_cast<long>(UINT32_MAX)) return kDefaultIdentifySeconds;
    return static_cast<unsigned>(seconds);
}

void RivokWorker::ReadAlarm() {
    if (!m_app.Flags().alarmRequested.exchange(false)) return;
    RivokAlarmPacket alarm;
    if (!Read(RivokCommand::GetAlarmData, alarm)) return;
    // A level outside 1 to 3 counts as no alarm: the level reads "None" and the text is blanked,
    // whatever the reply carried. A failed read leaves both as they were.
    const bool known = alarm.m_level >= 1 && alarm.m_level <= 3;
    std::lock_guard guard(m_textsLock);
    m_texts.alarmLevel = AlarmLevelText(known ? alarm.m_level : 0);
    m_texts.alarmText = known ? alarm.m_text : "";
}

void RivokWorker::SendSerialNumber() {
    if (!m_app.Flags().serialRequested.exchange(false)) return;
    std::string serialNumber;
    {
        std::lock_guard guard(m_textsLock);
        serialNumber = m_newSerialNumber;
    }
    RivokSerialNumberPacket request(serialNumber);
    Send(RivokCommand::SetSerialNumber, request);
    m_app.infoRead = false;
}

void RivokWorker::ReadStatus() {
    RivokPacket reply(true);
    const bool read = Read(RivokCommand::GetStatus, reply);
    const RivokStatus& s = reply.m_status;
    // Taken after the exchange is over, so the window thread's call of Texts does not wait for the
    // organizer.
    std::lock_guard guard(m_textsLock);
    // A failed read counts as no errors.
    m_texts.alarmEnabled = read && s.errors != 0;
    // The remaining texts keep the values of the last successful read.
    if (!read) return;
    m_texts.state = StateText(s.state);
    m_texts.runTime = Format("%4.2f", s.runTime);
    m_texts.errors = s.errors != 0 ? "Yes" : "No";
    m_texts.analyticalPrep = AnalyticalPrepText(s.analyticalPrep);
    m_texts.columnSelection = ColumnSelectionText(s.columnSelection);
    for (size_t i = 0; i < m_texts.switches.size(); ++i) {
        m_texts.switches[i] = SwitchText(s.switches[i]);
    }
}

void RivokWorker::ReadValveStatistics() {
    ValveStatisticsPacket reply;
    if (!Read(RivokCommand::GetValveStatistics, reply)) return;
    std::lock_guard guard(m_textsLock);
    // Padded with zeros to fixed widths: 1234 minutes read "0000001234".
    m_texts.powerOnTime = Decimal("%010d", reply.m_powerOnMinutes);
    m_texts.analyticalPrepCycles = Decimal("%07d", reply.m_analyticalPrepCycles);
    m_texts.analyticalPrepErrors = Decimal("%06d", reply.m_analyticalPrepErrors);
    m_texts.regenerationCycles = Decimal("%07d", reply.m_regenerationCycles);
    m_texts.regenerationErrors = Decimal("%06d", reply.m_regenerationErrors);
}

void RivokWorker::ReadInstrumentInformation() {
    RivokInfoPacket info;
    const bool read = Read(RivokCommand::GetInstrumentInfo, info);
    {
        // The inner scope frees the texts before the second exchange. The address comes from the
        // Remote, so it is shown even when the read failed.
        std::lock_guard guard(m_textsLock);
        m_texts.ipAddress = Format("%s", m_app.GetRemote().GetAddress().c_str());
        if (read) {
            m_texts.serialNumber = info.m_serialNumber;
            for (size_t i = 0; i < m_texts.valveTypes.size(); ++i) {
                m_texts.valveTypes[i] = ValveTypeText(info.m_valveTypes[i]);
            }
        }
    }
    RivokInfo2Packet info2;
    // Asked for whatever became of the first read, so either reply can fill its texts alone.
    if (!Read(RivokCommand::GetInfo2, info2)) return;
    std::lock_guard guard(m_textsLock);
    m_texts.firmwareVersion = Format("%s", info2.m_firmwareVersion);
    // The width pads with blanks, not zeros: 0x1A2B shows four blanks between "0 x" and "1A2B".
    m_texts.checksum = Format("0 x%8X", info2.m_checksum);
}

int RivokWorker::Send(int command, DiagPacket& request) {
    if (!m_app.Lock()) return 0;
    const int result = m_app.GetRemote().SendData(command, &request, kSendDelayMs);
    m_app.Unlock();
    return result;
}

// False covers both a lock that was given up and a zero result from the Remote; the reply's fields
// are then not to be used.
bool RivokWorker::Read(int command, DiagPacket& reply) {
    if (!m_app.Lock()) return false;
    const int result = m_app.GetRemote().ReceiveData(command, &reply, 0);
    m_app.Unlock();
    return result != 0;
}

// Returns a copy made under the lock, so the caller does not see a reply half entered.
RivokTexts RivokWorker::Texts() const {
    std::lock_guard guard(m_textsLock);
    return m_texts;
}

void RivokWorker::SetIdentifyTimeout(const std::string& text) {
    std::lock_guard guard(m_textsLock);
    m_identifyTimeout = text;
}

// Call it before raising serialRequested, or the worker may send the earlier text.
void RivokWorker::SetNewSerialNumber(const std::string& text) {
    std::lock_guard guard(m_textsLock);
    m_newSerialNumber = std::string(tolk::TruncateUtf8(text, kSerialNumberLength));
}

// Poll calls the step on the worker's thread, so it must hand work on widgets over to the window
// thread. An empty function is skipped.
void RivokWorker::SetServiceStep(std::function<void()> step) {
    std::lock_guard guard(m_textsLock);
    m_serviceStep = std::move(step);
}

}  // namespace rivok
