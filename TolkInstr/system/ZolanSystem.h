// CZolanSystem: the pump system of one host configuration ("Vordel_1"). It
// owns one module adapter per configured module, the system method, the
// system's error list (the base object's alarm list, at most 30 entries) and
// the IEEE-488 device through which it triggers the detectors.
//
// Module list: the adapters in the order of the first Identify: pump slots
// 1 to 4 (slot indices 0 to 3), the Rivok organizer (4), the Pexin module
// (5), the Corrin column heater (6). A later Identify identifies the same
// adapters again in that order; a configuration that now names more
// modules, or another kind at a position, gets no adapter for them.
//
// Locking: every walk of the module list holds the machine-wide mutex
// "ZOLANMODULELIST_MUTEX_<configuration>", waited on without limit. It is
// recursive for its thread: the adapters ask RunWasEnabled, which takes it
// again, inside a walk. When it cannot be taken the operation logs
// "Lock failed: <operation>" (category "Mutex") and skips the walk. The
// callers (the pump-system COM object) serialise their calls on one object.
//
// Time: every sleep and time reading goes through tolk::GetClock(): the 1 s
// and the trigger delay of TriggerMethod, the setup time (whole seconds of
// the wall time), the two 2-s valve waits and the 2-s flow stop.
//
// Errors: no operation lets an exception out; each logs what it caught
// ("Exception thrown in <operation>") and answers what it held.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ipc/NamedMutex.h"
#include "TolkInstr/module/ModuleInstrObjectCommon.h"
#include "TolkInstr/module/ModuleSystem.h"
#include "TolkInstr/system/PollStall.h"

class CZolanSystemMethod;
struct ConfiguredModule;
struct ModuleKindRow;
class CZolanStatusDocument;
class IeeeDevice;

class CZolanSystem : public CModuleSystem {
public:
    static constexpr int kPumpSlots = 4;
    static constexpr int kMaxDetectors = 10;
    static constexpr int kChannelOffsets = 5;

    // The kinds of module adapter (a row each in ModuleKinds.h); a pump
    // slot's kind follows from the start of its configuration name.
    enum class ModuleKind { Ixtal, Tamber, Fennick, Generic, Rivok, Pexin, Corrin };
    // Makes the adapter of `kind` for `slot` of `system`; `name` is the
    // module configuration name (a generic pump takes it). Null when the
    // kind cannot be served.
    using AdapterMaker = std::function<std::unique_ptr<CModuleInstrObjectCommon>(
        CZolanSystem& system, ModuleKind kind, int slot, const std::string& name)>;

    // The system of `configuration`, its adapters made by MakeAdapter.
    explicit CZolanSystem(const std::string& configuration);
    // The same with the adapters made by `maker` (tests put doubles there).
    CZolanSystem(const std::string& configuration, AdapterMaker maker);
    // Terminate, then every adapter, the method, the mutex and the device.
    ~CZolanSystem() override;
    CZolanSystem(const CZolanSystem&) = delete;
    CZolanSystem& operator=(const CZolanSystem&) = delete;

    // The adapter of `kind`, as its row of the module kinds makes it.
    static std::unique_ptr<CModuleInstrObjectCommon> MakeAdapter(CZolanSystem& system,
                                                                 ModuleKind kind, int slot,
                                                                 const std::string& name);
    // The kind of adapter for the pump slot configuration name `name`.
    static ModuleKind PumpKind(const std::string& name);

    // Finds, creates and identifies the modules of `configuration`; true
    // when every configured module identified. The state becomes IDLE and
    // the error list is emptied whatever the modules answered; the outside
    // network-registration component is told at the end.
    bool Identify(BSTR configuration, int options);

    // The first module's run-enabled flag; false without one.
    bool RunWasEnabled() override;
    void SetRunEnabled(bool on) override;
    CZolanSystemMethod* SystemMethod() override { return m_method.get(); }

    // Run control.
    bool SetupMethod(BSTR methodXml, bool atInitialConditions, bool flag, LONG value);
    // After a failed SetupMethod these two start no module (and no
    // detector) until a SetupMethod succeeds.
    bool EnableRun(bool waitForWireTrigger, float runTimeMinutes);
    bool TriggerMethod();
    bool Stop();
    // Stop while a status walk holds the module list (and may wait on a
    // module that does not answer): every online module that the walk
    // does not wait on, and that does not share the bus with the one it
    // waits on, is stopped (a module the walk is reading is waited for up
    // to a second); the others are named in the log. Takes no module-list
    // lock.
    bool StopBesideTheWalk();
    // The poll-stall watch of the object that owns this system (not owned);
    // the status walk reports its progress to it.
    void WatchPolls(PollStall* stall) { m_stall = stall; }
    bool SetPumps(bool on);
    bool ErrorSetPumps(bool on);
    // Drops each adapter's instrument connection once: a later Terminate
    // (the destructor's too) drops nothing. Identify connects again.
    bool Terminate();
    bool RequestExclusive(LONG value1, bool* granted, LONG value2);
    bool ReleaseExclusive();
    void AtMethodConditions(bool* atConditions);

    // Status walk: the merged state, also stored as the system state; the
    // pending alarms of a module that reports errors join the error list.
    _InstrStatus GetStatus(bool* hasErrors);
    bool GetSystemDetailedStatus(CZolanStatusDocument& document, bool refresh);
    bool AppendGenericInstrumentStatusXML(BSTR* statusXml);
    // The head size of the pump of pump slot `slot` (0 to 3), as its
    // adapter answers it; 0 for an empty slot or an adapter without one.
    int GetHeadSize(int slot);
    // Collects the modules' pending alarms into the error list; *count
    // receives the entries held (those from before the walk when a module
    // failed). Always true.
    bool GetErrorInfo(int* count);

    // Pass-through to the generic pumps, in list order, online or not.
    void RetrieveMethod(BSTR* methodXml);
    void SupplyMethodParameters(LONG value);
    void PrintMethodParameters(LONG value1, LONG value2, BSTR* text);
    void PrintFunction(LONG value1, LONG value2, LONG value3, BSTR* text);
    void SpecifyChannels(LONG value1, LONG value2);
    void SetDataFormat(_InstrDataFormat format);
    // The channels of the generic pumps whose slot the last method served,
    // appended to *channels (*count of them, task memory, the caller's).
    void GetChannels(BSTR methodXml, LONG* count, _InstrChannelInfo** channels);
    // Hands `channel` to the generic pump whose channel range holds it, as
    // its own channel number; nothing when none does.
    void GetData(LONG channel, VARIANT* data, bool* more);

    const std::string& Configuration() const { return m_configuration; }
    // The adapters in list order (not owned by the caller).
    std::vector<CModuleInstrObjectCommon*> Modules() const;
    const int* DetectorAddresses() const { return m_detectors.data(); }
    const int* ChannelOffsets() const { return m_channelOffsets.data(); }

private:
    struct Module {
        ModuleKind kind;
        std::unique_ptr<CModuleInstrObjectCommon> adapter;
        // Where the module was reached at its last good read ("bus address
        // 7"); named by a loss the poll-stall watch reports.
        std::string where;
    };
    // Identify's steps.
    // Walks the configured modules; `result` turns false at a failure.
    void IdentifyModules(const std::string& configuration, int options, bool& result);
    // The adapter of `kind` at the next position: made while the list is
    // being built, else the next one of the list when it is of that kind.
    CModuleInstrObjectCommon* NextAdapter(ModuleKind kind, int slot, const std::string& name);
    // Makes or finds the adapter of `module` (of the kind of `row`, in
    // `slot`) and identifies it: the adapter's answer; false without an
    // adapter; none when the kind leaves the module unidentified.
    std::optional<bool> IdentifyModule(const ModuleKindRow& row, int slot,
                                       const ConfiguredModule& module, int options);
    void ClearBusOnce();
    void Register() const;

    // Run control's steps.
    // Whole seconds of the wall time, as the setup time is kept.
    static std::time_t Now();
    void ReadDetectorAddresses();
    void AddDetectorAddress(int address);
    // The first pass of SetupMethod: the organizer gets its method only when
    // a valve is to move.
    // False when the organizer did not take its method.
    bool SetupOrganizer(bool atInitialConditions);
    // The first problem of the method text (MethodCheck.h) against the
    // schema of the XML folder; empty when it may be downloaded.
    static std::string MethodProblem(BSTR methodXml);
    // Readies `adapter` and hands it its method; false, with an error entry
    // naming the module and the cause, when it did not take it.
    bool DownloadMethod(CModuleInstrObjectCommon& adapter, bool atInitialConditions);
    // The error entry "<module> at <address> did not take its method:
    // <cause>" (without " at <address>" for a module that has none).
    void ReportNotTaken(CModuleInstrObjectCommon& adapter, const char* cause);
    bool ValveChangePending() const;
    // A valve that the method gives no position stays where it is.
    void KeepMissingValves();
    // Whether the last method held the section of `adapter`'s pump slot.
    bool GenericMethodFor(const CModuleInstrObjectCommon& adapter) const;
    HRESULT SetupModules(BSTR methodXml, bool atInitialConditions, bool flag, LONG value);
    bool SetPumpsOf(const char* operation, bool on, bool onlyStopOnError);

    // Runs `walk` holding the module-list lock named `operation`; logs an
    // exception as "Exception thrown in <operation>". False when the lock
    // was not taken or the walk threw.
    bool Walk(const char* operation, const std::function<void()>& walk);
    // Calls `call` on every proxied adapter under the lock `operation`.
    void ForEachGeneric(const char* operation,
                        const std::function<void(CModuleInstrObjectCommon&)>& call);
    // The status walk over the adapters; fills the state and has-errors.
    void WalkStatus(_InstrStatus& state, bool& hasErrors);
    // Reads the adapter's pending alarms into the error list unless they
    // were read already in its current error episode; false when the read
    // failed.
    bool CollectAlarms(CModuleInstrObjectCommon& adapter);
    // A bus module not read in a poll whose walk found the bus gone: it
    // answers as an unreadable one and goes offline, its read failure naming
    // the lost bus.
    static void SkipUnreachable(CModuleInstrObjectCommon& adapter, int& state, bool& hasErrors);
    // What the poll-stall watch is to know of the modules as a walk starts.
    std::vector<PollStall::Module> StallView() const;
    // The retry rule's end for `adapter`: FAILED, its connection
    // disconnected, and the first time its entries: `reported` (the
    // poll-stall watch's, not yet handed out) when the watch reported it,
    // else "Failed to read module status (...)" and where and why.
    void ReportLost(CModuleInstrObjectCommon& adapter, const PollStall::Outcome& stall,
                    bool& hasErrors);

    std::vector<Module> m_modules;
    bool m_anyModule = false;
    std::unique_ptr<CZolanSystemMethod> m_method;
    bool m_stopFlowDone = false;
    PollStall* m_stall = nullptr;
    bool m_runEnabledSinceSetup = false;
    // The last SetupMethod failed: the modules may hold another method, so
    // EnableRun and TriggerMethod start none of them.
    bool m_lastSetupFailed = false;
    std::unique_ptr<tolk::NamedMutex> m_moduleListMutex;
    std::unique_ptr<IeeeDevice> m_detector;
    std::array<int, kMaxDetectors + 1> m_detectors;
    std::array<int, kChannelOffsets> m_channelOffsets{};
    bool m_createAdapters = true;
    std::array<bool, kPumpSlots> m_genericMethod{};
    std::time_t m_setupTime = 0;

    std::string m_configuration;
    AdapterMaker m_makeAdapter;
    // The position of the next adapter while a later Identify walks the list.
    size_t m_nextModule = 0;
};
