// The bus half of the instrument search: one scan thread per process that
// probes the primary addresses of board 0 and lists what answers.
//
// A probe asks the instrument "ID" through an IeeeDevice of its own (1500 ms
// for the bus mutex, six attempts; the device goes offline with the object);
// a Tamber pump is asked its head size too. An address that does not answer
// "ID" may hold a Pexin module, which speaks only on secondary addresses: the
// Pexin module server (created in process) is asked for its configuration.
//
// Threads: the scan thread is the table's only writer while it runs; a new
// search, the process state's reset and the library's end stop it (a flag
// tested between addresses) and join it, so no scan outlives its search.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "PexinProtocol/IPumpLuskControlServer.h"
#include "Platform/clock/Clock.h"
#include "Platform/com/CComPtr.h"
#include "Platform/com/ClassObjects.h"
#include "Platform/com/TaskMemory.h"
#include "Platform/gpib/Gpib.h"
#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/bus/BusPort.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkRemote/BusIdentity.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/gpib/IeeeDevice.h"

namespace {

constexpr int kFirstAddress = 1;
constexpr int kLastAddress = 30;
constexpr uint32_t kInterfaceClearPauseMs = 2000;
constexpr int kProbeLockTimeoutMs = 1500;
constexpr int kReplySize = 256;

// The process's one bus scan thread.
class BusScanner {
public:
    ~BusScanner() { Stop(); }

    // Runs `scan` on the thread, once an earlier scan has ended.
    void Start(std::function<void()> scan) {
        std::lock_guard guard(m_control);
        EndScan();
        m_stop = false;
        m_running = true;
        m_thread = std::thread([this, scan = std::move(scan)] {
            scan();
            m_running = false;
        });
    }
    void Stop() {
        std::lock_guard guard(m_control);
        EndScan();
    }
    bool Stopping() const { return m_stop.load(); }
    // At work and not asked to stop.
    bool Running() const { return m_running.load() && !m_stop.load(); }

private:
    // The caller holds m_control.
    void EndScan() {
        m_stop = true;
        if (m_thread.joinable()) m_thread.join();
    }

    std::mutex m_control;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_running{false};
};

BusScanner& Scanner() {
    static BusScanner scanner;
    return scanner;
}

// A test's scan ends with the test.
const tolk::ProcessStateReset g_stopScan([] { Scanner().Stop(); });

// The pumps a Pexin module reports.
struct PexinPumps {
    bool a = false;
    bool b = false;
    bool c = false;

    bool Any() const { return a || b || c; }
    // The module serves a Fennick pump: pumps A and B, no pump C.
    bool Fennick() const { return a && b && !c; }
};

// One write-then-read of an ASCII query, echo checked; the reply when at
// least one byte came.
bool Ask(IeeeDevice& device, std::string_view query, std::string* reply) {
    char buffer[kReplySize + 1] = {};
    int length = kReplySize;
    const bool passed =
        device.ReadWriteData(query.data(), static_cast<int>(query.size()), buffer, &length, 0, 0);
    if (!passed || length < 1) return false;
    reply->assign(buffer, static_cast<size_t>(length));
    return true;
}

// Asks the instrument at `address` who it is, into `entry`; a Tamber pump
// is asked its head size too.
IdReading ProbeIdentity(int address, InstrumentInfo& entry) {
    IeeeDevice device(address, false, kProbeLockTimeoutMs);
    std::string reply;
    if (!Ask(device, "ID", &reply)) return IdReading::NotAnIdReply;
    const IdReading reading = ReadIdReply(reply, entry);
    const BusModel* tamber = FindBusModel(BusModelTamber);
    if (reading == IdReading::Identified && std::string_view(entry.name) == tamber->displayName) {
        const int headSize = Ask(device, "PU,R,10", &reply) ? ReadHeadSize(reply) : 0;
        entry.extraInformation = tolk::Format("Head=%d", headSize);
    }
    return reading;
}

// The pumps of the Pexin module at `address` as the Pexin module server reads
// them; none when the server cannot be created or the module does not answer.
PexinPumps AskPexinServer(int address) {
    CComPtr<IPumpLuskControlServer> server;
    if (FAILED(CoCreateInstance(CLSID_PumpLuskControlServer, nullptr, CLSCTX_INPROC_SERVER,
                                tolk::IidOf<IPumpLuskControlServer>(),
                                reinterpret_cast<void**>(&server))) ||
        !server) {
        return {};
    }
    server->InitializeInstrument(address);
    PumpLuskConfiguration* configuration = nullptr;
    server->GetInstrumentConfiguration(&configuration);
    if (configuration == nullptr) return {};
    const PexinPumps pumps{configuration->hasAPump != 0, configuration->hasBPump != 0,
                           configuration->hasCPump != 0};
    CoTaskMemFree(configuration);
    return pumps;
}

// Makes `entry` the row of `id`, of unknown version and serial number.
void ListAs(InstrumentInfo& entry, BusModelId id) {
    const BusModel* model = FindBusModel(id);
    tolk::CopyText(entry.name, model->displayName);
    tolk::CopyText(entry.version, "?");
    tolk::CopyText(entry.serialNumber, "?");
    entry.modelId = model->id;
}

// Probes `address` into `entry`; true when the instrument is identified.
// `pumps` are the pumps of a Pexin module found there.
bool Probe(int address, InstrumentInfo& entry, PexinPumps& pumps) {
    switch (ProbeIdentity(address, entry)) {
        case IdReading::Identified:
            return true;
        case IdReading::NotIdentified:
            return false;
        case IdReading::NotAnIdReply:
            break;
    }
    pumps = AskPexinServer(address);
    if (!pumps.Any()) return false;
    ListAs(entry, BusModelPexin);
    return true;
}

// Runs `action` as one exchange on the bus; false, with "LOCK FAILED" in
// the log, when the bus was not obtained within the bus's time-out.
template <typename Action>
bool HoldingBus(BusPort& bus, Action action) {
    const BusOutcome outcome = bus.Exchange(BusPort::kSingleTry, [&](int) {
        action();
        return true;
    });
    if (outcome != BusOutcome::NotObtained) return true;
    DiagnosticLog(DiagDebug, "ScanThread", "LOCK FAILED");
    return false;
}

}  // namespace

void Remote::StartBusScan(Remote* starter) {
    Scanner().Start([starter] { ScanThread(starter); });
}

void Remote::StopBusScan() {
    Scanner().Stop();
}

bool Remote::BusScanRunning() {
    return Scanner().Running();
}

int Remote::ScanThread(void* /*starter*/) {
    BusPort bus;
    bool cleared = false;
    if (!HoldingBus(bus, [&cleared] {
            tolk::ibtmo(tolk::kGpibBoard, tolk::T3s);
            cleared = (tolk::SendIFC(tolk::kGpibBoard) & tolk::ERR) == 0;
            if (cleared) tolk::GetClock().SleepMs(kInterfaceClearPauseMs);
        })) {
        return 0;
    }
    if (!cleared) {
        // No board (or not its controller): no instrument to find there.
        DiagnosticLog(DiagDebug, "ScanThread", "Interface clear failed (iberr %d)", tolk::iberr());
        return 0;
    }
    for (int address = kFirstAddress; address <= kLastAddress && !Scanner().Stopping(); ++address) {
        short listener = 0;
        if (!HoldingBus(bus,
                        [&] { tolk::ibln(tolk::kGpibBoard, address, tolk::ALL_SAD, &listener); })) {
            return 0;
        }
        if (listener == 0) continue;
        InstrumentInfo entry;
        entry.communicationType = CommunicationType::Gpib;
        entry.address = std::to_string(address);
        PexinPumps pumps;
        if (!Probe(address, entry, pumps)) continue;
        AddInstrument(entry, false);
        if (entry.modelId == BusModelPexin && pumps.Fennick()) {
            // The module serves a Fennick pump: listed a second time.
            ListAs(entry, BusModelFennick);
            AddInstrument(entry, true);
        }
    }
    return 0;
}
