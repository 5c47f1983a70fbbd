// The module controller of the Pexin server against the Pexin model: its
// bus access, the identification rule, the initialisation and the poll with
// its shutdown texts.
#include <chrono>

#include "Pexin/PexinController.h"
#include "Pexin/PexinServerBus.h"
#include "Pexin/tests/PexinFixture.h"

namespace pexinserver::testing {
namespace {

using namespace std::chrono_literals;

// The last commands of a shutdown, each written as secondary address, colon and the bytes sent
// there. Their order counts, because EndsWithShutdown compares them in sequence.
const Commands kShutdown = {"9:PN", "1:E", "1:X,0"};

// Drives the controller directly, mostly without the COM class. Error texts gather in the
// process's shared buffer and sent commands in the fixture, so a test takes both between steps to
// see only what the last step caused.
class ControllerTest : public PexinTest {
protected:
    // A controller on the model after its initialisation, with what it sent
    // forgotten.
    std::unique_ptr<PexinController> Initialised() {
        auto controller = std::make_unique<PexinController>(kAddress);
        controller->Initialise();
        Sent();
        return controller;
    }
    // Drops the controller's own answer, so a test sees a failed poll only through the record and
    // the error texts.
    PumpLuskStatus Poll(PexinController& controller, PumpLuskTriggerType trigger = PumpLuskGET) {
        PumpLuskStatus status;
        controller.Poll(&status, trigger);
        return status;
    }
    // The error texts since the last call.
    std::vector<std::string> TakeErrors() {
        std::vector<std::string> texts = Errors();
        ForgetErrors();
        return texts;
    }
    static bool EndsWithShutdown(const Commands& sent) {
        // The size is checked first, since end() - 3 on a shorter list would be undefined.
        return sent.size() >= 3 && Commands(sent.end() - 3, sent.end()) == kShutdown;
    }
};

TEST_F(ControllerTest, AFailedTransferLeavesAnEmptyReply) {
    PexinServerBus bus(kAddress);
    std::string reply;
    ASSERT_TRUE(bus.Query(1, "V", &reply, 1999, 0));
    EXPECT_EQ(reply.substr(0, 1), "V");
    // The reply still holds the text of the successful query, so the empty string below proves
    // that a failed one clears it.
    m_model->Inject(tolk::sim::ScriptedDevice::Fault::NoAnswer);
    EXPECT_FALSE(bus.Query(1, "V", &reply, 1999, 0));
    EXPECT_EQ(reply, "");
    m_model->Inject(tolk::sim::ScriptedDevice::Fault::RefuseWrite);
    EXPECT_FALSE(bus.Put(1, "X,0"));
    // No retries and no echo check: a wrong echo is the reply.
    m_model->Inject(tolk::sim::ScriptedDevice::Fault::WrongEcho);
    // The expected length of 15 is passed on purpose: neither it nor the wrong first character
    // makes the query fail.
    ASSERT_TRUE(bus.Query(1, "V", &reply, 1999, 15));
    EXPECT_EQ(reply[0], '?');
    // An address the driver cannot open talks to nothing.
    PexinServerBus outside(32);
    // Primary addresses on the bus end at 30, so 32 has a slot in the server but no device behind
    // it. The reply held the wrong echo until now and must be emptied here too.
    EXPECT_FALSE(outside.Query(0, "I", &reply, 99, 0));
    EXPECT_EQ(reply, "");
}

TEST_F(ControllerTest, IdentificationRule) {
    constexpr int kScripted = 6;
    auto device = m_bus->AddScriptedDevice(kScripted);
    PexinController controller(kScripted);
    device->On("I", "I01,P3,TROV", 0);
    // Accepted because 'I' stands at index 0 and the comma at index 3. Each of the two refusals
    // below breaks just one of these conditions.
    EXPECT_TRUE(controller.IdentificationCheck());
    device->On("I", "I01P,3,TROV", 0);  // ',' at 4 instead of 3
    EXPECT_FALSE(controller.IdentificationCheck());
    device->On("I", "X01,P3,TROV", 0);
    EXPECT_FALSE(controller.IdentificationCheck());
    // A refusal is only a return value; the check itself adds no error text.
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ControllerTest, CommunicationsErrorOnceAfterMoreThanThreeFailures) {
    auto controller = Initialised();
    m_bus->Bus().Detach(kAddress);
    for (int poll = 1; poll <= 3; ++poll) {
        const PumpLuskStatus status = Poll(*controller);
        EXPECT_EQ(status.state, PumpLusk_Idle);
        EXPECT_EQ(status.systemFlowRateMlMin, 0.0f);
    }
    EXPECT_TRUE(TakeErrors().empty());
    // The fourth failure in a row adds the text and the latch silences the rest, so eight failed
    // polls leave a single text.
    for (int poll = 0; poll < 5; ++poll) Poll(*controller);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Communications error."});
    // A new initialisation counts again.
    controller->Initialise();
    // Three polls bring the text this time, although the first three stayed silent above. That
    // first count followed an initialisation on an attached module; this one follows an
    // initialisation on a detached module.
    for (int poll = 0; poll < 3; ++poll) Poll(*controller);
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Communications error."});
}

TEST_F(ControllerTest, InitialisationClearsTheBusAndTheModule) {
    PexinController controller(kAddress);
    const auto before = Clock().Elapsed();
    controller.Initialise();
    // The clock is the test's own, so the time is exact: the 2000 ms that InterfaceClear holds the
    // bus, and no other wait.
    EXPECT_EQ(Clock().Elapsed() - before, 2000ms);
    EXPECT_EQ(m_model->InterfaceClears(), 1);
    // Compared whole and in order. The identification comes first, because a module that fails it
    // gets none of the commands after it.
    EXPECT_EQ(Sent(), (Commands{"0:I", "10:PV", "11:PV", "12:PV", "9:PE,1", "1:X,0", "10:PC",
                                "11:PC", "12:PC", "13:WI,1", "10:PM,#H80", "10:PK,#H80",
                                "11:PM,#H80", "11:PK,#H80", "12:PM,#H80", "12:PK,#H80"}));
    EXPECT_EQ(controller.State().highLimit[0], 4000.0f);
    EXPECT_EQ(controller.State().lowLimit[0], 0.0f);
    EXPECT_EQ(controller.State().present[2], 1);

    // A module that does not identify gets nothing more.
    m_bus->Bus().Detach(kAddress);
    PexinController silent(kAddress);
    silent.Initialise();
    EXPECT_EQ(silent.State().present[0], 0);
}

TEST_F(ControllerTest, MeanPressureAgainstTheHighLimit) {
    auto controller = Initialised();
    m_model->SetPressure(0, 2000.0);
    m_model->SetPressure(1, 3000.0);
    PumpLuskStatus status = Poll(*controller);
    // The mean of the two pressures: (2000 + 3000) / 2 = 2500 psi, well under the limit of 4000
    // set by the initialisation.
    EXPECT_NEAR(status.systemPressurePsi, 2500.0f, 24.0f);
    EXPECT_FALSE(EndsWithShutdown(Sent()));

    // The high limit drops to 2400 psi, below the mean of 2500, so the next poll must shut the
    // pump down.
    controller->TrovSetPressureLimits(0, 2400, 0);
    Poll(*controller);
    EXPECT_TRUE(EndsWithShutdown(Sent()));
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{"Pump high pressure shutdown",
                                                      "Pump has been shut down."}));
    // Once until the condition clears.
    m_model->SetPressure(0, 2000.0);
    m_model->SetPressure(1, 3000.0);
    Poll(*controller);
    EXPECT_TRUE(TakeErrors().empty());
    // The mean falls to (2000 + 2000) / 2 = 2000 psi, under 2400, and one poll must see this
    // before the report can come again. Back at 2500 the two texts return.
    m_model->SetPressure(1, 2000.0);
    Poll(*controller);
    m_model->SetPressure(1, 3000.0);
    Poll(*controller);
    EXPECT_EQ(TakeErrors().size(), 2u);
}

TEST_F(ControllerTest, LostPumpReportedOnTheFourthPoll) {
    // Only pump 0 is left at the initialisation, so it is the only one that can be lost later.
    m_model->SetPumpPresent(1, false);
    m_model->SetPumpPresent(2, false);
    auto controller = Initialised();
    m_model->SetPumpPresent(0, false);
    for (int poll = 1; poll <= 3; ++poll) Poll(*controller);
    EXPECT_TRUE(TakeErrors().empty());
    Poll(*controller);
    const Commands sent = Sent();
    EXPECT_TRUE(EndsWithShutdown(sent));
    const std::vector<std::string> errors = TakeErrors();
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[0], "Pump configuration fault shutdown");
    // A result of 0 from rfind with start 0 means that the text begins with this prefix; what lies
    // between it and the final full stop is not checked.
    EXPECT_EQ(errors[1].rfind("Pump 0 no longer present PV", 0), 0u) << errors[1];
    EXPECT_EQ(errors[1].back(), '.');
    EXPECT_EQ(errors[2], "Pump has been shut down.");
    // The pump is still missing, but the loss is reported once and not at each poll.
    Poll(*controller);
    EXPECT_TRUE(TakeErrors().empty());
}

TEST_F(ControllerTest, LowPressureOnTheSeventeenthPoll) {
    auto controller = Initialised();
    // The low limit of 1000 psi lies above the 500 psi that the flow below produces, so each poll
    // finds the pressure too low.
    controller->TrovSetPressureLimits(0, 4000, 1000);
    SetFlow(0, 2000);  // 1 mL/min: 500 psi
    for (int poll = 1; poll <= 16; ++poll) Poll(*controller);
    EXPECT_TRUE(TakeErrors().empty());
    Poll(*controller);
    EXPECT_TRUE(EndsWithShutdown(Sent()));
    // The two spaces in "low  pressure" are part of the text that clients receive.
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{"Pump low  pressure shutdown",
                                                      "Pump has been shut down."}));
}

TEST_F(ControllerTest, CountingErrorsAreReportedWithoutAStop) {
    auto controller = Initialised();
    m_model->SetErrorCode(1);
    // Polls 1-3 send no "K"; from the fourth on it is read every poll.
    for (int poll = 1; poll <= 6; ++poll) {
        Poll(*controller);
        // Taken once per poll, because reading the list empties it and both checks need the same
        // commands.
        const Commands sent = Sent();
        EXPECT_EQ(Holds(sent, {"1:K"}), poll >= 4) << poll;
        EXPECT_FALSE(EndsWithShutdown(sent)) << poll;
    }
    // Polls 4, 5 and 6 read the code, which makes three counted errors and still no text. The
    // seventh poll makes the fourth and reports it.
    EXPECT_TRUE(TakeErrors().empty());
    Poll(*controller);
    EXPECT_FALSE(EndsWithShutdown(Sent()));
    EXPECT_EQ(TakeErrors(), std::vector<std::string>{"Pump status fault shutdown"});
    // A clean read starts both counts again.
    m_model->SetErrorCode(0);
    Poll(*controller);
    EXPECT_EQ(controller->State().pollCounter, 0);
    EXPECT_EQ(controller->State().consecutiveErrors, 0);
}

// Past the 255th counting read the count goes on: reads 256 and on are
// reported like every read past the third.
TEST_F(ControllerTest, ALastingErrorIsReportedAtEveryRead) {
    auto controller = Initialised();
    m_model->SetErrorCode(1);
    unsigned reads = 0;
    // Runs by reads and not by polls, because not every poll sends "K". Reads 1 to 3 are silent
    // and each of the reads 4 to 260 must add exactly one text.
    for (int poll = 1; reads < 260; ++poll) {
        Poll(*controller);
        const bool read = Holds(Sent(), {"1:K"});
        reads += read ? 1 : 0;
        ASSERT_EQ(TakeErrors().size(), read && reads > 3 ? 1u : 0u) << poll << " " << reads;
    }
    // A count kept in eight bits would have wrapped and shown 260 - 256 = 4 here.
    EXPECT_EQ(controller->State().consecutiveErrors, 260u);
}

TEST_F(ControllerTest, StopIntLineAndOutputs) {
    auto controller = Initialised();
    // The outputs are switched in the model itself, so the poll must read them back and cannot
    // repeat something the controller remembers: "T3C" appears as event3 and "R2C" as switch2.
    m_model->Receive(2, "A,T3C,", true);
    m_model->Receive(2, "A,R2C,", true);
    PumpLuskStatus status = Poll(*controller);
    EXPECT_EQ(status.event3, 1);
    EXPECT_EQ(status.event1, 0);
    EXPECT_EQ(status.switch2, 1);
    EXPECT_EQ(status.switch1, 0);
    EXPECT_TRUE(TakeErrors().empty());

    m_model->SetStopInt(true);
    Poll(*controller);
    EXPECT_TRUE(EndsWithShutdown(Sent()));
    Poll(*controller);
    const std::vector<std::string> once = {"STOP INT line shutdown", "STOP INT event is set.",
                                           "Pump has been shut down."};
    std::vector<std::string> twice = once;
    // Unlike the pressure and lost-pump faults, a set line is reported at each poll, so two polls
    // give 3 + 3 = 6 texts.
    twice.insert(twice.end(), once.begin(), once.end());
    EXPECT_EQ(TakeErrors(), twice);
}

TEST_F(ControllerTest, AutosamplerMessageIsDrained) {
    auto controller = Initialised();
    m_model->SetAutosamplerMessage("VIAL 3");
    Poll(*controller);
    EXPECT_TRUE(Holds(Sent(), {"1:V", "13:WR"}));
    Poll(*controller);
    // The first poll has taken the only message, so the second has no reason to send the read
    // command.
    EXPECT_FALSE(Holds(Sent(), {"13:WR"}));
}

TEST_F(ControllerTest, ShutdownTexts) {
    for (int code = 71; code <= 78; ++code) PexinController::AddShutdownText(code);
    // Codes 71 to 77 have texts of their own, compared letter by letter with their spelling as it
    // stands. Code 78 has none and gets the fallback with its number.
    EXPECT_EQ(TakeErrors(), (std::vector<std::string>{
                                "Pump status fault shutdown", "Pump high pressure shutdown",
                                "Pump low  pressure shutdown", "Attemped to use invalid pump",
                                "STOP INT line shutdown", "Communications error.",
                                "Pump configuration fault shutdown", "Unknown Error(78)"}));
}

TEST_F(ControllerTest, WaitingForTriggerOnlyUntilTheRunIsSeen) {
    auto controller = Initialised();
    PumpLuskInstrumentMethod method{};
    method.runTimeMinutes = 1.0f;
    method.maximumSystemPressureLimitPsi = 5000;
    method.triggerType = PumpLuskContactClose;
    method.systemFlowRateMlMin = 1.0f;
    method.percentA = 100;
    // Armed with 1, and the download also forgets any run seen earlier, which the waiting state
    // below depends on.
    controller->Download(method, 1);
    EXPECT_EQ(Poll(*controller).state, PumpLusk_Idle);  // the trigger kind of the poll counts
    EXPECT_EQ(Poll(*controller, PumpLuskContactClose).state, PumpLusk_WaitingForTrigger);
    controller->Trigger(false);  // armed for the contact closure: the trigger starts nothing
    EXPECT_EQ(Poll(*controller, PumpLuskContactClose).state, PumpLusk_WaitingForTrigger);
    m_model->ContactClosure();
    EXPECT_EQ(Poll(*controller, PumpLuskContactClose).state, PumpLusk_Running);
    // The method runs for 1 minute, so 61 s is just past its end.
    Clock().Advance(61s);
    EXPECT_EQ(Poll(*controller, PumpLuskContactClose).state, PumpLusk_GradientComplete);
    // Stops the model directly. The download is still armed, but a run has been seen since, so the
    // idle module counts as idle and not as waiting.
    m_model->Receive(1, "X,0", true);
    EXPECT_EQ(Poll(*controller, PumpLuskContactClose).state, PumpLusk_Idle);

    // Seen by another controller of the process: no waiting either.
    controller->Download(method, 1);
    EXPECT_EQ(Poll(*controller, PumpLuskContactClose).state, PumpLusk_WaitingForTrigger);
    // Sets the flag as another controller's poll would. The lock goes at the end of the statement,
    // and the next poll finds the flag set.
    SharedServerState()->runningSeen = true;
    EXPECT_EQ(Poll(*controller, PumpLuskContactClose).state, PumpLusk_Idle);
    // Not armed: never waiting.
    controller->Download(method, 0);
    // The armed value 0 alone decides here, since this download has cleared the flag set above.
    EXPECT_EQ(Poll(*controller, PumpLuskContactClose).state, PumpLusk_Idle);
}

TEST_F(ControllerTest, ProbesLeaveNoDeviceOpen) {
    for (int probe = 0; probe < 20; ++probe) {
        // Destroyed at the end of each pass, which must give its descriptor back; otherwise 20
        // devices would be open after the loop.
        PexinController controller(kAddress);
        controller.Initialise();
    }
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 0);
    auto server = CreateServer();
    // Each call empties the slot of the same address before filling it again, so one device stays
    // open after 20 calls. It goes when the release destroys the server with its slots.
    for (int probe = 0; probe < 20; ++probe) server->InitializeInstrument(kAddress);
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 1);
    server.Release();
    EXPECT_EQ(m_bus->Bus().OpenDevices(), 0);
}

}  // namespace
}  // namespace pexinserver::testing
