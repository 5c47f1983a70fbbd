// The Tamber command layer against the controller model on a test bus: the
// configuration and status reads with the exact queries and their parsed
// values, the method download's command texts, the run-control commands and
// what a failed transaction ends.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Simulators/gpibbus/models/TamberModel.h"
#include "Tamber/TamberControllerInterface.h"
#include "TolkCommon/bus/BusPort.h"
#include "TolkRemote/Remote.h"
#include "TolkRemote/tests/ModelBench.h"

namespace tolk::testing {
namespace {

using Strings = std::vector<std::string>;
using sim::ScriptedDevice;
using sim::TamberModel;

// A Tamber model that does not take one message: its write times out.
class RefusingTamber : public TamberModel {
public:
    // The text is taken by value and moved into place; it has to be the full message, as Receive
    // compares it whole.
    explicit RefusingTamber(std::string refused) : m_refused(std::move(refused)) {}
    // Answers false for an exact match only and passes other messages on, so refusing "SP,N,2"
    // still lets "SP,N,1" through. The refused message never reaches the base model.
    bool Receive(int secondary, std::string_view bytes, bool end) override {
        if (bytes == m_refused) return false;
        return TamberModel::Receive(secondary, bytes, end);
    }

private:
    std::string m_refused;
};

// Puts the controller interface on a Remote that talks to the Tamber model. Tests act through
// m_controller and then compare the texts the model took, in order, with the ones expected.
class TamberControllerTest : public ModelBench<sim::TamberModel> {
protected:
    // The bench has to be up before the remote is pointed at it. The communication type is set
    // before the address, and a failed address check here keeps the test body from running.
    void SetUp() override {
        ModelBench::SetUp();
        m_remote.SetCommunicationType(CommunicationType::Gpib);
        ASSERT_EQ(m_remote.SetAddress(kAddress), 1);
    }
    // The messages of the download of `method` that begin with `prefix`.
    Strings Download(CTamberMethod& method, const std::string& prefix = "") {
        // Messages are counted first because a test may download several times; only those sent
        // after this point belong to the result. The helper expects the download to succeed, so
        // tests of failing downloads call SetMethod themselves.
        const size_t before = Sent().size();
        EXPECT_TRUE(m_controller.SetMethod(method));
        Strings sent = SentSince(before);
        // rfind from position 0 can match only at the start, which makes this a starts-with test.
        // "PU,S,1" keeps "PU,S,12,0" and drops "PU,S,7,6000.000000"; the empty default prefix
        // matches every text and so drops none. The order of sending is kept.
        std::erase_if(sent, [&](const std::string& s) { return s.rfind(prefix, 0) != 0; });
        return sent;
    }

    // Declared before m_controller, which takes its address: members are built in this order and
    // destroyed in reverse, so the remote outlives the controller that points to it.
    Remote m_remote;
    CTamberControllerInterface m_controller{&m_remote};
};

TEST_F(TamberControllerTest, ConfigurationReadAsksInOrderAndParsesEachReply) {
    // A head size chosen by the test shows that m_nParameter10 comes from the reply to "PU,R,10"
    // and is not a fixed value.
    m_model->SetHeadSize(250);
    const CTamberConfig* config = m_controller.GetConfig(true);
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(Sent(),
              (Strings{"ID", "PU,R,10", "TM,R", "PU,R,7", "PU,R,8", "PU,R,5", "PU,R,6", "PU,R,9"}));
    EXPECT_STREQ(config->m_szIdentification, "PMPTamber,3.21");
    EXPECT_EQ(config->m_nParameter10, 250);
    EXPECT_TRUE(config->m_bHeaterPresent);
    EXPECT_FLOAT_EQ(config->m_fHighPressureLimit, 6000.0f);
    EXPECT_FLOAT_EQ(config->m_fColumnTemperatureLimit, 60.0f);
    EXPECT_FLOAT_EQ(config->m_fColumnTemperatureSetPoint, 25.0f);
    EXPECT_TRUE(config->WasRead());

    // Without refresh nothing is sent.
    EXPECT_EQ(m_controller.GetConfig(false), config);
    EXPECT_EQ(Sent().size(), 8u);

    // Heater presence is derived from the "TM,R" reply: a negative temperature means none, and the
    // next full read turns the flag off again.
    m_model->SetHeater(false);  // the controller answers a negative temperature
    ASSERT_NE(m_controller.GetConfig(true), nullptr);
    EXPECT_FALSE(config->m_bHeaterPresent);
}

TEST_F(TamberControllerTest, StatusReadAsksInOrderAndParsesEachReply) {
    CTamberMethod method;
    // Row 0 is filled directly and m_nGradientRows is left alone, yet flow 2.5 and the 60/0/40/0
    // split are expected back from the controller. Each value set here differs from its
    // neighbours, so a swapped index or query would show.
    method.m_Gradient[0].m_fFlow = 2.5f;
    method.m_Gradient[0].m_nPercent[0] = 60;
    method.m_Gradient[0].m_nPercent[2] = 40;
    method.m_bSparge[1] = true;
    method.m_nSpargeRate = 3;
    method.m_fColumnTemperature = 40.0f;
    method.m_eOutput[2] = EventActionClose;
    ASSERT_TRUE(m_controller.SetMethod(method));
    // Stops and zeroes the clock before the read, which is why the status type below is 0 and not
    // 1.
    ASSERT_TRUE(m_controller.PumpInitialization(true));
    const size_t before = Sent().size();

    const CTamberStatus* status = m_controller.GetStatus(true);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(SentSince(before),
              (Strings{"ST,G", "PU,R,0", "CL,A,1", "CL,R", "PU,R,1", "PU,R,2", "PU,R,3", "PU,R,4",
                       "DA,R,2", "TM,R", "SP,R", "PU,R,11", "PU,R,12", "PU,R,13", "PU,R,14"}));
    EXPECT_EQ(status->m_nStatusType, 0);
    EXPECT_FLOAT_EQ(status->m_fFlow, 2.5f);
    EXPECT_EQ(std::vector<int>(status->m_nPercent, status->m_nPercent + 4),
              (std::vector<int>{60, 0, 40, 0}));
    EXPECT_FLOAT_EQ(status->m_fPressure, 375.0f);
    EXPECT_FLOAT_EQ(status->m_fColumnTemperature, 40.0f);
    // The method's rate of 3 is read back as 180, 60 times as much, so the status field and the
    // method field must not be compared directly.
    EXPECT_EQ(status->m_nSpargeRate, 180);
    EXPECT_EQ(std::vector<bool>(status->m_bSparge, status->m_bSparge + 4),
              (std::vector<bool>{false, true, false, false}));
    // Output index 2, set to EventActionClose, reads back as true: a closed output is true and an
    // open one false.
    EXPECT_EQ(std::vector<bool>(status->m_bOutput, status->m_bOutput + 4),
              (std::vector<bool>{false, false, true, false}));
    EXPECT_TRUE(status->WasRead());
}

// A ready controller whose clock passed 0.01 minute reports a run; a reply
// that does not parse keeps its field, except the clock, which reads 0.
TEST_F(TamberControllerTest, RunningIsDerivedFromTheClock) {
    // The last field of the status reply is read as hexadecimal: 0008 gives 8 and 0010 gives 16.
    // With 0 there, a clock of 0.02 makes the type 1 while 0.01 does not yet; an alarm type such
    // as 8 stays 8 although the clock shows 0.50.
    struct Case {
        const char* status;
        const char* clock;
        int type;
        float runClock;
    } cases[] = {
        {"ST,G,0000,0000", "CL,0.02", 1, 0.02f},
        {"ST,G,0000,0000", "CL,0.01", 0, 0.01f},
        {"ST,G,0000,0008", "CL,0.50", 8, 0.5f},
        {"ST,G,0000,0010", "CL,", 16, 0.0f},
        {"ST,G", "CL,x", 16, 0.0f},  // the type stays as the last read left it
    };
    // The order of the cases matters, since they share one controller: the last reply has no type
    // to parse and is expected to leave the 16 that the case before it stored.
    for (const Case& c : cases) {
        m_model->On("ST,G", c.status);
        m_model->On("CL,R", c.clock);
        const CTamberStatus* status = m_controller.GetStatus(true);
        ASSERT_NE(status, nullptr) << c.status << " " << c.clock;
        EXPECT_EQ(status->m_nStatusType, c.type) << c.status << " " << c.clock;
        EXPECT_FLOAT_EQ(status->m_fRunClock, c.runClock) << c.clock;
    }
}

TEST_F(TamberControllerTest, AlarmTextFollowsTheStatusType) {
    // A null text marks a type that is no alarm. This covers the idle and running types 0 and 1,
    // but also 2 and 64, so a nonzero type alone does not mean an alarm.
    struct Case {
        int type;
        const char* text;
    } cases[] = {
        {0, nullptr},
        {1, nullptr},
        {2, nullptr},
        {3, "STOP INT line shutdown"},
        {4, "Pump status fault shutdown"},
        {5, "Attemped to use invalid pump"},
        {6, "Tried to set temperature without heater"},
        {8, "Pump high pressure shutdown"},
        {16, "Pump low  pressure shutdown"},
        {32, "Column temperature exceeded High Limit"},
        {64, nullptr},
    };
    for (const Case& c : cases) {
        m_model->SetStatusType(c.type);
        // GetAlarm goes by the status type the controller last read, so the new type has to be
        // fetched before the text is asked for.
        ASSERT_NE(m_controller.GetStatus(true), nullptr);
        const char* text = m_controller.GetAlarm();
        // Null is turned into "(none)" on both sides because a std::string cannot be built from a
        // null pointer. The texts are compared character by character, spacing included.
        EXPECT_EQ(text ? std::string(text) : "(none)", c.text ? c.text : "(none)") << c.type;
    }
}

TEST_F(TamberControllerTest, DownloadSendsTheMethodInOrder) {
    CTamberMethod method;
    // Set directly: AddGradientRow would store the first row with curve 1.
    method.m_Gradient[0].m_fFlow = 5.0f;
    // %A has to be given here as well, since only AddGradientRow works it out from the other
    // three.
    method.m_Gradient[0].m_nPercent[0] = 100;
    method.m_Gradient[0].m_nCurve = 6;
    method.m_nGradientRows = 1;
    method.AddEventRow(1.5f, EventTypeOutput1, EventActionClose, 0);
    method.m_bSparge[2] = true;
    // The order is limits, sparging, program rows, then events. Sparge index 2 goes out as the
    // one-based "SP,Y,3", the others as "SP,N". The output states were not touched, so no line for
    // parameters 11 to 14 appears.
    EXPECT_EQ(Download(method),
              (Strings{"PU,S,7,6000.000000", "PU,S,8,0.000000", "PU,S,5,0.000000",
                       "PU,S,6,0.000000", "SP,F,0", "SP,N,1", "SP,N,2", "SP,Y,3", "SP,N,4",
                       "PA,X,CO,1", "PM,P,    0.00,05.00,100,0,0,0,06", "EP,T,00001.50,+,1"}));
    EXPECT_EQ(m_model->GradientRows().size(), 1u);
    EXPECT_EQ(m_model->EventCommands(), (Strings{"EP,T,00001.50,+,1"}));
}

TEST_F(TamberControllerTest, DownloadSendsOnlyWhatTheRowsAndStatesAsk) {
    CTamberMethod method;
    // Output index i is parameter 11 + i, with Open sent as 0 and Close as 1. Index 1 therefore
    // gives "PU,S,12,0" and index 2 "PU,S,13,1", while the two unchanged outputs give no line.
    method.m_eOutput[0] = EventActionUnchanged;
    method.m_eOutput[1] = EventActionOpen;
    method.m_eOutput[2] = EventActionClose;
    method.m_eOutput[3] = EventActionUnchanged;
    EXPECT_EQ(Download(method, "PU,S,1"), (Strings{"PU,S,12,0", "PU,S,13,1"}));
    // No gradient rows: no program line.
    EXPECT_EQ(Download(method, "PM,P"), Strings{});

    // A negative temperature or limit means it is not sent: parameters 5 and 6 drop out, while the
    // pressure limits 7 and 8 still go. The output states set above remain in the method and are
    // sent again.
    method.m_fColumnTemperature = -1.0f;
    method.m_fColumnTemperatureLimit = -1.0f;
    EXPECT_EQ(Download(method, "PU,S,"),
              (Strings{"PU,S,7,6000.000000", "PU,S,8,0.000000", "PU,S,12,0", "PU,S,13,1"}));
    method.m_fColumnTemperatureLimit = 50.0f;
    EXPECT_EQ(Download(method, "PU,S,5"), (Strings{"PU,S,5,50.000000"}));

    // Rows that name nothing the controller knows are passed over.
    method.AddEventRow(0.5f, static_cast<EventTypeEnum>(5), EventActionClose, 0);
    method.AddEventRow(0.6f, static_cast<EventTypeEnum>(0), EventActionClose, 0);
    method.AddEventRow(0.7f, static_cast<EventTypeEnum>(2), EventActionUnchanged, 0);
    method.AddEventRow(1.5f, EventTypeOutput1, EventActionClose, 0);
    method.AddEventRow(2.0f, static_cast<EventTypeEnum>(2), EventActionPulse, 0.5f);
    method.AddEventRow(3.0f, static_cast<EventTypeEnum>(4), EventActionOpen, 0);
    method.AddEventRow(4.0f, EventTypeSparge, EventActionNone, 2.7f);
    // Seven rows were added and four go out. Close, Open and Pulse become T, F and P, with the
    // output number last and the pulse length after the time. A sparge event carries its rate
    // there instead, cut to a whole number: 2.7 gives 2.
    EXPECT_EQ(Download(method, "EP,"), (Strings{"EP,T,00001.50,+,1", "EP,P,00002.00, 0.50,+,2",
                                                "EP,F,00003.00,+,4", "EP,X,SP,00004.00,+,2"}));
}

TEST_F(TamberControllerTest, GradientRowsGoOutUntilTheFirstClearedRow) {
    CTamberMethod method;
    // Stored as the start of the run: time 2 becomes 0 and curve 3 becomes 1. %A is 100 - 10 - 20
    // - 30 = 40, which gives "0.00,05.00,40,10,20,30,01".
    EXPECT_TRUE(method.AddGradientRow(2.0f, 5.0f, 10, 20, 30, 3));
    EXPECT_TRUE(method.AddGradientRow(6.0f, 12.5f, 50, 0, 0, 6));
    EXPECT_TRUE(method.AddGradientRow(8.0f, 3.0f, 0, 0, 0, 6));
    EXPECT_TRUE(method.AddGradientRow(9.0f, 4.0f, 0, 0, 0, 6));
    method.m_Gradient[2].Clear();  // the row after it stays behind too
    EXPECT_EQ(Download(method, "PM,P"),
              (Strings{"PM,P,    0.00,05.00,40,10,20,30,01", "PM,P,    6.00,12.50,50,50,0,0,06"}));
}

// A failed output state ends the states but not the download, which then
// answers false; any other failure ends the download there.
TEST_F(TamberControllerTest, FailedCommandsEndTheirPartOfTheDownload) {
    CTamberMethod method;
    // Two outputs are set so that one is left after the refused one, and a gradient row is added
    // so that something follows the output states.
    method.m_eOutput[0] = EventActionClose;
    method.m_eOutput[1] = EventActionClose;
    method.AddGradientRow(0, 1.0f, 0, 0, 0, 6);
    Replace(std::make_shared<RefusingTamber>("PU,S,11,1"));
    EXPECT_FALSE(WhileTimeMoves([&] { return m_controller.SetMethod(method); }));
    Strings sent = Sent();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "PU,S,12,1"), 0);
    // The program line as last message proves that the download went on after the failed output
    // state, even though its result is false.
    EXPECT_EQ(sent.back(), "PM,P,    0.00,01.00,100,0,0,0,01");

    // Sparging is sent before the program, so this refusal must keep the gradient row back. The
    // refused text is not passed to the model, which leaves "SP,N,1" as the last one listed.
    Replace(std::make_shared<RefusingTamber>("SP,N,2"));
    EXPECT_FALSE(WhileTimeMoves([&] { return m_controller.SetMethod(method); }));
    EXPECT_EQ(Sent().back(), "SP,N,1");
}

TEST_F(TamberControllerTest, RunControlCommands) {
    struct Case {
        const char* what;
        std::function<bool(CTamberControllerInterface&)> call;
        Strings sent;
    } cases[] = {
        {"StopFlow", [](auto& c) { return c.StopFlow(); }, {"PM,Q"}},
        {"HoldFlow", [](auto& c) { return c.HoldFlow(); }, {"PM,H"}},
        {"ResumeFlow", [](auto& c) { return c.ResumeFlow(); }, {"PM,R"}},
        {"PumpInitialization",
         [](auto& c) { return c.PumpInitialization(true); },
         {"CL,Q,0", "CL,Z,0", "PM,O"}},
        {"PumpInitialization off",
         [](auto& c) { return c.PumpInitialization(false); },
         {"CL,Q,0", "CL,Z,0"}},
        {"PumpClear",
         [](auto& c) { return c.PumpClear(); },
         {"PM,H", "CL,Q,0", "CL,Z,0", "ZD", "PM,C", "PM,H", "EP,C"}},
        {"EnableTrigger bus",
         [](auto& c) { return c.EnableTrigger(TriggerGpib); },
         {"CL,Q,0", "CL,Z,0", "@D,CL,G,0"}},
        {"EnableTrigger wire",
         [](auto& c) { return c.EnableTrigger(TriggerWire); },
         {"CL,Q,0", "CL,Z,0"}},
        {"SetIsocraticFlow",
         [](auto& c) {
             // The four actions belong to outputs 1 to 4: Close on the second gives "PU,S,12,1"
             // and Open on the fourth "PU,S,14,0". Compositions go out with one decimal here,
             // unlike the whole numbers of a program line.
             return c.SetIsocraticFlow(1, 2, 2.5f, 50, 30, 20, 0, EventActionUnchanged,
                                       EventActionClose, EventActionUnchanged, EventActionOpen);
         },
         {"PM,G,1,2,02.50,50.0,30.0,20.0,0.0", "PU,S,12,1", "PU,S,14,0"}},
        {"DisablePump", [](auto& c) { return c.DisablePump(); }, {}},
    };
    // The cases run on one controller, so each compares only what was sent since its own start.
    // DisablePump has an empty list: it reports success without sending a message.
    for (const Case& c : cases) {
        const size_t before = Sent().size();
        EXPECT_TRUE(c.call(m_controller)) << c.what;
        EXPECT_EQ(SentSince(before), c.sent) << c.what;
    }
    CTamberMethod method;
    method.AddGradientRow(0, 1.0f, 0, 0, 0, 6);
    method.m_fHighPressureLimit = 3000.0f;
    // Clearing puts the method object passed in back to its defaults: the row is gone and the
    // limit returns from 3000 to 6000.
    EXPECT_TRUE(m_controller.ClearMethod(method));
    EXPECT_EQ(method.GradientRowCount(), 0);
    EXPECT_FLOAT_EQ(method.m_fHighPressureLimit, 6000.0f);
}

// A query that gets no answer ends the read at once: null, and the read
// flag keeps its earlier value.
TEST_F(TamberControllerTest, FailedQueryEndsTheRead) {
    m_model->Inject(ScriptedDevice::Fault::NoAnswer);
    EXPECT_EQ(WhileTimeMoves([this] { return m_controller.GetConfig(true); }), nullptr);
    EXPECT_EQ(Sent(), (Strings{"ID"}));
    // The object is handed out even when no read has succeeded, so callers have to ask WasRead
    // before they use its values.
    EXPECT_FALSE(m_controller.GetConfig(false)->WasRead());

    // One complete read first, so that the flag is already set when the next read breaks off.
    ASSERT_NE(m_controller.GetStatus(true), nullptr);
    m_model->SetStatusType(8);
    // "ST,G" answers within the board's time-out, "PU,R,0" not at all.
    m_model->Inject(ScriptedDevice::Fault::LateAnswer, 1, std::chrono::seconds(1));
    // Faults are used up in the order they are injected: the late answer falls to the first query
    // and this one to the second.
    m_model->Inject(ScriptedDevice::Fault::NoAnswer);
    const size_t before = Sent().size();
    EXPECT_EQ(WhileTimeMoves([this] { return m_controller.GetStatus(true); }), nullptr);
    EXPECT_EQ(SentSince(before), (Strings{"ST,G", "PU,R,0"}));
    // Fields are stored as their replies arrive. A read that breaks off therefore leaves new
    // values next to old ones: here the new type 8 beside the flow of the earlier read.
    EXPECT_EQ(m_controller.GetStatus(false)->m_nStatusType, 8);  // read before the failure
    EXPECT_TRUE(m_controller.GetStatus(false)->WasRead());
}

// With the bus mutex held by another process past the 10-s wait a query
// fails and a command reports false; nothing reaches the bus.
TEST_F(TamberControllerTest, BusMutexHeldElsewhereFailsEachTransaction) {
    ChildProcess holder(PlatformTestChild_PATH, {"mutex", BusPort::kMutexName});
    // Waiting for this line makes sure the child owns the mutex before the first transaction is
    // tried.
    ASSERT_EQ(holder.ReadLine(), "held");
    EXPECT_EQ(WhileTimeMoves([this] { return m_controller.GetStatus(true); }), nullptr);
    EXPECT_FALSE(WhileTimeMoves([this] { return m_controller.StopFlow(); }));
    EXPECT_FALSE(WhileTimeMoves([this] { return m_controller.PumpClear(); }));
    EXPECT_TRUE(Sent().empty());
    // Closing its input lets the child end, and Wait confirms that before the bus is used again.
    // The last command then succeeds, so the failed waits left nothing behind that blocks the
    // controller.
    holder.CloseInput();
    EXPECT_EQ(holder.Wait(), 0);
    EXPECT_TRUE(m_controller.StopFlow());
}

}  // namespace
}  // namespace tolk::testing
