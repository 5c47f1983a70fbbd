// IxtalDiagnosticsShot: draws the Ixtal diagnostics program's main window
// offscreen, with details shown, polling a simulated pump on loopback, and
// its nine service dialogs filled from that pump; writes
// <output>/IxtalDiagnostics.png and <output>/Ixtal<Dialog>.png.
//   IxtalDiagnosticsShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 a picture could not be written or the pump was
// not read, 2 bad arguments or no TOLK_HOME.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "IxtalDiagnostics/DiagnosticsResources.h"
#include "IxtalDiagnostics/MainFrame.h"
#include "IxtalDiagnostics/core/AlarmLog.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "IxtalDiagnostics/dialogs/DialogIds.h"
#include "IxtalDiagnostics/testsupport/DiagnosticsFixture.h"
#include "Platform/clock/VirtualClock.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/QtDialogControls.h"
#include "TolkCommon/controls/shots/ShotProgram.h"

namespace {

const char* const kProgram = "IxtalDiagnosticsShot";

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: IxtalDiagnosticsShot [--output <folder>]\n"
                 "Draws the Ixtal diagnostics main window with details shown, polling a\n"
                 "simulated pump, and its service dialogs filled from that pump, and writes\n"
                 "IxtalDiagnostics.png and one Ixtal<Dialog>.png per dialog into <folder>\n"
                 "(default: screenshots). Needs TOLK_HOME (a scratch folder: its registry\n"
                 "and alarm log are written).\n");
}

// A running pump with a few switches, inputs and charts on, vented (so that
// the plunger dialog opens).
void Script(tolk::sim::IxtalPumpModel& pump) {
    pump.SetState(2);
    pump.SetVentValve(0);
    pump.SetSolventValves(1, 2);
    pump.SetPrimeParameters(8.0f, 2.5f);
    pump.SetPressure(1480);
    pump.SetSerialNumber("IX-20417");
    tolk::sim::IxtalPumpModel::Detail detail;
    detail.switches[0] = detail.switches[2] = 1;
    detail.inputs[1] = 1;
    detail.chartA = 1;
    detail.chartB = 2;
    detail.pumpALeft = 1478;
    detail.pumpARight = 1482;
    detail.pumpARipple = 14;
    detail.pumpBLeft = 1475;
    detail.pumpBRight = 1479;
    detail.pumpBRipple = 9;
    pump.SetDetail(detail);
    tolk::sim::IxtalPumpModel::LeakTestResult result;
    result.result = 2;
    result.leakValid = 0;
    result.diagnosis = "Check the left check valve";
    pump.SetLeakTestResult(result);
}

// The poller's exchanges take real time; the shot gives it some between the
// moves of the clock.
void Step(tolk::VirtualClock& clock) {
    clock.Advance(std::chrono::milliseconds(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    QCoreApplication::processEvents();
}

// Steps until `done` holds (at most ten seconds of real time).
bool StepUntil(tolk::VirtualClock& clock, const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) Step(clock);
    return done();
}

// Opens each service dialog from its menu item, lets it read the pump and
// draws it. The leak test is run to its end first.
int ShootDialogs(ixtal::CMainFrame& frame, tolk::sim::IxtalPumpModel& pump,
                 tolk::VirtualClock& clock, const std::string& output) {
    using namespace ixtal;
    const std::pair<int, const char*> dialogs[] = {
        {ids::kManualControls, "IxtalManualControls"},
        {ids::kPlungerControl, "IxtalPlungerControl"},
        {ids::kWetPrime, "IxtalWetPrime"},
        {ids::kLeakTest, "IxtalLeakTest"},
        {ids::kLifeCounters, "IxtalLifeCounters"},
        {ids::kPressureOffsets, "IxtalPressureOffsets"},
        {ids::kSystemInformation, "IxtalSystemInformation"},
        {ids::kSetSerialNumber, "IxtalSetSerialNumber"},
        {ids::kAlarmsLog, "IxtalAlarmLog"},
    };
    int status = 0;
    // Named copies: the lambda below captures them (clang 14 captures no
    // structured binding).
    for (const auto& dialogAndName : dialogs) {
        const int id = dialogAndName.first;
        const char* const name = dialogAndName.second;
        bool shot = false;
        tolk::ScopedDialogRunner runner([&](QDialog& dialog) {
            if (id == ids::kLeakTest) {
                LeakTest& test = frame.View().GetLeakTest();
                pump.SetLeakTestProgress({0, 4310.5f, 35.0f, "Holding pressure"});
                static_cast<QPushButton*>(tolk::FindControl(&dialog, ids::leak::kStart))->click();
                StepUntil(clock, [&] { return test.TestRunning() && !test.AwaitingStart(); });
                pump.SetLeakTestProgress({1, 4102.0f, 36.5f, "Done"});
                StepUntil(clock, [&] { return !test.TestRunning(); });
            }
            StepUntil(clock, [&] { return !frame.View().Mailbox().Pending(); });
            for (int i = 0; i < 5; ++i) Step(clock);
            status |= tolk::SaveCheckedShot(dialog, output, name, kProgram);
            shot = true;
            return static_cast<int>(QDialog::Rejected);
        });
        frame.Action(id)->trigger();
        if (!shot) {
            std::fprintf(stderr, "%s: the dialog %s did not open\n", kProgram, name);
            status = 1;
        }
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, kProgram, Usage, tolk::ShotProgram::Home::Required);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();
    // The program's pauses pass at once; the shot moves the time.
    tolk::VirtualClock clock;
    tolk::ScopedClock installed(clock);

    diag_testing::SimulatedPump pump;
    Script(pump.model);
    diag_testing::ConfigurePump(1, pump.Address());
    std::ofstream(ixtal::AlarmLogFileName())
        << "12/15/2026 08:02:11 Ixtal Pump 1: Over pressure (5120 psi)\n"
           "12/15/2026 08:40:57 Ixtal Pump 1: Leak test failed on the left head\n";
    ixtal::CVordelDiagnosticsApp app;
    if (!app.InitApplication("-Vordel1")) return 1;
    int status = 1;
    {
        ixtal::CMainFrame frame(app);
        frame.resize(620, 560);
        frame.show();
        frame.View().OnInitialUpdate();
        static_cast<QPushButton*>(frame.View().Control(ixtal::ids::kShowDetails))->click();
        // Two cycles: the full refresh, then one with the details.
        StepUntil(clock, [&] { return pump.Commands().size() >= 5; });
        // The view shows the last cycle once its change has been posted.
        for (int i = 0; i < 5; ++i) Step(clock);
        if (pump.Commands().size() >= 5) {
            status = tolk::SaveCheckedShot(frame, output, "IxtalDiagnostics", kProgram);
            status |= ShootDialogs(frame, pump.model, clock, output);
        } else {
            std::fprintf(stderr, "%s: the simulated pump was not polled\n", kProgram);
        }
        app.RequestExit();
    }
    return status;
}
