// IxtalDiagnosticsShot: draws the Ixtal diagnostics program's main window
// offscreen, with details shown, polling a simulated pump on loopback, and
// writes <output>/IxtalDiagnostics.png.
//   IxtalDiagnosticsShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 a picture could not be written or the pump was
// not read, 2 bad arguments or no TOLK_HOME.
#include <QApplication>
#include <QPushButton>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "IxtalDiagnostics/DiagnosticsResources.h"
#include "IxtalDiagnostics/MainFrame.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "IxtalDiagnostics/testsupport/DiagnosticsFixture.h"
#include "Platform/clock/VirtualClock.h"
#include "TolkCommon/controls/shots/ShotProgram.h"

namespace {

const char* const kProgram = "IxtalDiagnosticsShot";

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: IxtalDiagnosticsShot [--output <folder>]\n"
                 "Draws the Ixtal diagnostics main window with details shown, polling a\n"
                 "simulated pump, and writes IxtalDiagnostics.png into <folder> (default:\n"
                 "screenshots). Needs TOLK_HOME (a scratch folder: its registry is written).\n");
}

// A running pump with a few switches, inputs and charts on.
void Script(tolk::sim::IxtalPumpModel& pump) {
    pump.SetState(2);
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
}

}  // namespace

int main(int argc, char** argv) {
    std::string output;
    const int exitCode = tolk::ReadShotArguments(argc, argv, kProgram, Usage, output);
    if (exitCode >= 0) return exitCode;
    const char* home = std::getenv("TOLK_HOME");
    if (!home || !*home) {
        std::fprintf(stderr, "%s: TOLK_HOME is not set (see --help)\n", kProgram);
        return 2;
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication application(argc, argv);
    if (!tolk::PrepareShotProgram(kProgram)) return 1;
    // The program's pauses pass at once; the shot moves the time.
    tolk::VirtualClock clock;
    tolk::ScopedClock installed(clock);

    diag_testing::SimulatedPump pump;
    Script(pump.model);
    diag_testing::ConfigurePump(1, pump.Address());
    ixtal::CVordelDiagnosticsApp app;
    if (!app.InitApplication("-Vordel1")) return 1;
    int status = 1;
    {
        ixtal::CMainFrame frame(app);
        frame.resize(620, 560);
        frame.show();
        frame.View().OnInitialUpdate();
        static_cast<QPushButton*>(frame.View().Control(ixtal::ids::kShowDetails))->click();
        // Two cycles: the full refresh, then one with the details. The
        // poller's exchanges take real time; the shot gives it some between
        // the moves of the clock (at most ten seconds).
        auto step = [&] {
            clock.Advance(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QCoreApplication::processEvents();
        };
        for (int i = 0; i < 500 && pump.Commands().size() < 5; ++i) step();
        // The view shows the last cycle once its change has been posted.
        for (int i = 0; i < 5; ++i) step();
        if (pump.Commands().size() >= 5) {
            status = tolk::SaveShot(frame.grab(), output, "IxtalDiagnostics", kProgram);
        } else {
            std::fprintf(stderr, "%s: the simulated pump was not polled\n", kProgram);
        }
        app.RequestExit();
    }
    return status;
}
