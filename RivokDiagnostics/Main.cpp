// RivokDiagnostics: the Rivok organizer diagnostics program
// (core/CommandLine.h).
#include <QApplication>
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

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
    // --help and --set-service-code need no display: they are answered
    // before Qt starts.
    const rivok::CommandLine raw = rivok::ParseCommandLine({argv + 1, argv + argc});
    if (raw.help) {
        std::fputs(rivok::UsageText(), stdout);
        return 0;
    }
    if (raw.setServiceCode) {
        if (!raw.badArgument.empty()) return BadArgument(raw.badArgument);
        return SetServiceCode();
    }
    tolk::UseClockOfEnvironment();
    QApplication application(argc, argv);
    // The title of the program's message boxes.
    QApplication::setApplicationName(kProgramName);
    if (!tolk::PrepareQtProgram()) {
        std::fprintf(stderr, "%s: the numeric locale cannot be set to C\n", kProgramName);
        return 1;
    }
    // Qt has taken its own arguments out.
    std::vector<std::string> arguments;
    for (const QString& argument : QApplication::arguments().mid(1)) {
        arguments.push_back(argument.toStdString());
    }
    const rivok::CommandLine line = rivok::ParseCommandLine(arguments);
    if (!line.badArgument.empty()) return BadArgument(line.badArgument);

    rivok::CRivokDiagnosticsApp app;
    app.InitInstance();
    rivok::CMainFrame frame(app);
    frame.show();
    frame.OnInitialUpdate();
    return QApplication::exec();
}
