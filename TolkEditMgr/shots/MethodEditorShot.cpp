// MethodEditorShot: draws the method editor dialog offscreen for a system
// of an Ixtal pump, the Rivok organizer, the column heater and the Pexin
// module, and writes <output>/MethodEditorDialog.png.
//   MethodEditorShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 the picture could not be written, 2 bad
// arguments.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/testsupport/RegistryValues.h"
#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanMethod.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace {

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: MethodEditorShot [--output <folder>]\n"
                 "Draws the method editor dialog for a pump, organizer, heater and Pexin\n"
                 "module system, offscreen, into <folder>/MethodEditorDialog.png\n"
                 "(default folder: screenshots).\n");
}

void FillSystem() {
    using tolk::testing::FillSlot;
    SetInstrumentModelID("Zolan");
    CreateRegistryKey(kInstrumentsRegistryKey);
    ProvideInstalledData();
    FillSlot("Vordel1", "Drevin_1");
    FillSlot("Rivok", "Rivok_1");
    FillSlot("Keldon", "Corrin_1");
    FillSlot("Pexin", "Pexin_1");
    SetConfigInt(kZolanConfigurationsKey, "Pexin_1\\A", "Enable", 1);
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, "MethodEditorShot", Usage);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();
    FillSystem();
    ZolanMethod method("Vordel_1", nullptr);
    CComBSTR empty("");
    method.Initialize(empty);
    MethodEditorDialog dialog("Gradient 4", method, 1, 0, nullptr, nullptr);
    dialog.resize(dialog.sizeHint());
    QCoreApplication::processEvents();
    return tolk::SaveCheckedShot(dialog, output, "MethodEditorDialog", "MethodEditorShot");
}
