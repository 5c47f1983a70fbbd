// RivokDiagnosticsShot: draws the Rivok diagnostics program's main window
// offscreen, polling a scripted organizer on loopback, without and with the
// service buttons, and its Set Serial Number and Security Check Point
// dialogs. Writes into <output>: RivokDiagnostics.png,
// RivokDiagnosticsService.png, RivokSerialNumber.png, RivokSecurityCheck.png.
//   RivokDiagnosticsShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 a picture could not be written or the organizer
// was not read, 2 bad arguments or no TOLK_HOME.
#include <QApplication>
#include <QLineEdit>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "Platform/clock/VirtualClock.h"
#include "RivokDiagnostics/MainFrame.h"
#include "RivokDiagnostics/RivokDialogs.h"
#include "RivokDiagnostics/core/RivokDiagnosticsApp.h"
#include "RivokDiagnostics/testsupport/OrganizerFixture.h"
#include "TolkCommon/controls/shots/ShotProgram.h"

namespace {

const char* const kProgram = "RivokDiagnosticsShot";

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: RivokDiagnosticsShot [--output <folder>]\n"
                 "Draws the Rivok diagnostics main window polling a simulated organizer, with\n"
                 "and without the service buttons, and its Set Serial Number and Security\n"
                 "Check Point dialogs; writes RivokDiagnostics.png, RivokDiagnosticsService.png,\n"
                 "RivokSerialNumber.png and RivokSecurityCheck.png into <folder> (default:\n"
                 "screenshots). Needs TOLK_HOME (a scratch folder: its registry is written).\n");
}

// A running organizer with an alarm queued and a history of cycles.
void Script(tolk::sim::RivokOrganizerModel& organizer) {
    organizer.SetState(2);
    organizer.SetValve(1, 2);
    organizer.SetValve(3, 1);
    organizer.PushAlarm(2, "Regeneration valve slow");
    tolk::sim::RivokOrganizerModel::ServiceValues values;
    values.serialNumber = "RV-20417";
    values.firmwareVersion = "2.14";
    values.checksum = 0x5A17C0DE;
    values.powerOnMinutes = 184320;
    values.cycles[0] = 20418;
    values.errors[0] = 3;
    values.cycles[2] = 1187;
    organizer.SetServiceValues(values);
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, kProgram, Usage, tolk::ShotProgram::Home::Required);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();
    // The program's pauses pass at once; the shot moves the time.
    tolk::VirtualClock clock;
    tolk::ScopedClock installed(clock);

    rivok_testing::SimulatedOrganizer organizer;
    Script(organizer.model);
    rivok_testing::ConfigureOrganizer(organizer.Address());
    rivok::CRivokDiagnosticsApp app;
    app.InitInstance();
    int status = 1;
    {
        rivok::CMainFrame frame(app);
        frame.show();
        frame.OnInitialUpdate();
        app.Request(app.Flags().alarmRequested);
        // The poller's exchanges take real time; the shot gives it some
        // between the moves of the clock (at most ten seconds).
        auto step = [&] {
            clock.Advance(std::chrono::milliseconds(100));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            QCoreApplication::processEvents();
        };
        auto polls = [&] {
            const std::vector<int> commands = organizer.Commands();
            return std::count(commands.begin(), commands.end(), 21);
        };
        for (int i = 0; i < 500 && polls() < 2; ++i) step();
        // The watchdog shows the last poll at its next tick.
        for (int i = 0; i < 5; ++i) step();
        if (polls() < 2) {
            std::fprintf(stderr, "%s: the simulated organizer was not polled\n", kProgram);
        } else {
            status = tolk::SaveCheckedShot(frame, output, "RivokDiagnostics", kProgram);
            app.serviceMode = true;
            for (int i = 0; i < 5; ++i) step();
            status |= tolk::SaveCheckedShot(frame, output, "RivokDiagnosticsService", kProgram);
        }
        rivok::CSerialNumberDlg serial(app, frame.View().Worker(), &frame);
        serial.Edit()->setText("RV-20418");
        status |= tolk::ShowAndSaveShot(serial, output, "RivokSerialNumber", kProgram);
        rivok::CSecurityCheckDlg check(app, &frame);
        check.Edit()->setText("****");
        status |= tolk::ShowAndSaveShot(check, output, "RivokSecurityCheck", kProgram);
        frame.View().StopWork();
    }
    return status;
}
