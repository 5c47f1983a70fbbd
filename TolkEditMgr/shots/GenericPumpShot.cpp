// GenericPumpShot: draws the method editor dialog offscreen for a system of
// two generic pumps whose outside editor is the tests' small pump editor,
// with two system controls of the pumps' system type (a volume field with
// its prompt and units, and a mode choice), and writes
// <output>/MethodEditorGenericPump.png.
//   GenericPumpShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 the picture could not be written or the editor
// not registered, 2 bad arguments or no TOLK_HOME.
#include <QApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "BuildTreePaths.h"
#include "Platform/com/CComBSTR.h"
#include "Platform/com/ClassRegistration.h"
#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkEditMgr/EditorSlots.h"
#include "TolkEditMgr/MethodEditorDialog.h"
#include "TolkEditMgr/tests/helpers/TestPumpEditor.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanMethod.h"
#include "TolkXML/ZolanRegistry.h"
#include "TolkXML/testsupport/SystemSlots.h"

namespace {

const char* const kProgram = "GenericPumpShot";

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: GenericPumpShot [--output <folder>]\n"
                 "Draws the method editor dialog with two system controls and the test\n"
                 "pump editor on the generic pump page, offscreen, into\n"
                 "<folder>/MethodEditorGenericPump.png (default folder: screenshots).\n"
                 "Needs TOLK_HOME (a scratch folder).\n");
}

void Describe(int number, std::initializer_list<std::pair<const char*, const char*>> texts) {
    const std::string key =
        std::string(kEditorSystemKey) + "\\Types\\Prep\\Control" + std::to_string(number);
    for (const auto& [name, text] : texts) SetRegistryString(key, name, text);
}

bool FillSystem() {
    SetInstrumentModelID("Zolan");
    CreateRegistryKey(kInstrumentsRegistryKey);
    ProvideInstalledData();
    if (FAILED(tolk::RegisterInprocServer(CLSID_TestPumpEditor, kTestPumpEditorProgId,
                                          TestPumpEditor_PATH)))
        return false;
    const std::string type = std::string(kInstrumentsRegistryKey) + "\\Acme";
    SetRegistryInt(type, "Tolk", 0b11);
    SetRegistryString(type, "SystemType", "Prep");
    SetRegistryString(type, "EditorActiveX", kTestPumpEditorProgId);
    // The pumps' button image: the first of the editor's module images.
    std::string root;
    GetRootXMLPath(root);
    QImage(":/bitmaps/233").copy(0, 0, 50, 50).save(QString::fromStdString(root + "/Acme.png"));
    SetRegistryString(type, "ImageFile", "Acme.png");
    tolk::testing::FillSlot("Vordel1", "Acme_1");
    tolk::testing::FillSlot("Vordel2", "Acme_2");
    SetRegistryInt(std::string(kEditorSystemKey) + "\\Types\\Prep", "Header", 40);
    Describe(1, {{"Name", "Volume"},
                 {"Type", "Edit"},
                 {"Location", "60,6"},
                 {"Size", "40,12"},
                 {"DataType", "Float"},
                 {"Precision", "1"},
                 {"Validation", "0.5,20"},
                 {"Prompt", "Injection volume"},
                 {"Units", "mL"},
                 {"Default", "2.0"}});
    Describe(2, {{"Name", "Mode"},
                 {"Type", "Choice"},
                 {"Location", "210,6"},
                 {"Size", "70,12"},
                 {"DataType", "String"},
                 {"Prompt", "Mode"},
                 {"Default", "Prep"},
                 {"Validation", "Prep;Analytical"},
                 {"XMLValidation", "P;A"}});
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, kProgram, Usage, tolk::ShotProgram::Home::Required);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();
    if (!FillSystem()) {
        std::fprintf(stderr, "%s: cannot register the test pump editor\n", kProgram);
        return 1;
    }
    ZolanMethod method("Vordel_1", nullptr);
    CComBSTR empty("");
    method.Initialize(empty);
    // A new method: the sections of its generic pumps are made without a word.
    MethodEditorDialog dialog("Untitled", method, 1, 0, nullptr, nullptr);
    dialog.resize(dialog.sizeHint());
    QCoreApplication::processEvents();
    return tolk::SaveCheckedShot(dialog, output, "MethodEditorGenericPump", kProgram);
}
