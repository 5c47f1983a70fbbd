// The bus half of the instrument search, on a test bus with the instrument
// models and the Pexin server registered in the test's registry.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "PexinProtocol/IPumpLuskControlServer.h"
#include "Platform/com/ClassRegistration.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"
#include "Simulators/gpibbus/TestBus.h"
#include "Simulators/gpibbus/models/CorrinModel.h"
#include "Simulators/gpibbus/models/DetectorModel.h"
#include "Simulators/gpibbus/models/PexinModel.h"
#include "Simulators/gpibbus/models/TamberModel.h"
#include "TolkCommon/bus/BusPort.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/tests/FakeScanService.h"
#include "TolkRemote/BusIdentity.h"
#include "TolkRemote/Remote.h"

namespace {

using namespace std::chrono_literals;
using tolk::sim::ScriptedDevice;

class ScanningRemote : public Remote {
public:
    using Remote::BusScanRunning;
};

// One listed entry as the test compares it.
struct Listed {
    std::string address;
    std::string name;
    std::string version;
    std::string serialNumber;
    std::string extra;
    uint32_t model;
    CommunicationType type;

    bool operator==(const Listed&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Listed& entry) {
    return out << entry.address << " " << entry.name << " v" << entry.version << " sn"
               << entry.serialNumber << " [" << entry.extra << "] model " << entry.model << " type "
               << static_cast<int>(entry.type);
}

Listed OnBus(int address, const char* name, BusModelId model, const char* version = "?",
             const char* extra = "") {
    return {std::to_string(address), name, version, "?", extra, model, CommunicationType::Gpib};
}

// A Sethra detector that tells how many scans asked it: each "ID" is marked
// with the number of interface clears it saw before, which the attempts of
// one probe share.
class ScanWitness : public ScriptedDevice {
public:
    ScanWitness() {
        SetEcho(false);
        On("ID", "ID,DETSethra,1");
    }
    void InterfaceClear() override {
        ScriptedDevice::InterfaceClear();
        ++m_clears;
    }
    size_t Scans() const {
        std::lock_guard guard(m_lock);
        return m_asked.size();
    }

protected:
    std::optional<std::string> AnswerTo(int secondary, const std::string& message) override {
        if (message == "ID") {
            std::lock_guard guard(m_lock);
            m_asked.insert(m_clears.load());
        }
        return ScriptedAnswer(secondary, message);
    }

private:
    std::atomic<int> m_clears{0};
    mutable std::mutex m_lock;
    std::set<int> m_asked;
};

// A Quillon detector whose answer to "ID" waits while its gate is closed,
// holding the scan at its address.
class GatedDetector : public ScriptedDevice {
public:
    GatedDetector() {
        SetEcho(false);
        On("ID", "ID,DETQuillon,1");
    }
    void Close() {
        std::lock_guard guard(m_lock);
        m_closed = true;
        m_asked = false;
    }
    void Open() {
        std::lock_guard guard(m_lock);
        m_closed = false;
        m_changed.notify_all();
    }
    // Returns once the device was asked while closed.
    void WaitUntilAsked() {
        std::unique_lock lock(m_lock);
        m_changed.wait(lock, [this] { return m_asked; });
    }

protected:
    std::optional<std::string> AnswerTo(int secondary, const std::string& message) override {
        std::unique_lock lock(m_lock);
        m_asked = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return !m_closed; });
        return ScriptedAnswer(secondary, message);
    }

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_closed = false;
    bool m_asked = false;
};

class BusScanTest : public tolk::testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        SetRegistryInt(kInstrumentsRegistryKey, "Log", DiagDebug);
        m_bus = std::make_unique<tolk::sim::TestBus>();
        ASSERT_EQ(tolk::RegisterInprocServer(CLSID_PumpLuskControlServer,
                                             "PumpLusk.PumpLuskControlServer.1", Pexin_PATH),
                  S_OK);
    }
    void TearDown() override {
        AdvanceUntil([this] { return !m_search.BusScanRunning(); });
        m_bus.reset();
        TolkTest::TearDown();
    }

    template <class Device, class... Args>
    std::shared_ptr<Device> Put(int address, Args&&... args) {
        auto device = std::make_shared<Device>(std::forward<Args>(args)...);
        m_bus->Bus().Attach(address, device);
        return device;
    }
    std::shared_ptr<ScriptedDevice> Answering(int address, const std::string& id) {
        auto device = Put<ScriptedDevice>(address);
        device->SetEcho(false);
        device->On("ID", id);
        return device;
    }

    // Starts a search without dialog and waits for its bus scan to end.
    void Scan() {
        m_search.FindInstruments(1, 0);
        AdvanceUntil([this] { return !m_search.BusScanRunning(); });
    }
    std::vector<Listed> Table() const {
        std::vector<Listed> table;
        for (int i = 0; i < m_search.GetInstrumentCount(); ++i) {
            const InstrumentInfo& entry = m_search.GetInstrument(i);
            table.push_back({entry.address, entry.name, entry.version, entry.serialNumber,
                             entry.extraInformation, entry.modelId, entry.communicationType});
        }
        return table;
    }
    // How often `device` was asked "ID".
    static int IdQueries(const ScriptedDevice& device) {
        int count = 0;
        for (const auto& message : device.Received()) count += message.bytes == "ID";
        return count;
    }
    bool LogHas(const std::string& category, const std::string& text) const {
        std::regex line("\\[" + category + "\\] [0-9a-f]+ " + text + "\n");
        return std::regex_search(ReadFile(HomePath("Log/log.txt")), line);
    }

    std::unique_ptr<tolk::sim::TestBus> m_bus;
    ScanningRemote m_search;
};

TEST_F(BusScanTest, ListsWhatEachAddressIdentifies) {
    auto script = scan_testing::InstallScanService(
        {"<HalvorInstruments><I><Name>Ixtal</Name><Address>2</Address></I></HalvorInstruments>"});
    auto duplicate = Put<tolk::sim::CorrinModel>(2);
    Put<tolk::sim::TamberModel>(3);
    Put<tolk::sim::TamberModel>(4)->SetHeadSize(50);
    Put<tolk::sim::DetectorModel>(6, "Varrow", "4");
    Put<tolk::sim::DetectorModel>(7, "Varrow", "5");
    Answering(8, "ID,Zephyr Pump,2.0");
    auto notComma = Answering(9, "IDX,Pexin");
    Put<tolk::sim::CorrinModel>(10);
    auto fennick = Put<tolk::sim::PexinModel>(11, "AB");
    Put<tolk::sim::PexinModel>(12, "ABC");
    auto silent = Put<ScriptedDevice>(13);
    silent->SetEcho(false);
    Put<tolk::sim::DetectorModel>(14, "Sethra", "1.2");
    auto last = Answering(30, "ID,TMPKELDON,2");

    Scan();
    const std::vector<Listed> expected = {
        {"2", "Ixtal", "", "", "", 0, CommunicationType::Ethernet},
        OnBus(3, "Tamber Pump", BusModelTamber, "?", "Head=100"),
        // The head-size reply must echo all of "PU,R,10": 50 does not.
        OnBus(4, "Tamber Pump", BusModelTamber, "?", "Head=0"),
        OnBus(7, "Quillon Dual Wavelength Absorbance Detector", BusModelQuillon, "5"),
        OnBus(8, "Zephyr Pump", BusModelUnknown),
        OnBus(10, "Corrin Column Heater", BusModelCorrin),
        OnBus(11, "Pexin", BusModelPexin),
        OnBus(11, "Fennick Binary HPLC Pump", BusModelFennick),
        OnBus(12, "Pexin", BusModelPexin),
        OnBus(14, "Sethra Photodiode Array Detector", BusModelSethra),
        OnBus(30, "Corrin Column Heater", BusModelCorrin),
    };
    EXPECT_EQ(Table(), expected);
    EXPECT_GE(IdQueries(*duplicate), 1);  // probed, and left out by its address
    // An "ID" reply: no Pexin query after it.
    EXPECT_EQ(IdQueries(*notComma), static_cast<int>(notComma->Received().size()));
    EXPECT_EQ(IdQueries(*silent), 6);
    EXPECT_EQ(IdQueries(*fennick), 6);  // the module answers only on secondary addresses
    EXPECT_GT(fennick->Received().size(), 6u);
    EXPECT_EQ(last->InterfaceClears(), 1 + 3);  // the scan's, and the Pexin server's per query
    // Every probe's device and every Pexin server went offline again.
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 0);
}

// Readers go by the count while the scan writes; a new search stops the
// running scan before it empties the table.
TEST_F(BusScanTest, TableStaysConsistentWhileTheScanRuns) {
    auto first = Put<tolk::sim::CorrinModel>(3);
    auto gated = Put<GatedDetector>(4);
    auto witness = Put<ScanWitness>(20);
    Put<tolk::sim::PexinModel>(25, "AB");
    const std::vector<Listed> expected = {
        OnBus(3, "Corrin Column Heater", BusModelCorrin),
        OnBus(4, "Quillon Dual Wavelength Absorbance Detector", BusModelQuillon),
        OnBus(20, "Sethra Photodiode Array Detector", BusModelSethra),
        OnBus(25, "Pexin", BusModelPexin),
        OnBus(25, "Fennick Binary HPLC Pump", BusModelFennick),
    };

    m_search.FindInstruments(1, 0);
    int incomplete = 0;
    AdvanceUntil([&] {
        const std::vector<Listed> table = Table();
        for (size_t i = 0; i < table.size(); ++i) {
            incomplete += i >= expected.size() || !(table[i] == expected[i]);
        }
        return !m_search.BusScanRunning();
    });
    EXPECT_EQ(incomplete, 0);
    EXPECT_EQ(Table(), expected);

    // A second search while the scan is held at address 4.
    gated->Close();
    m_search.FindInstruments(1, 0);
    gated->WaitUntilAsked();
    EXPECT_EQ(m_search.GetInstrumentCount(), 1);
    Remote other;
    auto second = std::async(std::launch::async, [&other] { return other.FindInstruments(1, 0); });
    AdvanceUntil([this] { return !m_search.BusScanRunning(); });  // asked to stop
    gated->Open();
    AdvanceUntil([&second] { return second.wait_for(0s) == std::future_status::ready; });
    EXPECT_EQ(second.get(), 0);
    AdvanceUntil([this] { return !m_search.BusScanRunning(); });
    EXPECT_EQ(Table(), expected);
    EXPECT_EQ(witness->Scans(), 2u);  // the stopped scan did not get there
    EXPECT_GE(IdQueries(*first), 3);
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 0);
}

// Another process on the bus: the scan waits for it, at most 10 s.
TEST_F(BusScanTest, InterfaceClearWaitsForTheBus) {
    auto detector = Put<tolk::sim::DetectorModel>(7, "Varrow", "5");
    {
        tolk::testing::ChildProcess holder(PlatformTestChild_PATH, {"mutex", BusPort::kMutexName});
        ASSERT_EQ(holder.ReadLine(), "held");
        m_search.FindInstruments(1, 0);
        Clock().Advance(5000ms);
        EXPECT_EQ(detector->InterfaceClears(), 0);
        holder.CloseInput();
        EXPECT_EQ(holder.Wait(), 0);
        AdvanceUntil([this] { return !m_search.BusScanRunning(); });
    }
    EXPECT_EQ(detector->InterfaceClears(), 1);
    EXPECT_EQ(m_search.GetInstrumentCount(), 1);

    // Held beyond the bus's time-out, the scan gives up before clearing.
    tolk::testing::ChildProcess holder(PlatformTestChild_PATH, {"mutex", BusPort::kMutexName});
    ASSERT_EQ(holder.ReadLine(), "held");
    Scan();
    EXPECT_TRUE(LogHas("ScanThread", "LOCK FAILED"));
    EXPECT_EQ(m_search.GetInstrumentCount(), 0);
    EXPECT_EQ(detector->InterfaceClears(), 1);
    EXPECT_EQ(IdQueries(*detector), 1);
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
}

// Without a board nothing is asked and no time passes.
TEST_F(BusScanTest, NoBusNoScan) {
    m_bus.reset();
    Scan();
    EXPECT_EQ(m_search.GetInstrumentCount(), 0);
    EXPECT_TRUE(Clock().Sleeps().empty());
}

}  // namespace
