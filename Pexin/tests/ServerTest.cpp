// The Pexin server class created by its ProgID from the library registered
// at its absolute path, against the Pexin model: downloads, status, error
// texts, the controllers per address, the configuration and the refusals.
#include <cstring>
#include <regex>

#include "Pexin/tests/PexinFixture.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace pexinserver::testing {
namespace {

// The texts ReadAllErrors hands out, freed again.
std::vector<std::string> ReadAllErrors(IPumpLuskControlServer& server, LONG reset) {
    // The count starts at -1 and the array at null so that a call that leaves them unset shows.
    // The array must be non-null even when there are no texts, as the callers expecting an empty
    // list rely on.
    INT count = -1;
    char** errors = nullptr;
    EXPECT_EQ(server.ReadAllErrors(reset, &count, &errors), S_OK);
    EXPECT_NE(errors, nullptr);
    return TakeTaskStrings(errors, count);
}

PumpLuskStatus ReadStatus(IPumpLuskControlServer& server) {
    TaskRecord<PumpLuskStatus> status;
    EXPECT_EQ(server.ReadStatus(&status), S_OK);
    // The record is copied out before TaskRecord frees it at the end of the scope. A plain copy is
    // enough because its one pointer, statusString, is null.
    return *status.record;
}

// Flows travel as 2000 counts per mL/min in hexadecimal: 60 percent of 2.0 is 1.2 mL/min, 2400
// counts or 0960. The run time travels in hundredths of a minute: 5.0 becomes 500 or 01F4.
TEST_F(PexinTest, ChangeFlowDownloadsTheInitialFlowsAndNeverWaits) {
    auto server = InitialisedServer();
    PumpLuskInstrumentMethod method{};
    method.runTimeMinutes = 5.0f;
    method.maximumSystemPressureLimitPsi = 5000;
    method.triggerType = PumpLuskContactClose;
    ASSERT_EQ(server->SetSeparationMethod(&method), S_OK);
    ASSERT_EQ(server->ChangeFlow(2.0f, 60.0f, 40.0f), S_OK);
    EXPECT_EQ(m_model->FlowCounts(0), 2400);  // 1.2 mL/min
    EXPECT_EQ(m_model->FlowCounts(1), 1600);  // 0.8 mL/min
    EXPECT_EQ(m_model->FlowCounts(2), 0);
    const Commands sent = Sent();
    // Holds wants the commands next to each other, so this also fixes the pump order A, B, C, with
    // pump C sent an explicit zero.
    EXPECT_TRUE(Holds(sent, {"10:PF,#H0960", "11:PF,#H0640", "12:PF,#H0000"}));
    EXPECT_TRUE(Holds(sent, {"1:Z,#H01F4", "1:LR,1"}));
    // Not armed: a contact-closure method never reports waiting.
    EXPECT_EQ(ReadStatus(*server).state, PumpLusk_Idle);
    EXPECT_TRUE(ReadAllErrors(*server, 1).empty());
}

// A module that stops answering still gives a record, all zero, and
// S_FALSE says that nothing was read.
TEST_F(PexinTest, ReadStatusOfASilentModuleGivesTheZeroRecordAndSFalse) {
    auto server = InitialisedServer();
    SetFlow(0, 3000);
    // A flow above zero is read first, so the zeros after the detach cannot simply be those of an
    // idle module.
    EXPECT_GT(ReadStatus(*server).systemFlowRateMlMin, 0.0f);

    m_bus->Bus().Detach(kAddress);
    TaskRecord<PumpLuskStatus> status;
    // The read runs while the virtual clock moves, so that waiting for an answer that never comes
    // can end.
    EXPECT_EQ(WhileTimeMoves([&] { return server->ReadStatus(&status); }), S_FALSE);
    ASSERT_NE(status.record, nullptr);
    const PumpLuskStatus zero{};
    // Comparing all bytes covers the pointer, the error flag and the state too; PumpLusk_Idle is
    // 0, so it fits the zero record.
    EXPECT_EQ(std::memcmp(status.record, &zero, sizeof zero), 0);
}

// Pumps A and B make up the system flow, 1.5 + 0.5 = 2.0 mL/min, and pump C is reported apart as
// auxiliary. The composition is a fraction: 1.5 / 2.0 = 0.75.
TEST_F(PexinTest, ReadStatusGivesTheSystemFlowAndComposition) {
    auto server = InitialisedServer();
    SetFlow(0, 3000);  // 1.5 mL/min
    SetFlow(1, 1000);  // 0.5 mL/min
    SetFlow(2, 400);   // 0.2 mL/min
    const PumpLuskStatus status = ReadStatus(*server);
    EXPECT_EQ(status.statusString, nullptr);
    EXPECT_FLOAT_EQ(status.systemFlowRateMlMin, 2.0f);
    EXPECT_FLOAT_EQ(status.percentA, 0.75f);
    EXPECT_FLOAT_EQ(status.percentB, 0.25f);
    EXPECT_FLOAT_EQ(status.auxFlowRateUlMin, 0.2f);
    // 500 psi per mL/min on the model, in steps of 23.5294 psi.
    EXPECT_NEAR(status.systemPressurePsi, 500.0f, 24.0f);
    EXPECT_NEAR(status.auxPressurePsi, 100.0f, 24.0f);
    EXPECT_EQ(status.haveErrors, 0);
    EXPECT_EQ(status.state, PumpLusk_Idle);
}

TEST_F(PexinTest, ErrorTextsStayUntilReadWithReset) {
    auto server = InitialisedServer();
    // Refused input still returns S_OK; the caller learns of the refusal only from the error texts
    // and the haveErrors flag.
    ASSERT_EQ(server->SetSeparationMethod(nullptr), S_OK);
    ASSERT_EQ(server->SetPump(40), S_OK);
    const std::vector<std::string> texts = {"No separation method given",
                                            "Invalid IEEE-488 address 40"};
    EXPECT_EQ(ReadAllErrors(*server, 0), texts);
    EXPECT_EQ(ReadAllErrors(*server, 0), texts);
    EXPECT_EQ(ReadStatus(*server).haveErrors, 1);
    // The reading that resets still hands out the texts; they are gone only for the next one.
    EXPECT_EQ(ReadAllErrors(*server, 1), texts);
    EXPECT_TRUE(ReadAllErrors(*server, 0).empty());
    EXPECT_EQ(ReadStatus(*server).haveErrors, 0);
}

TEST_F(PexinTest, InitialisingAnAddressAgainReplacesItsController) {
    auto server = InitialisedServer();
    // The refused address leaves one text behind, so the empty list after the second
    // initialisation shows that initialising clears them.
    ASSERT_EQ(server->SetPump(-1), S_OK);
    ASSERT_EQ(ReadAllErrors(*server, 0).size(), 1u);
    const int clears = m_model->InterfaceClears();
    ASSERT_EQ(server->InitializeInstrument(kAddress), S_OK);
    EXPECT_TRUE(ReadAllErrors(*server, 0).empty());
    EXPECT_EQ(m_model->InterfaceClears(), clears + 1);
    // The earlier controller gave its device back.
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 1);
    // This is the last reference, so the server goes and its remaining controller closes its
    // device.
    server.Release();
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 0);
}

TEST_F(PexinTest, SetPumpSwitchesBetweenControllers) {
    constexpr int kOther = 6;
    auto other = std::make_shared<tolk::sim::PexinModel>("AB");
    m_bus->Bus().Attach(kOther, other);
    auto server = InitialisedServer();
    ASSERT_EQ(server->InitializeInstrument(kOther), S_OK);
    // Initialising made address 6 current and sent it commands. Draining them here means that a
    // later non-empty Sent can only come from the status polls.
    Sent(other.get());
    SetFlow(0, 2000);

    ASSERT_EQ(server->SetPump(kAddress), S_OK);
    // 2000 counts on the module at address 5 read as 1.0 mL/min, while the other module stands at
    // 0, so the flow shows which one was polled.
    EXPECT_FLOAT_EQ(ReadStatus(*server).systemFlowRateMlMin, 1.0f);
    EXPECT_TRUE(Sent(other.get()).empty());
    ASSERT_EQ(server->SetPump(kOther), S_OK);
    EXPECT_FLOAT_EQ(ReadStatus(*server).systemFlowRateMlMin, 0.0f);
    EXPECT_FALSE(Sent(other.get()).empty());
    // Both controllers are still there, each with its device.
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 2);
    Sent();
    ASSERT_EQ(server->SetPump(kAddress), S_OK);
    ReadStatus(*server);
    EXPECT_FALSE(Sent().empty());
    EXPECT_TRUE(ReadAllErrors(*server, 0).empty());
}

TEST_F(PexinTest, ConfigurationOfTheModule) {
    auto server = InitialisedServer();
    m_model->SetPumpPresent(1, false);
    TaskRecord<PumpLuskConfiguration> configuration;
    ASSERT_EQ(server->GetInstrumentConfiguration(&configuration), S_OK);
    EXPECT_STREQ(configuration->versionStr, "02.10");
    EXPECT_EQ(configuration->hasAPump, 1);
    EXPECT_EQ(configuration->hasBPump, 0);
    EXPECT_EQ(configuration->hasCPump, 1);
    EXPECT_TRUE(Holds(Sent(), {"0:I", "10:PV", "11:PV", "12:PV"}));

    // A silent address: everything 0.
    ASSERT_EQ(server->InitializeInstrument(9), S_OK);
    TaskRecord<PumpLuskConfiguration> silent;
    // Unlike ReadStatus, this call returns S_OK for a silent module, so a client has to look at
    // the record itself.
    ASSERT_EQ(server->GetInstrumentConfiguration(&silent), S_OK);
    EXPECT_STREQ(silent->versionStr, "");
    EXPECT_EQ(silent->hasAPump + silent->hasBPump + silent->hasCPump, 0);
}

TEST_F(PexinTest, ConditionColumnAndEquilibrateDoNothing) {
    auto server = InitialisedServer();
    EXPECT_EQ(server->ConditionColumn(5.0f, 1), S_OK);
    EXPECT_EQ(server->Equilibrate(5.0f), S_OK);
    EXPECT_TRUE(Sent().empty());
    EXPECT_TRUE(ReadAllErrors(*server, 0).empty());
}

TEST_F(PexinTest, CallsWithoutAControllerAreRefused) {
    auto server = CreateServer();
    const PumpLuskStatus status = ReadStatus(*server);
    EXPECT_EQ(status.state, PumpLusk_Idle);
    EXPECT_EQ(status.systemFlowRateMlMin, 0.0f);
    // The refused poll adds its own error text before it fills the record, so the flag is already
    // set in that same record.
    EXPECT_EQ(status.haveErrors, 1);
    TaskRecord<PumpLuskConfiguration> configuration;
    ASSERT_EQ(server->GetInstrumentConfiguration(&configuration), S_OK);
    EXPECT_STREQ(configuration->versionStr, "");
    EXPECT_EQ(server->GoToInitialConditions(), S_OK);
    EXPECT_EQ(server->ChangeFlow(1, 50, 50), S_OK);
    EXPECT_EQ(server->Trigger(1), S_OK);
    EXPECT_EQ(server->StopFlow(), S_OK);
    // One text for each of the six refused calls above, ReadStatus and GetInstrumentConfiguration
    // included; equal texts are not merged.
    EXPECT_EQ(ReadAllErrors(*server, 1), std::vector<std::string>(6, "No module initialised"));

    // An address outside 0 to 32, and one that was never initialised.
    EXPECT_EQ(server->InitializeInstrument(33), S_OK);
    EXPECT_EQ(ReadAllErrors(*server, 1), std::vector<std::string>{"Invalid IEEE-488 address 33"});
    ASSERT_EQ(server->InitializeInstrument(kAddress), S_OK);
    EXPECT_EQ(server->SetPump(7), S_OK);
    EXPECT_EQ(server->StopFlow(), S_OK);
    EXPECT_EQ(ReadAllErrors(*server, 1), std::vector<std::string>{"No module initialised"});
    // The model has been on the bus throughout, so this shows that the refused Trigger(1) sent no
    // group trigger either.
    EXPECT_EQ(m_model->Triggers(), 0);

    // A null out-pointer is a failure code, unlike the refusals above, which return S_OK.
    EXPECT_EQ(server->ReadStatus(nullptr), E_POINTER);
    EXPECT_EQ(server->GetInstrumentConfiguration(nullptr), E_POINTER);
}

TEST_F(PexinTest, GoToInitialConditionsDownloadsArmed) {
    SetRegistryInt(kInstrumentsRegistryKey, "Log", DiagDebug);
    auto server = InitialisedServer();
    PumpLuskGradientSegment rows[] = {{0.0f, 2.0f, 100, 0, 1}, {5.0f, 2.0f, 0, 100, 6}};
    PumpLuskEventSegment events[] = {{1.0f, PumpLuskEvent2, PumpLuskSwitchOn, 0.5f}};
    PumpLuskInstrumentMethod method{};
    method.runTimeMinutes = 10.0f;
    method.maximumSystemPressureLimitPsi = 5000;
    method.numGradientLines = 2;
    method.gradientLine = rows;
    method.triggerType = PumpLuskContactClose;
    method.systemFlowRateMlMin = 2.0f;
    method.percentA = 100.0f;
    method.switch2 = PumpLuskSwitchOn;
    method.event3 = PumpLuskSwitchOn;
    method.numEventLines = 1;
    method.eventTableLine = events;
    ASSERT_EQ(server->SetSeparationMethod(&method), S_OK);
    rows[0].flowMlMin = 9.0f;  // the server keeps its own copy

    ASSERT_EQ(server->GoToInitialConditions(), S_OK);
    const Commands sent = Sent();
    // The event at 1.0 minute becomes 100 hundredths, hexadecimal 0064. Output 2 switched on is
    // written T2C; off would be O.
    EXPECT_TRUE(Holds(sent, {"2:Q,T2C,#H0064", "2:QE,1"}));
    // Blocks go out row by row, pumps A and B for the first row before either gets the second.
    EXPECT_TRUE(Holds(sent, {"10:PD#1", "11:PD#1", "10:PD#2", "11:PD#2"}));
    // The initial switch states go out for all six outputs, on or off, then the run time, and the
    // enabling command LR,1 comes last.
    EXPECT_TRUE(Holds(sent, {"2:A,R1O,", "2:A,R2C,", "2:A,T1O,", "2:A,T2O,", "2:A,T3C,", "2:A,T4O,",
                             "1:Z,#H03E8", "1:LR,1"}));
    // 2.0 mL/min at 100 percent A is 4000 counts; the 9.0 written into the caller's row afterwards
    // would have given 18000.
    EXPECT_EQ(m_model->Segments(0).at(0).startFlow, 4000);
    // Each segment and segment block is logged.
    const std::string log = ReadFile(HomePath("Log/log.txt"));
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\[PexinCONTROL\] \d+ GenSubSeg 2, 5\.0+, 2\.0+, 0\.0+ curve = 6, )"
                        R"(total flow 2\.0+ pcta 0\.0+ pctb 100\.0+\n)")))
        << log;
    EXPECT_TRUE(std::regex_search(
        log, std::regex(R"(\[PexinCONTROL\] \d+ LoadSegment: ieeeptr -?\d+, Pump 1, )"
                        R"(Padrs 255, size 255\n)")));
    EXPECT_EQ(ReadStatus(*server).state, PumpLusk_WaitingForTrigger);
    EXPECT_TRUE(ReadAllErrors(*server, 0).empty());

    // A software trigger kind enables with "LT,1" and never waits.
    method.triggerType = PumpLuskGET;
    // The method is handed over again because the server works from its own copy and does not see
    // changes to the caller's record.
    ASSERT_EQ(server->SetSeparationMethod(&method), S_OK);
    ASSERT_EQ(server->GoToInitialConditions(), S_OK);
    EXPECT_TRUE(Holds(Sent(), {"2:A,T4O,", "1:Z,#H03E8", "1:LT,1"}));
    EXPECT_EQ(ReadStatus(*server).state, PumpLusk_Idle);
}

TEST_F(PexinTest, AMethodForAPumpTheModuleLacksIsRefused) {
    auto server = InitialisedServer();
    m_model->SetPumpPresent(1, false);
    // The module is initialised again once pump B is gone, so the new controller starts with A and
    // C alone.
    ASSERT_EQ(server->InitializeInstrument(kAddress), S_OK);
    PumpLuskInstrumentMethod method{};
    method.runTimeMinutes = 1.0f;
    method.systemFlowRateMlMin = 2.0f;
    method.percentA = 50;
    method.percentB = 50;
    ASSERT_EQ(server->SetSeparationMethod(&method), S_OK);
    ASSERT_EQ(server->GoToInitialConditions(), S_OK);
    EXPECT_EQ(ReadAllErrors(*server, 0),
              std::vector<std::string>{"Invalid method for current configuration."});
    // Nothing is downloaded for pump A either, although its half of the method could run.
    EXPECT_TRUE(m_model->Segments(0).empty());
}

TEST_F(PexinTest, TriggerAndStopFlow) {
    auto server = InitialisedServer();
    ASSERT_EQ(server->Trigger(0), S_OK);
    EXPECT_EQ(m_model->Triggers(), 1);
    // The group trigger to 0-30 reaches the module once more.
    ASSERT_EQ(server->Trigger(1), S_OK);
    // Trigger(1) counts twice, once as the device trigger and once through the group, so 1 becomes
    // 3.
    EXPECT_EQ(m_model->Triggers(), 3);

    SetFlow(0, 2000);
    ASSERT_EQ(server->StopFlow(), S_OK);
    // The whole list is compared, so order and completeness both matter: X,0 first, then zero flow
    // to each pump, then K. SetFlow has already marked the earlier traffic as seen.
    EXPECT_EQ(Sent(), (Commands{"1:X,0", "10:PF,#H0000", "11:PF,#H0000", "12:PF,#H0000", "1:K"}));
    EXPECT_EQ(m_model->FlowCounts(0), 0);
}

TEST_F(PexinTest, RecordMembersAnswerTypeMismatchThroughInvoke) {
    auto server = InitialisedServer();
    // These members take records or string arrays, which Invoke does not carry. They answer the
    // mismatch even with an empty argument list.
    for (DISPID id : {2, 3, 8, 9}) {
        DISPPARAMS none{};
        EXPECT_EQ(
            server->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr),
            DISP_E_TYPEMISMATCH)
            << id;
    }
    // The others are reached by name and called through Invoke.
    LPOLESTR name = const_cast<LPOLESTR>(u"StopFlow");
    DISPID id = 0;
    ASSERT_EQ(server->GetIDsOfNames(IID_NULL, &name, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 11);
    VARIANT address;
    VariantInit(&address);
    address.vt = VT_I4;
    address.lVal = 40;
    DISPPARAMS one{&address, nullptr, 1, 0};
    EXPECT_EQ(server->Invoke(12, IID_NULL, 0, DISPATCH_METHOD, &one, nullptr, nullptr, nullptr),
              S_OK);
    // The 40 in the text shows that the VT_I4 argument reached SetPump, member 12, through Invoke.
    EXPECT_EQ(ReadAllErrors(*server, 1), std::vector<std::string>{"Invalid IEEE-488 address 40"});
}

}  // namespace
}  // namespace pexinserver::testing
