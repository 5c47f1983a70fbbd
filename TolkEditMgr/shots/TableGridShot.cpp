// TableGridShot: draws a filled table grid offscreen with a block of rows
// selected and the context menu of a data cell open, and writes the picture
// to <output>/TableGrid.png.
//   TableGridShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 the picture could not be written, 2 bad arguments.
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkEditMgr/grids/TableGridView.h"
#include "TolkEditMgr/testsupport/SampleGrid.h"

namespace {

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: TableGridShot [--output <folder>]\n"
                 "Draws a filled table grid with two rows selected and the menu of a data\n"
                 "cell open, offscreen, into <folder>/TableGrid.png (default: screenshots).\n");
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, "TableGridShot", Usage);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();

    SampleGrid grid(10);
    grid.Load({"0.5", "2", "4.25", "6", "8.5", "12"});
    TableGridView view(grid);
    view.resize(360, 260);
    view.show();
    QCoreApplication::processEvents();
    // The menu of a data cell, then a block of rows (a right click outside
    // a block drops it, so the block is selected after the click).
    const QModelIndex flow = view.ItemModel()->CellIndex(5, SampleGrid::kFlow);
    view.RightClick(5, SampleGrid::kFlow,
                    view.viewport()->mapToGlobal(view.visualRect(flow).center()));
    grid.SelectRows(2, 3);
    QCoreApplication::processEvents();

    QPixmap picture(view.width() + 120, view.height());
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, view.grab());
    if (QMenu* menu = view.ContextMenu()) {
        painter.drawPixmap(view.mapFromGlobal(menu->pos()), menu->grab());
    }
    painter.end();
    const int saved = tolk::SaveShot(picture, output, "TableGrid", "TableGridShot");
    return saved | tolk::CheckTextsFit(view, "TableGrid", "TableGridShot");
}
