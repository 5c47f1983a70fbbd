// EditMgrDialogsShot: draws the method editor control's small dialogs
// offscreen and writes <output>/EditMgrPropPage.png (the property page with
// the client options 3) and <output>/EditMgrAboutBox.png (the about box of
// the system menu, with the version text).
//   EditMgrDialogsShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 a picture could not be written, 2 bad arguments
// or no TOLK_HOME.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkEditMgr/control/AboutDlg.h"
#include "TolkEditMgr/control/VordelEditMgrCtrl.h"
#include "TolkEditMgr/control/VordelEditMgrPropPage.h"

namespace {

const char* const kProgram = "EditMgrDialogsShot";

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: EditMgrDialogsShot [--output <folder>]\n"
                 "Draws the method editor control's property page and about box offscreen\n"
                 "and writes EditMgrPropPage.png and EditMgrAboutBox.png into <folder>\n"
                 "(default: screenshots).\n"
                 "Needs TOLK_HOME (a scratch folder).\n");
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, kProgram, Usage, tolk::ShotProgram::Home::Required);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();

    CComPtr<CVordelEditMgrCtrl> control(new CVordelEditMgrCtrl);
    control->put_InstrClientOptions(3);
    _DZolanEditMgr& dispatch = *control;
    CVordelEditMgrPropPage page(&dispatch);
    CAboutDlg about(true);
    int status = 0;
    for (auto [dialog, name] : {std::pair<QWidget*, const char*>{&page, "EditMgrPropPage"},
                                {&about, "EditMgrAboutBox"}}) {
        status |= tolk::ShowAndSaveShot(*dialog, output, name, kProgram);
    }
    return status;
}
