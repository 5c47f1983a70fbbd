/*
 * Runs a one-second cycle on its own thread that moves data from the pump to the view. Each cycle
 * first follows a change of pump, then reads under the pump's mutex, and only after releasing it
 * takes at most one queued request, whose transfer locks for itself. Replies become texts under
 * m_fieldsLock, and the getters hand out copies under the same lock. m_threadLock guards the stop
 * flag and the wait, so neither of these two locks is held during a transfer.
 */
#include "IxtalDiagnostics/core/StatusPoller.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "IxtalDiagnostics/core/CodeTables.h"
#include "IxtalDiagnostics/core/CommandMailbox.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "IxtalDiagnostics/core/LeakTest.h"
#include "Platform/clock/Clock.h"
#include "Platform/text/Format.h"
#include "Platform/ui/MessageBox.h"

namespace ixtal {

namespace {

using tolk::Format;

constexpr int kReceive = 0;
constexpr int kSend = 1;
constexpr bool kLocked = false;  // the cycle holds the mutex already
constexpr bool kLocking = true;

template <size_t N>
bool AllOnOff(const uint8_t (&values)[N]) {
    return std::all_of(values, values + N, [](uint8_t v) { return v <= 1; });
}

// One value above 1 rejects the whole array, so the fields keep their previous set rather than a
// mix.
template <size_t N>
void ShowOnOff(std::array<std::string, N>& fields, const uint8_t (&values)[N]) {
    if (!AllOnOff(values)) return;
    for (size_t i = 0; i < N; ++i) fields[i] = OnOffText(values[i]);
}

}  // namespace

StatusPoller::StatusPoller(CVordelDiagnosticsApp& app, CommandMailbox& mailbox)
    : m_app(app), m_mailbox(mailbox), m_lastPump(app.CurrentPump()) {
    if (CNamedMutex* mutex = app.CurrentMutex()) m_fields.statusLine = mutex->Name();
}

StatusPoller::~StatusPoller() {
    Stop();
}

void StatusPoller::Start() {
    if (Started()) return;
    m_thread = std::thread([this] { Run(); });
}

void StatusPoller::Stop() {
    {
        // The flag is set under the lock the wait uses, so the wake-up cannot fall between the
        // thread's test and its sleep.
        std::lock_guard guard(m_threadLock);
        m_stop = true;
    }
    m_wake.notify_all();
    // Joining waits out a cycle in progress, so Stop must not run on the poller's own thread, such
    // as from the change listener.
    if (m_thread.joinable()) m_thread.join();
}

void StatusPoller::Run() {
    std::unique_lock lock(m_threadLock);
    while (!m_app.ExitRequested()) {
        if (tolk::GetClock().WaitFor(lock, m_wake, std::chrono::milliseconds(kCycleMs),
                                     [this] { return m_stop; })) {
            break;
        }
        // Released during the cycle so that Stop can set its flag without waiting for the
        // transfers.
        lock.unlock();
        // Beats before the I/O: a transfer that hangs leaves the following ticks without a beat,
        // which the watchdog counts.
        ++m_heartbeat;
        if (!m_app.ExitRequested()) PollOnce();
        lock.lock();
    }
}

void StatusPoller::PollOnce() {
    FollowCurrentPump();
    if (m_refreshAll) {
        if (m_app.LockCurrent()) {
            // Cleared before the reads, so a RefreshAll called during them still brings another
            // full refresh. With polling off the flag stays set.
            if (m_app.PollingEnabled()) m_refreshAll = false;
            ReadSystemInfo();
            ReadStatus();
            ReadDetail();
            m_app.UnlockCurrent();
        }
        if (!m_app.PollingEnabled()) m_refreshAll = true;
    } else if (!m_mailbox.Pending() && m_app.LockCurrent()) {
        ReadStatus();
        // The mailbox is asked again because a request queued during the status read should not
        // wait for the details too.
        if (m_detailsShown && !m_mailbox.Pending()) ReadDetail();
        m_app.UnlockCurrent();
    }
    ServeMailbox();
    if (m_leakTest && m_leakTest->TestRunning()) m_leakTest->Step();
    Changed();
}

void StatusPoller::ReadSystemInfo() {
    SystemInfoPacket info;
    const bool read =
        m_app.Transfer(kReceive, IxtalCommand::GetSystemInfo, nullptr, &info, kLocked) != 0;
    if (read) m_app.SetSerialNumber(info.m_info.serialNumber);
    std::lock_guard guard(m_fieldsLock);
    // A failure here shows as "ERROR" in the field; unlike the other reads it brings up no
    // message.
    m_fields.serialNumber = read ? info.m_info.serialNumber : "ERROR";
}

void StatusPoller::ReadStatus() {
    PumpStatusPacket reply;
    if (!Read(IxtalCommand::GetStatus, reply)) return;
    const PumpStatus& s = reply.m_status;
    // Taken after the transfer, so the getters do not wait for the pump.
    std::lock_guard guard(m_fieldsLock);
    m_status = s;
    m_fields.state = PumpStateText(s.state);
    m_fields.remoteAlarms = Format("%d", s.remoteAlarms);
    m_fields.flow = Format("%4.2f", s.flow);
    m_fields.compositionA = Format("%3.1f", s.compositionA);
    m_fields.compositionB = Format("%3.1f", s.compositionB);
    m_fields.runTime = Format("%5.2f", s.runTime);
    // The width pads short numbers on the left: 950 becomes "  950".
    m_fields.pressure = Format("%5.0f", s.pressure);
    m_fields.solventA = Format("%d", s.solventA);
    m_fields.solventB = Format("%d", s.solventB);
    m_fields.ventValve = VentValveText(s.ventValve);
}

void StatusPoller::ReadDetail() {
    PumpDetailPacket reply;
    if (!Read(IxtalCommand::GetPumpDetail, reply)) return;
    const PumpDetail& d = reply.m_detail;
    std::lock_guard guard(m_fieldsLock);
    m_detail = d;
    ShowOnOff(m_fields.switches, d.switches);
    ShowOnOff(m_fields.inputs, d.inputs);
    ShowOnOff(m_fields.buttons, d.buttons);
    // Both codes must be in range, or neither chart text changes.
    if (d.chartA < 7 && d.chartB < 7) {
        m_fields.chartA = ChartSourceText(d.chartA);
        m_fields.chartB = ChartSourceText(d.chartB);
    }
    m_fields.pumpALeft = Format("%5.0f", d.pumpALeft);
    m_fields.pumpARight = Format("%5.0f", d.pumpARight);
    m_fields.pumpBLeft = Format("%5.0f", d.pumpBLeft);
    m_fields.pumpBRight = Format("%5.0f", d.pumpBRight);
    m_fields.rippleA = Format("%u", d.pumpARipple);
    m_fields.rippleB = Format("%u", d.pumpBRipple);
}

bool StatusPoller::Read(int command, DiagPacket& reply) {
    if (m_app.Transfer(kReceive, command, nullptr, &reply, kLocked) != 0) return true;
    ShowKnownError();
    return false;
}

void StatusPoller::ServeMailbox() {
    std::optional<CommandMailbox::Request> request = m_mailbox.Take();
    if (!request) return;
    // A request goes to the pump chosen when it was queued, also when the
    // choice changed since this cycle began.
    FollowCurrentPump();
    const int result =
        request->send
            ? m_app.Transfer(kSend, request->command, request->request.get(), nullptr, kLocking)
            : m_app.Transfer(kReceive, request->command, nullptr, request->reply.get(), kLocking);
    if (result == 0) ShowKnownError();
    // A failed request is finished too, with true as the failure flag, since Transfer returns 0
    // when it fails.
    m_mailbox.Finish(*request, result == 0);
}

void StatusPoller::FollowCurrentPump() {
    const int current = m_app.CurrentPump();
    CNamedMutex* next = m_app.PumpMutex(current);
    // Without a mutex for the new pump m_lastPump stays as it is, so the next cycle tries the
    // switch again.
    if (current == m_lastPump || next == nullptr) return;
    m_lastPump = current;
    std::string statusLine;
    try {
        if (m_app.LockCurrent()) {
            Remote& remote = m_app.GetRemote();
            remote.Close();
            remote.SetCommunicationType(CommunicationType::Ethernet);
            const bool addressed = remote.SetAddress(m_app.Pump(current).url) != 0;
            m_app.UnlockCurrent();
            if (!addressed) {
                tolk::ShowMessageBox("Failed to open Ethernet connection!!!", "",
                                     tolk::MessageBoxIcon::Default);
            }
        }
    } catch (const std::exception&) {
        statusLine = "Inter-mutex error!!!";
    }
    m_app.SetCurrentMutex(next);
    // The shown values belong to the previous pump. PollOnce tests this flag after following, so
    // the refresh comes in the same cycle; after a switch made in ServeMailbox it comes in the
    // next.
    m_refreshAll = true;
    std::lock_guard guard(m_fieldsLock);
    m_fields.statusLine = statusLine.empty() ? next->Name() : statusLine;
}

void StatusPoller::ShowKnownError() {
    std::string text;
    bool known = false;
    GetErrorText(m_app.GetLastErrorCode(), text, known);
    if (known) tolk::ShowMessageBox(text, "", tolk::MessageBoxIcon::Default);
}

void StatusPoller::Changed() {
    std::function<void()> listener;
    {
        std::lock_guard guard(m_fieldsLock);
        if (CNamedMutex* mutex = m_app.CurrentMutex()) m_fields.lockName = mutex->Name();
        // Copied here and called outside the lock, because a listener that calls Fields would
        // otherwise lock the non-recursive m_fieldsLock twice.
        listener = m_listener;
    }
    if (listener) listener();
}

// Fields, Status and Detail lock separately, so successive calls may see different cycles.
StatusFields StatusPoller::Fields() const {
    std::lock_guard guard(m_fieldsLock);
    return m_fields;
}

PumpStatus StatusPoller::Status() const {
    std::lock_guard guard(m_fieldsLock);
    return m_status;
}

PumpDetail StatusPoller::Detail() const {
    std::lock_guard guard(m_fieldsLock);
    return m_detail;
}

void StatusPoller::SetChangeListener(std::function<void()> listener) {
    std::lock_guard guard(m_fieldsLock);
    m_listener = std::move(listener);
}

}  // namespace ixtal
