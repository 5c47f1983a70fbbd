/*
 * Supports the start of a Qt program in two stages. ArgumentsBesideQt and DisplayAvailable read
 * the raw command line and need no application object, so they can run before Qt starts;
 * PrepareQtProgram follows once it exists, since Qt's start may change the locale that it resets.
 */
#include "TolkCommon/controls/QtProgram.h"

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "TolkCommon/controls/QtMessageBoxes.h"
#include "TolkCommon/controls/QtUiTimers.h"

namespace tolk {

namespace {

// Qt's own options (QGuiApplication, QApplication and the X11 platform)
// that take the next argument as their value.
constexpr const char* kQtOptionsWithValue[] = {
    "-platform",    "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",       "-session",       "-style",  "-stylesheet",
    "-display",     "-geometry",           "-name",          "-title",  "-visual"};
// Those that stand alone.
constexpr const char* kQtFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};

// `argument` without a second leading '-' (Qt takes "--style" as "-style").
std::string SingleDash(const std::string& argument) {
    return argument.rfind("--", 0) == 0 ? argument.substr(1) : argument;
}

bool Among(const std::string& option, const auto& options) {
    for (const char* known : options) {
        if (option == known) return true;
    }
    return false;
}

}  // namespace

std::vector<std::string> ArgumentsBesideQt(int argc, char** argv) {
    std::vector<std::string> own;
    for (int i = 1; i < argc; ++i) {
        const std::string option = SingleDash(argv[i]);
        // "-style=fusion" gives the name "-style" and is complete in itself; for "-style fusion"
        // name and option are equal, so the next argument is skipped too. If that is missing, the
        // index passes argc and the loop ends.
        const std::string name = option.substr(0, option.find('='));
        if (Among(name, kQtOptionsWithValue)) {
            if (name == option) ++i;  // its value is the next argument
            continue;
        }
        if (Among(option, kQtFlags) || option.rfind("-qmljsdebugger=", 0) == 0) continue;
        // Kept as typed, with both dashes if it had them.
        own.push_back(argv[i]);
    }
    return own;
}

bool DisplayAvailable(const char* program, int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string option = SingleDash(argv[i]);
        if (option == "-platform" || option.rfind("-platform=", 0) == 0) return true;
    }
    for (const char* variable : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        // A variable that is set but empty does not count as a display.
        if (value && *value) return true;
    }
    std::fprintf(stderr,
                 "%s: no display: set DISPLAY or WAYLAND_DISPLAY (or QT_QPA_PLATFORM=offscreen)\n",
                 program);
    return false;
}

// Success of setlocale is not taken as proof: the name is read back and a number is printed, since
// a comma locale would give "1,5".
bool RestoreNumericLocale() {
    if (!std::setlocale(LC_NUMERIC, "C")) return false;
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    if (!current || std::strcmp(current, "C") != 0) return false;
    char text[8];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return std::strcmp(text, "1.5") == 0;
}

bool PrepareQtProgram() {
    // The locale comes first, so on failure neither hook is installed.
    if (!RestoreNumericLocale()) return false;
    InstallQtMessageBoxes();
    InstallQtUiTimers();
    return true;
}

}  // namespace tolk
