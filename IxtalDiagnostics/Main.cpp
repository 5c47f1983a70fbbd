// IxtalDiagnostics: the Ixtal pump diagnostics program (core/CommandLine.h).
#include <QApplication>
#include <cstdio>
#include <set>
#include <string>

#include "IxtalDiagnostics/MainFrame.h"
#include "IxtalDiagnostics/core/CommandLine.h"
#include "IxtalDiagnostics/core/DiagnosticsApp.h"
#include "Platform/clock/EnvironmentClock.h"
#include "TolkCommon/controls/QtMessageBoxes.h"
#include "TolkCommon/controls/QtProgram.h"

namespace {

// The poller's boxes are posted to the window thread and never waited for:
// while a pump stays unreachable each cycle would add the same box again.
// A box whose text is still open is not shown a second time.
void ShowEachOpenTextOnce() {
    static std::set<std::string> open;  // window thread only
    tolk::InstallQtMessageBoxes([](tolk::MessageBoxRequest& request) {
        if (!open.insert(request.text).second) return;
        tolk::ExecQMessageBox(request);
        open.erase(request.text);
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Every argument is checked before Qt starts, which needs a display.
    const ixtal::CommandLine line = ixtal::ParseCommandLine(tolk::ArgumentsBesideQt(argc, argv));
    if (line.help) {
        std::fputs(ixtal::UsageText(), stdout);
        return 0;
    }
    if (!line.badArgument.empty()) {
        std::fprintf(stderr, "%s: argument '%s' names no pump (Vordel1 to Vordel4; see --help)\n",
                     ixtal::kProgramName, line.badArgument.c_str());
        return 2;
    }
    if (!tolk::DisplayAvailable(ixtal::kProgramName, argc, argv)) return 1;
    tolk::UseClockOfEnvironment();
    QApplication application(argc, argv);
    // The title of the program's message boxes.
    QApplication::setApplicationName("Ixtal Diagnostics");
    if (!tolk::PrepareQtProgram()) {
        std::fprintf(stderr, "%s: the numeric locale cannot be set to C\n", ixtal::kProgramName);
        return 1;
    }
    ShowEachOpenTextOnce();

    ixtal::CVordelDiagnosticsApp app;
    if (!app.InitApplication(line.text)) return 0;
    ixtal::CMainFrame frame(app);
    frame.show();
    frame.View().OnInitialUpdate();
    return QApplication::exec();
}
