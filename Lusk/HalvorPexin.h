// The front end of one Pexin module on the IEEE-488 bus: what the Lusk
// driver and the pump-system server's Pexin adapter call to bind to the
// module's address, read its status and alarms, download a method, arm,
// start and stop a run.
//
// It owns the module's protocol object (`PumpLusk`), made anew by every
// `SetAddress`, so a rebind also starts the protocol state and the alarm
// queue afresh; before the first bind there is none and every operation
// that needs the module answers false (or 0) without I/O. It keeps the
// head sizes of pumps A, B and C (100 by default) and hands them to each new
// protocol object. A flow travels to and from the module at the pump head:
// a method's flow is multiplied by the pump's flow factor (100 / head size)
// before it is sent, and a polled flow is divided by it.
//
// Downloads (`SetMethod`) check the method against what the commands carry
// first (times and pulse or repeat lengths 0 to 655.35 minutes, row counts
// within the record, an event list the module's buffer takes) and answer
// false with nothing sent when it does not fit. Every download, arm and stop
// then answers whether the last bus transaction passed.
//
// Not thread-safe: the owner serialises calls. It cannot be copied.
#pragma once

#include <memory>

#include "Lusk/PexinRecords.h"
#include "Lusk/PumpLusk.h"

class HalvorPexin {
public:
    static constexpr int kDefaultHeadSize = PumpLusk::kDefaultHeadSize;

    HalvorPexin() = default;
    // Binds to `address` as SetAddress does.
    explicit HalvorPexin(int address);
    ~HalvorPexin();
    HalvorPexin(const HalvorPexin&) = delete;
    HalvorPexin& operator=(const HalvorPexin&) = delete;

    // Stores the address and replaces the protocol object with a new one on
    // it, which takes the stored head sizes; nothing is sent.
    void SetAddress(int address);
    // SetAddress, then whether the bus took the new device.
    bool ResetInstrument(int address);
    // Stores the head size of a pump (a `PumpLocation`; any other number is
    // ignored) and passes it to the protocol object when there is one.
    void SetHeadSize(int pump, int size);
    int GetAddress() const { return m_address; }
    // Whether the last status read found any pump flowing.
    bool IsFlowing() const { return m_flowing; }

    // The pumps that answer present; each out-flag is optional. 0 when the
    // module does not answer its identification.
    int GetNumPumps(bool* hasA, bool* hasB, bool* hasC);
    // Polls the module into `status`; false, with `status` untouched, when
    // the bus failed or the module did not identify itself.
    bool ReadStatus(Pexin_Status* status);
    bool ReadStatus(Fennick_Status* status);
    // Takes the oldest queued alarm into `alarm` (its `next` is left alone);
    // false, with severity None and an empty text, when none is queued.
    bool ReadAlarmData(Pexin_Alarm* alarm);
    // Downloads a method of the three-pump module.
    bool SetMethod(const Pexin_Method& method);
    // Downloads a two-pump gradient method through the setup chain; false
    // also when the chain refused it (a pump the module lacks) or its pump
    // setup failed.
    bool SetMethod(const Fennick_Method& method);
    // Arms a run of `runTime` minutes for the contact closure ("LR,1") or
    // for a software trigger ("LT,1").
    bool EnableRun(bool wireTrigger, float runTime);
    // Starts an armed run ("B").
    void StartMethod();
    // Clears the events and the pumps and stops every flow.
    bool StopMethod();

private:
    // What one status read gives: the poll, the version text and the flows
    // at the method (the polled flows over the flow factors).
    struct Reading {
        PumpLuskPexinStatus poll;
        const char* version = "";
        float flow[3] = {};
    };

    // The bus status of the calling thread's last transaction has no error.
    bool IsOk() const;
    // Polls the module and reads its identification; false when there is no
    // module object, the bus failed or the identification did not answer.
    bool ReadModule(Reading* reading);
    // The pumps' flow factors, 100 / head size (0 for a head size of 0).
    double FlowFactor(int pump) const { return m_device->FlowFactor(pump); }
    // Loads the flow change of `row` as hold-and-step segments of every pump;
    // the shared change time and segment count and each pump's flow move on.
    struct FlowProgram;
    void LoadFlowChange(FlowProgram& program, const trovEvent& row);

    int m_address = 0;
    std::unique_ptr<PumpLusk> m_device;
    int m_headSizes[3] = {kDefaultHeadSize, kDefaultHeadSize, kDefaultHeadSize};
    bool m_flowing = false;
};
