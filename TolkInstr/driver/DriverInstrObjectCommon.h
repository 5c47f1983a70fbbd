// CDriverInstrObjectCommon: what the adapters of the driver libraries'
// modules (Tamber, Corrin, Pexin, Fennick) share. Each owns its driver's
// command set and instrument (made by the subclass, deleted by the base),
// makes the driver's connection on Identify (none in simulation), binds the
// instrument's bus address on the status read or method download that finds
// `statusRead` clear and clears it again when a read fails, so that the next
// poll binds anew.
//
// Until a status read succeeds after Identify the module has no values of
// its own: its record in the status document shows its error state
// (`ReadSinceIdentify`). A failed read notes the bus address and the cause
// in `readFailure`.
//
// Alarms go to the system's error list (the adapter's own list without a
// system) as "<text> (<moduleName>)", never through the alarm logger.
//
// Calls come from the system object inside its module-list mutex; the
// adapters take no lock of their own.
#pragma once

#include <string>

#include "TolkInstr/module/ModuleInstrObjectCommon.h"

class CDriverInstrObjectCommon : public CModuleInstrObjectCommon {
public:
    // The name the instruments of the driver modules carry.
    static constexpr const char* kModelCode = "Zolan";

    CDriverInstrObjectCommon(CModuleSystem* system, int slotIndex);

    // Online; stores the name and, unless simulated, makes the driver's
    // connection for it and sets the instrument up with it (comm type 4).
    bool Identify(const std::string& configurationName, int options) override;
    // Binds the address when no status read has bound it; a bound address
    // stays for the polls. Whether the module is bound; a simulated module
    // needs no address.
    bool PrepareMethodDownload() override;
    // "bus address <n>".
    std::string Address() override;
    // The common poll: binds the address when `statusRead` is clear, reads
    // the status, reports errors, follows the connection's state. False when
    // the module could not be read (state UNKNOWN). A simulated module reads
    // nothing and answers its own state.
    bool GetStatus(int* state, bool* hasErrors) override;
    // One alarm read; posted when there is one. True.
    bool GetPendingAlarms() override;
    // The instrument's current alarm into the error list at level Error,
    // unless its level is 0; the number of entries in the list.
    int PostAlarm() override;
    using CModuleInstrObjectCommon::PostAlarm;

    // "bus address <n>".
    std::string Where() override;
    bool OnBus() const override { return true; }

protected:
    // The driver's connection for the configuration, registered or new.
    virtual CConnection* MakeConnection(const std::string& configurationName) = 0;
    // Binds the instrument to its bus address; whether it answered.
    virtual bool BindAddress() = 0;
    // Whether the status just read reports errors.
    virtual bool StatusHasErrors();
    // What the poll's log lines start with ("Tamber:", "Pexin", ...).
    virtual std::string LogName() const = 0;
    // A poll that ends before the status read (the Fennick pump polled at
    // high frequency): sets *state and answers true.
    virtual bool ShortPoll(int* state);
    // The module's primary address on the bus; 0 before it is known.
    virtual int BusAddress() = 0;
    // Whether a status read succeeded since the last Identify.
    bool ReadSinceIdentify() const { return m_readSinceIdentify; }

private:
    bool m_readSinceIdentify = false;
};
