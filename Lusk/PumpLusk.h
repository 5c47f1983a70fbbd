// The protocol object of one Pexin module on the IEEE-488 bus: it sends the
// module's ASCII commands and binary gradient segments, polls status,
// pressures and flows, reads the module's error word, watches the pressure
// limits and queues shutdown alarms.
//
// Every command goes to secondary address 0x60 + n on the module's primary
// address through `IeeeDevice` (the bus mutex held for each transaction,
// six attempts, the echo and length checks, the retry log). The commands,
// replies and the download are those of `pexin::TrovProtocol`, which this
// class extends with the poll and the alarm queue. Everything it keeps (the
// protocol state, the identification text, the count of consecutive errors,
// the start of a low-pressure episode, the alarms) is its own, so several
// modules in one process never share a count.
//
// Not thread-safe: the owner serialises calls. Queued alarms belong to the
// object until `GetAlarm` copies one out and frees it.
#pragma once

#include <cstdint>

#include "PexinProtocol/TrovProtocol.h"
#include "TolkRemote/gpib/IeeeDevice.h"

// A shutdown alarm of the module.
struct Pexin_Alarm {
    enum Severity : int32_t { None = 0, Shutdown = 1 };
    static constexpr int kTextSize = 84;

    Pexin_Alarm() = default;
    // `text` is cut to kTextSize - 1 characters; null is an empty text.
    Pexin_Alarm(Severity severity, const char* text);

    Severity severity = None;
    char text[kTextSize] = {};
    Pexin_Alarm* next = nullptr;  // the queue's next alarm; null at the tail
};

// What `PollStatus` reads.
struct PumpLuskPexinStatus {
    int running = 0;  // 1 while the module reports state '2'
    uint8_t switch1 = 0;
    uint8_t switch2 = 0;
    uint8_t outputs[4] = {};
    struct Pump {
        float flow;      // mL/min at the pump head (counts / 2000)
        float pressure;  // psi
    } pumps[3] = {};
};

// The configuration block `GetConfiguration` hands out; nothing fills it.
struct PumpLuskPexinConfiguration {
    uint32_t words[8] = {};
};

class PumpLusk : public IeeeDevice, private pexin::TrovBus, public pexin::TrovProtocol {
public:
    static constexpr int kLockTimeoutMs = 10000;
    static constexpr int kDefaultHeadSize = 100;
    // How long `IsaPexin` waits when a connection probes its module.
    static constexpr int kProbeTimeoutMs = 10000;

    // True for the head sizes a pump of the module takes (50, 100, 225).
    static bool IsHeadSize(int size);

    explicit PumpLusk(int address);
    // Frees every queued alarm.
    ~PumpLusk() override;

    // A write at `secondary`; `status`, when given, is zeroed.
    static bool GpibPut(IeeeDevice* device, int secondary, const char* text, int length,
                        int* status);
    // A write-then-read at `secondary` into `reply`, which holds `replySize`
    // bytes including the NUL stored after the reply. With `expectedLength`
    // above 0 the reply must be that long. `status`, when given, gets 0 and
    // the reply length.
    static bool GpibQuery(IeeeDevice* device, int secondary, const char* command, int length,
                          char* reply, int replySize, int* status, int expectedLength);

    // Probes `address` with a temporary device and `TrovIdentify`.
    static bool IsaPexin(int address, int timeout);
    // "I" at SA 0: true when the reply identifies a Pexin module.
    static bool TrovIdentify(IeeeDevice* device);

    // Reads the version text and which pumps answer present. `version`, when
    // given, points at this object's text afterwards. False when "I" fails.
    bool GetInstrumentConfig(const char** version, bool* hasA, bool* hasB, bool* hasC);
    PumpLuskPexinConfiguration GetConfiguration() const { return m_configuration; }
    bool SetHeadSize(int pump, int size);
    double FlowFactor(int pump) const;
    // With `reset`: interface clear (2 s) and TrovInit; else nothing.
    void InitPumps(bool reset);
    bool EnableSoftwareTrigger(float runTime);
    bool EnableWireTrigger(float runTime);
    void StartMethod();
    // TrovPoll as one poll of the device's bus port, then a negative or
    // undefined flow reads as 0. False when a transfer failed: the poll ends
    // there (the transfer's own attempts made), the status keeps what was
    // read before it, and no alarm is raised from replies that did not come.
    bool PollStatus(PumpLuskPexinStatus* status);
    void TrovPoll(PumpLuskPexinStatus* status);

    bool AddAlarm(Pexin_Alarm::Severity severity, const char* text);
    bool HasAlarms() const { return m_alarms != nullptr; }
    // Takes the oldest alarm; `text` holds Pexin_Alarm::kTextSize characters.
    // With none queued: severity None, an empty text and false.
    bool GetAlarm(Pexin_Alarm::Severity* severity, char* text);

private:
    bool Put(int secondary, std::string_view bytes) override;
    bool Query(int secondary, std::string_view command, std::string* reply, int capacity,
               int expectedLength) override;

    // Queues the shutdown alarm of `code` with `value`.
    void InsError(int code, int value);
    // Steps of the poll. The pumps: presence, pressures and flows; a lost
    // pump raises its alarm. The pressure tests: the alarm code found, or 0.
    // False when a transfer failed.
    bool PollPumps(PumpLuskPexinStatus* status, int errorValue, bool* shutdown);
    // The pressure condition to report in this poll: high pressure at once,
    // low pressure once it has held long enough; clears the reported flag
    // when there is none.
    int PressureCondition(const PumpLuskPexinStatus& status);
    int HighPressure(const PumpLuskPexinStatus& status) const;
    int LowPressure(const PumpLuskPexinStatus& status) const;

    int m_headSizes[3] = {kDefaultHeadSize, kDefaultHeadSize, kDefaultHeadSize};
    PumpLuskPexinConfiguration m_configuration;
    char m_version[8] = {};
    uint32_t m_lowPressureStart = 0;  // tick count
    Pexin_Alarm* m_alarms = nullptr;  // head of the queue
};
