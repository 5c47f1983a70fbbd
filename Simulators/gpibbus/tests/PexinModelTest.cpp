// The model table's settings syntax and the Pexin module model, spoken to
// with the bare bus calls.
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Simulators/gpibbus/ModelTable.h"
#include "Simulators/gpibbus/models/PexinModel.h"
#include "Simulators/gpibbus/tests/GpibTestFixture.h"

namespace tolk::sim {
namespace {

using namespace std::chrono_literals;

// Tests the model table and the Pexin module model from the outside in. Device specs are first
// parsed and models built from settings, then the bus program is run as a child process with such
// specs, and lastly a PexinModel is attached to the fixture's bus at address 4. There the tests
// write commands to secondary addresses, read replies over the bus and compare them with the
// model's own accessors. Runs advance only when a test moves the suite's clock, so flows and
// states can be checked at exact times.
TEST(ModelTableTest, DeviceSpecs) {
    struct Case {
        const char* text;
        bool parses;
        int primary;
        const char* model;
        ModelSettings settings;
    };
    // Primary addresses 0 and 31 lie just outside the accepted range, 30 just inside. A colon must
    // be followed by at least one key=value pair; a key may be neither missing nor repeated, but a
    // value may be empty. Whether the model accepts the settings is not decided here but in
    // MakeModel.
    const Case cases[] = {
        {"9=echo", true, 9, "echo", {}},
        {"5=pexin:pumps=AB", true, 5, "pexin", {{"pumps", "AB"}}},
        {"30=tamber:head=10,status=3", true, 30, "tamber", {{"head", "10"}, {"status", "3"}}},
        {"7=pexin:pumps=", true, 7, "pexin", {{"pumps", ""}}},
        {"0=echo", false, 0, "", {}},
        {"31=echo", false, 0, "", {}},
        {"x=echo", false, 0, "", {}},
        {"9echo", false, 0, "", {}},
        {"9=", false, 0, "", {}},
        {"9=pexin:", false, 0, "", {}},
        {"9=pexin:pumps", false, 0, "", {}},
        {"9=pexin:=AB", false, 0, "", {}},
        {"9=pexin:pumps=AB,pumps=ABC", false, 0, "", {}},
    };
    for (const Case& c : cases) {
        std::string why;
        auto spec = ParseDeviceSpec(c.text, &why);
        // Stops the test on a mismatch, because the code below dereferences the parsed spec.
        ASSERT_EQ(spec.has_value(), c.parses) << c.text;
        if (!spec) {
            EXPECT_FALSE(why.empty()) << c.text;
            continue;
        }
        EXPECT_EQ(spec->primary, c.primary) << c.text;
        EXPECT_EQ(spec->model, c.model) << c.text;
        EXPECT_EQ(spec->settings, c.settings) << c.text;
    }
}

TEST(ModelTableTest, ModelsRefuseWhatTheyDoNotKnow) {
    std::string why;
    EXPECT_NE(MakeModel("pexin", {}, &why), nullptr);
    EXPECT_NE(MakeModel("pexin", {{"pumps", "AB"}}, &why), nullptr);
    EXPECT_EQ(MakeModel("pexin", {{"pumps", "A"}}, &why), nullptr);
    // The reason has to name the offending setting or model, so that a user can find it in a
    // longer command line.
    EXPECT_NE(why.find("pumps"), std::string::npos);
    EXPECT_EQ(MakeModel("pexin", {{"head", "10"}}, &why), nullptr);
    EXPECT_NE(why.find("head"), std::string::npos);
    EXPECT_EQ(MakeModel("echo", {{"pumps", "AB"}}, &why), nullptr);
    EXPECT_EQ(MakeModel("nothing", {}, &why), nullptr);
    EXPECT_NE(why.find("nothing"), std::string::npos);
}

TEST_F(GpibBusTest, BusProgramHostsThePexinModelWithItsSettings) {
    std::string socket = HomePath("pexin-bus.sock");
    testing::ChildProcess bus(TOLK_GPIB_BUS_PROGRAM,
                              {"--socket", socket, "--device", "9=pexin:pumps=AB"});
    ASSERT_TRUE(bus.Started());
    EXPECT_EQ(bus.ReadLine(), "tolk-gpib-bus: serving " + socket);
    setenv("TOLK_GPIB_BUS", socket.c_str(), 1);
    int ud = OpenDevice(9);
    char reply[64] = {};
    for (auto [secondary, present] : {std::pair{10, '1'}, {12, '0'}}) {
        // Moves the same descriptor to another secondary address, so both pumps are asked without
        // opening a second device.
        ibsad(ud, SAD_BASE + secondary);
        EXPECT_EQ(ibwrt(ud, "PV", 2) & ERR, 0);
        EXPECT_EQ(ibrd(ud, reply, sizeof reply) & ERR, 0);
        // "PV,PRESENT" takes 10 bytes, then come the flag at index 10 and CR LF: 13 in all. With
        // pumps=AB the pump at secondary 10 is present and the one at 12 is not.
        EXPECT_EQ(ibcntl(), 13);
        EXPECT_EQ(reply[10], present);
    }
    bus.Kill(SIGTERM);
    EXPECT_EQ(bus.Wait(), 0);

    // A bad setting value, two options without their value, and one address given twice.
    const std::vector<std::string> refusals[] = {
        {"--socket", socket, "--device", "9=pexin:pumps=BC"},
        {"--socket"},
        {"--socket", socket, "--device"},
        {"--socket", socket, "--device", "9=corrin", "--device", "9=corrin"},
    };
    for (const auto& arguments : refusals) {
        testing::ChildProcess refused(TOLK_GPIB_BUS_PROGRAM, arguments,
                                      testing::ChildOutput::WithErrors);
        const std::string said = refused.ReadLine();
        EXPECT_EQ(refused.Wait(), 2) << arguments.back();
        // The arguments are known ones, so the message must give the real reason and not fall back
        // on "unknown argument".
        EXPECT_TRUE(!said.empty() && said.find("unknown argument") == std::string::npos) << said;
    }
}

// Puts a PexinModel at address 4, where it answers in place of the fixture's scripted device. The
// descriptor m_ud is shared by the helpers and keeps the secondary address set last, so the order
// of calls within a test matters.
class PexinModelTest : public GpibBusTest {
protected:
    void SetUp() override {
        GpibBusTest::SetUp();
        m_model = std::make_shared<PexinModel>();
        m_bus->Bus().Attach(kAddress, m_model);
        m_ud = OpenDevice();
    }
    // Writes `command` at `secondary` and reads what the module says.
    std::string Ask(int secondary, const std::string& command) {
        Send(secondary, command);
        char reply[256];
        if (ibrd(m_ud, reply, sizeof reply) & ERR) return "(no answer)";
        // The length comes from ibcntl() because replies may contain zero bytes. It must be read
        // before any other bus call replaces it.
        return std::string(reply, static_cast<size_t>(ibcntl()));
    }
    void Send(int secondary, const std::string& command) {
        // A negative secondary leaves the descriptor's address as it is; it does not remove one
        // set earlier.
        if (secondary >= 0) ibsad(m_ud, SAD_BASE + secondary);
        EXPECT_EQ(ibwrt(m_ud, command.data(), static_cast<long>(command.size())) & ERR, 0);
    }
    // A segment block with the module's checksum, or a wrong one.
    static std::string Segment(int number, uint16_t start, uint16_t duration, uint16_t from,
                               uint16_t to, bool goodChecksum = true) {
        std::string block = "PD,#J";
        block += static_cast<char>(number);
        for (uint16_t field : {start, duration, from, to}) {
            // High byte first: 4000 is sent as 0F A0.
            block += static_cast<char>(field >> 8);
            block += static_cast<char>(field & 0xFF);
        }
        block.resize(254, '\0');
        uint8_t sum = 0;
        // The sum runs from the segment number at index 5, leaving out the "PD,#J" head. The last
        // byte is its negative, so that all bytes from index 5 add up to 0 modulo 256. For segment
        // 1 with 0, 10, 0, 4000 the sum is 1 + 10 + 15 + 160 = 186 and the checksum 70; a wrong
        // one is 71.
        for (size_t i = 5; i < block.size(); ++i) sum = static_cast<uint8_t>(sum + block[i]);
        block += static_cast<char>(-sum + (goodChecksum ? 0 : 1));
        return block;
    }

    std::shared_ptr<PexinModel> m_model;
    int m_ud = -1;
};

TEST_F(PexinModelTest, RepliesCarryTheirFieldsAtTheirPlaces) {
    std::string id = Ask(0, "I");
    // Checked first because the lines below index into the reply at fixed places, up to the
    // version in its last five bytes.
    ASSERT_EQ(id.size(), 40u);
    EXPECT_EQ(id[0], 'I');
    EXPECT_EQ(id[3], ',');
    EXPECT_EQ(id[6], ',');
    EXPECT_EQ(id.substr(4, 2), "P3");
    EXPECT_EQ(id.substr(35), "02.10");
    EXPECT_EQ(Ask(1, "V"), "V,STATUS,0000\r\n");
    EXPECT_EQ(Ask(1, "K"), "K,ERRORS,0000");
    Send(10, "PF,#H0FA0");
    EXPECT_EQ(Ask(10, "PP"), "PP,PRESS#H2B\r\n");  // 2 mL/min: 1000 psi
    // 15 bytes of text and three 2-byte flows, high byte first. The explicit length keeps the zero
    // bytes, at which a plain C string would end.
    EXPECT_EQ(Ask(9, "PU"), std::string("PU,FLOW COUNTS:\x0F\xA0\0\0\0\0", 21));
    Send(2, "A,T2C,");
    Send(2, "A,R1C,");
    Send(2, "A,T2");  // a target alone changes nothing
    m_model->SetStopInt(true);
    EXPECT_EQ(Ask(2, "GR"), "GR,OUTPUTS62\r\n");
    m_model->SetAutosamplerMessage("VIAL 3");
    EXPECT_EQ(Ask(1, "V"), "V,STATUS,0100\r\n");
    EXPECT_EQ(Ask(13, "WR"), "WR,VIAL 3");
    // Reading the message with "WR" took it away, and the status it had raised went back to 0000.
    EXPECT_EQ(Ask(1, "V"), "V,STATUS,0000\r\n");

    // No secondary address, no answer: a probe with "ID" goes unanswered.
    Send(-1, "ID");
    // Asking with -1 keeps the last secondary address, so it is removed here by hand.
    ibsad(m_ud, 0);
    EXPECT_EQ(Ask(-1, "ID"), "(no answer)");
    for (int secondary : {int{NO_SAD}, int{ALL_SAD}, SAD_BASE + 5}) {
        short listener = 0;
        EXPECT_EQ(ibln(0, kAddress, secondary, &listener) & ERR, 0);
        // The module is found as a listener even without a secondary address, where it gives no
        // answer: listening does not imply replying.
        EXPECT_EQ(listener, 1) << secondary;
    }
}

TEST_F(PexinModelTest, SegmentsRunOnTheClock) {
    // The start counts hundredths of a minute, the duration tenths: a start of 100 and a duration
    // of 10 are both one minute.
    Send(10, Segment(1, 0, 10, 0, 4000));         // 0-1 min: 0 to 2 mL/min
    Send(10, Segment(2, 100, 10, 4000, 4000));    // 1-2 min: hold
    Send(11, Segment(1, 0, 20, 0, 2000, false));  // wrong checksum
    EXPECT_EQ(Ask(1, "K"), "K,ERRORS,0003");
    ASSERT_EQ(m_model->Segments(0).size(), 2u);
    // The block with the wrong checksum raised error 3 and was not stored. Index 0 is the pump at
    // secondary 10, index 1 the one at 11.
    EXPECT_TRUE(m_model->Segments(1).empty());
    Send(1, "E");
    EXPECT_EQ(m_model->ErrorCode(), 0);

    // Hex C8 is 200, in hundredths of a minute.
    Send(1, "Z,#H00C8");  // 2 minutes
    Send(1, "B");         // not enabled yet: nothing starts
    EXPECT_EQ(m_model->RunState(), '0');
    Send(1, "LT,1");
    EXPECT_EQ(ibtrg(m_ud) & ERR, 0);
    EXPECT_EQ(Ask(1, "V"), "V,STATUS,0200\r\n");
    Clock().Advance(30s);
    // Half of the first segment has passed: 4000 * 30 / 60 = 2000 counts, or 1 mL/min. The
    // pressure follows at half of the 1000 psi that belong to 2 mL/min.
    EXPECT_EQ(m_model->FlowCounts(0), 2000);
    EXPECT_DOUBLE_EQ(m_model->PressurePsi(0), 500.0);
    Clock().Advance(90s);
    // Exactly at the 2-minute end the last segment's flow still holds; the status changes only
    // after the further second below.
    EXPECT_EQ(m_model->FlowCounts(0), 4000);
    EXPECT_EQ(m_model->FlowCounts(1), 0);
    m_model->SetPressure(0, 3000.0);
    // A pressure set by the test replaces the one derived from the flow. Hex 80 is 128, so a count
    // is about 23 psi, which agrees with 2B (43) for 1000 psi.
    EXPECT_EQ(Ask(10, "PP"), "PP,PRESS#H80\r\n");
    Clock().Advance(1s);
    EXPECT_EQ(Ask(1, "V"), "V,STATUS,0400\r\n");

    // "PN" stops the pumps; a lost pump answers absent.
    Send(9, "PN");
    EXPECT_EQ(m_model->FlowCounts(0), 0);
    m_model->SetPumpPresent(2, false);
    EXPECT_EQ(Ask(12, "PV"), "PV,PRESENT0\r\n");
}

// "LT,1" enables a run that "B" or a device trigger starts, "LR,1" one that
// the contact closure alone starts.
TEST_F(PexinModelTest, ARunStartsOnTheTriggerItsEnableAskedFor) {
    struct Case {
        const char* enable;
        const char* start;
        bool starts;
    };
    const Case cases[] = {
        {"LT,1", "B", true},  {"LT,1", "trigger", true},  {"LT,1", "closure", false},
        {"LR,1", "B", false}, {"LR,1", "trigger", false}, {"LR,1", "closure", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.enable) + " " + c.start);
        // Returns the module to idle, so a run started by the previous case cannot count for this
        // one.
        Send(1, "X,0");
        // The count carries on over the cases, so each compares with its own starting value. This
        // also catches one start being counted twice.
        const int runs = m_model->RunsStarted();
        Send(1, "Z,#H00C8");
        Send(1, c.enable);
        const std::string start = c.start;
        if (start == "B") Send(1, "B");
        if (start == "trigger") {
            EXPECT_EQ(ibtrg(m_ud) & ERR, 0);
        }
        if (start == "closure") m_model->ContactClosure();
        EXPECT_EQ(m_model->RunState(), c.starts ? '2' : '0');
        EXPECT_EQ(m_model->RunsStarted(), runs + (c.starts ? 1 : 0));
    }
}

TEST_F(PexinModelTest, FaultsOfTheScriptedDeviceServeTheModel) {
    m_model->Inject(ScriptedDevice::Fault::WrongEcho);
    EXPECT_EQ(Ask(1, "K")[0], '?');
    m_model->Inject(ScriptedDevice::Fault::NoAnswer);
    // An injected fault is used up by one answer: the next "K" is answered normally again.
    EXPECT_EQ(Ask(1, "K"), "(no answer)");
    m_model->SetErrorCode(15);
    EXPECT_EQ(Ask(1, "K"), "K,ERRORS,000F");
    Send(2, "Q,T1C,#H0064");
    Send(2, "QE,1");
    // "Q" stores what follows its letter unchanged, leading comma included; "QE,1" then enables
    // the list.
    EXPECT_EQ(m_model->EventList(), ",T1C,#H0064");
    EXPECT_TRUE(m_model->EventsEnabled());
    auto received = m_model->Received();
    ASSERT_GE(received.size(), 2u);
    // The record holds the plain secondary address 2, without the SAD_BASE that was added for the
    // call.
    EXPECT_EQ(received.back().secondary, 2);
    EXPECT_EQ(received.back().bytes, "QE,1");
}

}  // namespace
}  // namespace tolk::sim
