// IZolan's starts of the two diagnostics programs. Both are installed beside
// the TolkInstr library ("IxtalDiagnostics" takes its pump as "-Vordel1" to
// "-Vordel4", "RivokDiagnostics" takes no argument) and are started detached,
// without a shell and without waiting. A start that fails shows a box with
// the reason in the calling thread; nothing is reported to the caller. The
// starts take no object lock.
#include <filesystem>
#include <system_error>

#include "Platform/paths/Paths.h"
#include "Platform/process/StartProgram.h"
#include "Platform/text/Format.h"
#include "Platform/ui/MessageBox.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/ProgramStartFailure.h"
#include "TolkInstr/server/VordelInstr.h"
#include "TolkInstr/server/ZolanApplication.h"

namespace {

// The program file `name` in the folder of this library.
std::string DiagnosticsProgram(const char* name) {
    const std::string library =
        tolk::ModuleFileOf(reinterpret_cast<const void*>(&DiagnosticsProgram));
    return tolk::JoinPath(std::filesystem::path(library).parent_path().string(), name);
}

// The text of the box for a start that failed with `error`; empty for a
// reason that gets no box.
std::string StartFailureText(const std::error_code& error, const std::string& program) {
    if (error.category() != std::generic_category()) return {};
    return ProgramStartFailureText(ProgramStartFailureOf(error.value()), program);
}

void StartDiagnostics(const std::vector<std::string>& arguments) {
    std::error_code error;
    if (tolk::StartDetachedProgram(arguments, {}, &error)) return;
    const std::string text = StartFailureText(error, arguments.front());
    if (!text.empty())
        tolk::ShowMessageBox(text, ZolanApplicationName(), tolk::MessageBoxIcon::Default);
}

}  // namespace

HRESULT CVordelInstr::startIxtalDiagnostics(LONG m) {
    DiagnosticLog(DiagDebug, "Diag", "Ixtal diagnostics launched for module %d",
                  static_cast<int>(m));
    if (m < 0 || m > 3) return S_OK;
    StartDiagnostics({DiagnosticsProgram("IxtalDiagnostics"),
                      tolk::Format("-Vordel%d", static_cast<int>(m) + 1)});
    return S_OK;
}

HRESULT CVordelInstr::startRivokDiagnostics() {
    StartDiagnostics({DiagnosticsProgram("RivokDiagnostics")});
    return S_OK;
}
