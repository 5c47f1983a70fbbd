// The Pexin front end: binding, status, alarms and run control.
#include "Lusk/HalvorPexin.h"

#include <algorithm>

#include "PexinProtocol/PexinCommands.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

const char* YesNo(bool value) {
    return value ? "yes" : "no";
}

}  // namespace

HalvorPexin::HalvorPexin(int address) {
    SetAddress(address);
}

HalvorPexin::~HalvorPexin() = default;

// Head sizes set before the first bind or under an earlier address survive in m_headSizes, and the
// loop hands them to the new object.
void HalvorPexin::SetAddress(int address) {
    m_address = address;
    // Destroys the old protocol object before the new one is constructed; the assignment below
    // alone would build the new one while the old still existed.
    m_device.reset();
    m_device = std::make_unique<PumpLusk>(address);
    m_device->InitPumps(false);
    for (int pump = 0; pump < pexin::kPumps; ++pump) m_device->SetHeadSize(pump, m_headSizes[pump]);
}

bool HalvorPexin::ResetInstrument(int address) {
    SetAddress(address);
    return IsOk();
}

void HalvorPexin::SetHeadSize(int pump, int size) {
    // The pump number indexes m_headSizes, so anything outside A to C must stop here, before the
    // write.
    if (pump < PumpA || pump > PumpC) return;
    m_headSizes[pump] = size;
    if (m_device) m_device->SetHeadSize(pump, size);
}

bool HalvorPexin::IsOk() const {
    return m_device && m_device->IsOk();
}

int HalvorPexin::GetNumPumps(bool* hasA, bool* hasB, bool* hasC) {
    bool has[pexin::kPumps] = {};
    if (m_device) m_device->GetInstrumentConfig(nullptr, &has[0], &has[1], &has[2]);
    bool* flags[pexin::kPumps] = {hasA, hasB, hasC};
    int count = 0;
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        if (flags[pump] != nullptr) *flags[pump] = has[pump];
        count += has[pump] ? 1 : 0;
    }
    DiagnosticLog(DiagDebug, "Lusk", "Found %d pumps (%s,%s,%s)", count, has[0] ? "A" : "",
                  has[1] ? "B" : "", has[2] ? "C" : "");
    return count;
}

// Both ReadStatus overloads go through here and write to the caller's record only after it
// returned true. The poll and the identification must both succeed, and the bus status is checked
// once more after the second.
bool HalvorPexin::ReadModule(Reading* reading) {
    if (!m_device) return false;
    if (!m_device->PollStatus(&reading->poll)) return false;
    const bool identified =
        m_device->GetInstrumentConfig(&reading->version, nullptr, nullptr, nullptr);
    if (!identified || !m_device->IsOk()) return false;
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        // Multiplying by head size / 100 undoes the flow factor without a division, so a head size
        // of 0 gives 0. At head size 50 the factor is 2, and a polled 3.0 becomes 1.5.
        reading->flow[pump] =
            static_cast<float>(reading->poll.pumps[pump].flow * m_headSizes[pump] / 100.0);
    }
    return true;
}

bool HalvorPexin::ReadStatus(Pexin_Status* status) {
    Reading reading;
    if (!ReadModule(&reading)) return false;
    tolk::CopyText(status->text, reading.version);
    status->state = 2;
    status->error = m_device->HasAlarms();
    DiagnosticLog(DiagDebug, "Debug", "HalvorPexin::ReadStatus(Pexin_Status*) isError=%s",
                  YesNo(status->error));
    // Worked out afresh on each successful read; a failed read has returned above and leaves the
    // previous answer standing.
    m_flowing = false;
    for (int pump = 0; pump < pexin::kPumps; ++pump) {
        status->flow[pump] = reading.flow[pump];
        status->pressure[pump] = reading.poll.pumps[pump].pressure;
        m_flowing = m_flowing || status->flow[pump] != 0;
    }
    std::copy(std::begin(reading.poll.outputs), std::end(reading.poll.outputs), status->outputs);
    return true;
}

bool HalvorPexin::ReadStatus(Fennick_Status* status) {
    Reading reading;
    if (!ReadModule(&reading)) return false;
    tolk::CopyText(status->text, reading.version);
    status->state = reading.poll.running;
    status->error = m_device->HasAlarms();
    DiagnosticLog(DiagDebug, "Debug", "HalvorPexin::ReadStatus(Fennick_Status*) isError=%s",
                  YesNo(status->error));
    const float flowA = reading.flow[PumpA];
    // Pumps A and B alone count here: a flow on C changes neither the total nor m_flowing.
    status->totalFlow = flowA + reading.flow[PumpB];
    // The test for a positive total avoids a division by zero; with no flow the result is 100 for
    // A and 0 for B. With A at 1.5 and B at 0.5 the total is 2.0, giving 75 and 25.
    status->percentA = status->totalFlow > 0 ? 100 * flowA / status->totalFlow : 100.0f;
    status->percentB = 100 - status->percentA;
    status->pressure =
        std::max(reading.poll.pumps[PumpA].pressure, reading.poll.pumps[PumpB].pressure);
    std::copy(std::begin(reading.poll.outputs), std::end(reading.poll.outputs), status->outputs);
    m_flowing = status->totalFlow != 0;
    return true;
}

bool HalvorPexin::ReadAlarmData(Pexin_Alarm* alarm) {
    if (!m_device) {
        alarm->severity = Pexin_Alarm::None;
        alarm->text[0] = '\0';
        return false;
    }
    return m_device->GetAlarm(&alarm->severity, alarm->text);
}

bool HalvorPexin::EnableRun(bool wireTrigger, float runTime) {
    if (!m_device) return false;
    if (wireTrigger) {
        m_device->EnableWireTrigger(runTime);
    } else {
        m_device->EnableSoftwareTrigger(runTime);
    }
    return IsOk();
}

// Does nothing before the first bind and, unlike EnableRun and StopMethod, gives the caller no
// result to check.
void HalvorPexin::StartMethod() {
    if (m_device) m_device->StartMethod();
}

bool HalvorPexin::StopMethod() {
    if (!m_device) return false;
    m_device->TrovEvtClear();
    m_device->TrovPmpClear();
    m_device->StopFlow();
    return IsOk();
}
