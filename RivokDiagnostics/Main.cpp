// RivokDiagnostics: the Rivok organizer diagnostics program
// (core/CommandLine.h).
#include <QApplication>
#include <cstdio>
#include <iostream>
#include <string>

#include "Platform/clock/EnvironmentClock.h"
#include "RivokDiagnostics/MainFrame.h"
#include "RivokDiagnostics/core/CommandLine.h"
#include "RivokDiagnostics/core/RivokDiagnosticsApp.h"
#include "RivokDiagnostics/core/ServiceCode.h"
#include "TolkCommon/controls/QtProgram.h"

namespace {

using rivok::kProgramName;

// --set-service-code: one line of standard input becomes the code.
int SetServiceCode() {
    std::string code;
    std::getline(std::cin, code);
    if (!code.empty() && code.back() == '\r') code.pop_back();
    if (code.empty()) {
        std::fprintf(stderr, "%s: no service code on standard input\n", kProgramName);
        return 2;
    }
    if (!rivok::StoreServiceCode(code)) {
        std::fprintf(stderr, "%s: the service code cannot be stored\n", kProgramName);
        return 1;
    }
    return 0;
}

int BadArgument(const std::string& argument) {
    std::fprintf(stderr, "%s: unknown argument '%s' (see --help)\n", kProgramName,
                 argument.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Every argument is checked before Qt starts, which needs a display;
    // --help and --set-service-code need none.
    const rivok::CommandLine line = rivok::ParseCommandLine(tolk::ArgumentsBesideQt(argc, argv));
    if (line.help) {
        std::fputs(rivok::UsageText(), stdout);
        return 0;
    }
    if (!line.badArgument.empty()) return BadArgument(line.badArgument);
    if (line.setServiceCode) return SetServiceCode();
    if (!tolk::DisplayAvailable(kProgramName, argc, argv)) return 1;
    tolk::UseClockOfEnvironment();
    QApplication application(argc, argv);
    // The title of the program's message boxes.
    QApplication::setApplicationName(kProgramName);
    if (!tolk::PrepareQtProgram()) {
        std::fprintf(stderr, "%s: the numeric locale cannot be set to C\n", kProgramName);
        return 1;
    }

    rivok::CRivokDiagnosticsApp app;
    app.InitInstance();
    rivok::CMainFrame frame(app);
    frame.show();
    frame.OnInitialUpdate();
    return QApplication::exec();
}
