// GradientGridShot: draws an Ixtal and a Tamber gradient grid of a method
// offscreen, each with a greyed row, and writes the picture to
// <output>/GradientGrid.png.
//   GradientGridShot [--output <folder>]   (default: screenshots)
// Needs TOLK_HOME (a scratch folder: the registry and the method schema are
// put there). Exit codes: 0 written, 1 the picture could not be written or
// no method could be made, 2 bad arguments.
#include <QApplication>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkEditMgr/grids/GradientGridView.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanMethod.h"

namespace {

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: GradientGridShot [--output <folder>]\n"
                 "Draws an Ixtal and a Tamber gradient grid, each with a greyed row,\n"
                 "offscreen, into <folder>/GradientGrid.png (default: screenshots).\n"
                 "Needs TOLK_HOME (a scratch folder for the registry and the schema).\n");
}

// The picture of the view at its fitted width.
QPixmap Grab(GradientGridView& view) {
    view.resize(view.FittedWidth(), view.WholeRowsHeight(200));
    view.show();
    QCoreApplication::processEvents();
    return view.grab();
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, "GradientGridShot", Usage);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();
    SetInstrumentModelID("Zolan");
    CreateRegistryKey(kInstrumentsRegistryKey);
    if (!ProvideInstalledData()) {
        std::fprintf(stderr, "GradientGridShot: cannot provide the method schema\n");
        return 1;
    }
    ZolanMethod method("Vordel_1", nullptr);
    CComBSTR empty("");
    if (!method.Initialize(empty)) {
        std::fprintf(stderr, "GradientGridShot: cannot load the default method\n");
        return 1;
    }

    // The Ixtal grid as its page's Pump Only view fills it, the initial
    // row greyed.
    GradientGrid ixtal(GradientGrid::kIxtal, 0);
    ixtal.AttachToPage(nullptr, &method);
    ixtal.AppendRowValues(0, 0, 2.0f, 5.0f, 0, false);
    ixtal.AppendRowValues(1, 10.0f, 2.0f, 60.0f, 6, false);
    ixtal.AppendRowValues(2, 12.5f, 2.0f, 95.0f, 3, false);
    ixtal.AppendRowValues(3, 15.0f, 2.0f, 5.0f, 11, false);
    ixtal.SetRowGreyed(1, true);
    GradientGridView ixtalView(ixtal);

    // The Tamber grid typed in row by row, its third row greyed.
    GradientGrid tamber(GradientGrid::kTamber, 1);
    tamber.AttachToPage(nullptr, &method);
    const char* const rows[][4] = {
        {"Initial", "1.5", "10", "Initial"}, {"5", "1.5", "40", "6"}, {"8", "2", "70", "2"}};
    for (unsigned r = 0; r < 3; ++r) {
        tamber.StoreEditedText(r + 1, 2, rows[r][1]);
        tamber.StoreEditedText(r + 1, 1, rows[r][0]);
        tamber.StoreEditedText(r + 1, 4, rows[r][2]);
        tamber.StoreEditedText(r + 1, 7, rows[r][3]);
    }
    tamber.StoreEditedText(3, 5, "20");
    tamber.SetRowGreyed(3, true);
    GradientGridView tamberView(tamber);

    const QPixmap left = Grab(ixtalView);
    const QPixmap right = Grab(tamberView);
    QPixmap picture(left.width() + right.width() + 30,
                    std::max(left.height(), right.height()) + 20);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(10, 10, left);
    painter.drawPixmap(left.width() + 20, 10, right);
    painter.end();
    const int saved = tolk::SaveShot(picture, output, "GradientGrid", "GradientGridShot");
    const int ixtalFits =
        tolk::CheckTextsFit(ixtalView, "GradientGrid (Ixtal)", "GradientGridShot");
    const int tamberFits =
        tolk::CheckTextsFit(tamberView, "GradientGrid (Tamber)", "GradientGridShot");
    return saved | ixtalFits | tamberFits;
}
