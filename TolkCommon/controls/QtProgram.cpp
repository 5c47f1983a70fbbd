#include "TolkCommon/controls/QtProgram.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "TolkCommon/controls/QtMessageBoxes.h"
#include "TolkCommon/controls/QtUiTimers.h"

namespace tolk {

bool RestoreNumericLocale() {
    if (!std::setlocale(LC_NUMERIC, "C")) return false;
    const char* current = std::setlocale(LC_NUMERIC, nullptr);
    if (!current || std::strcmp(current, "C") != 0) return false;
    char text[8];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return std::strcmp(text, "1.5") == 0;
}

bool PrepareQtProgram() {
    if (!RestoreNumericLocale()) return false;
    InstallQtMessageBoxes();
    InstallQtUiTimers();
    return true;
}

}  // namespace tolk
