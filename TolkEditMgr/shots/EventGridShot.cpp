// EventGridShot: draws two event grids offscreen, an Ixtal pump slot's with
// a pulse row and a Rivok module's with the Action drop-down of a "Set Prep
// Column" row open, and writes <output>/IxtalEventGrid.png and
// <output>/RivokEventGrid.png.
//   EventGridShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 a picture could not be written, 2 bad arguments.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "TolkCommon/controls/shots/ShotProgram.h"
#include "TolkEditMgr/grids/EventGridView.h"
#include "TolkEditMgr/testsupport/EventMethod.h"

namespace {

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: EventGridShot [--output <folder>]\n"
                 "Draws an Ixtal and a Rivok event grid, the second with an Action drop-down\n"
                 "open, offscreen, into <folder>/IxtalEventGrid.png and RivokEventGrid.png\n"
                 "(default folder: screenshots).\n");
}

// The user types the row's cells one after the other.
void TypeRow(EventGrid& grid, unsigned row, const std::vector<std::string>& cells) {
    for (unsigned c = 1; c <= cells.size(); ++c) {
        if (cells[c - 1].empty()) continue;
        grid.CellModified(row, c, cells[c - 1], true);
        grid.StoreEditedText(row, c, cells[c - 1]);
    }
}

// Binds the grid, shows its window and types the rows into it.
std::unique_ptr<EventGridView> ShowFilled(EventGrid& grid, ZolanMethod& method,
                                          const std::vector<std::vector<std::string>>& rows) {
    grid.BindToMethod(nullptr, &method);
    auto view = std::make_unique<EventGridView>(grid);
    view->resize(view->width(), view->WholeRowsHeight(240));
    view->show();
    for (unsigned r = 1; r <= rows.size(); ++r) TypeRow(grid, r, rows[r - 1]);
    QCoreApplication::processEvents();
    return view;
}

QPixmap Picture(QWidget& view, QWidget* popup) {
    QPixmap picture(view.width() + 40, view.height() + 60);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawPixmap(0, 0, view.grab());
    if (popup) painter.drawPixmap(view.mapFromGlobal(popup->mapToGlobal(QPoint())), popup->grab());
    painter.end();
    return picture;
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, "EventGridShot", Usage);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();
    auto method = MakeEventMethod();

    EventGrid ixtal(EventGrid::kIxtal, 0);
    auto ixtalView = ShowFilled(ixtal, *method,
                                {{"0.5", "Switch 1", "On"},
                                 {"1.25", "Switch 2", "Pulse", "0.5"},
                                 {"4", "Switch 1", "Off"}});
    int status =
        tolk::SaveShot(Picture(*ixtalView, nullptr), output, "IxtalEventGrid", "EventGridShot");
    status |= tolk::CheckTextsFit(*ixtalView, "IxtalEventGrid", "EventGridShot");

    EventGrid rivok(EventGrid::kRivok, 0);
    auto rivokView = ShowFilled(
        rivok, *method, {{"1", "Switch 5", "Toggle"}, {"2.5", "Set Prep Column", "Column 2"}});
    const QModelIndex action = rivokView->ItemModel()->CellIndex(2, EventGrid::kActionColumn);
    rivokView->setCurrentIndex(action);
    rivokView->edit(action);
    QWidget* popup = nullptr;
    if (auto* box = qobject_cast<QComboBox*>(rivokView->indexWidget(action))) {
        box->showPopup();
        QCoreApplication::processEvents();
        popup = box->view()->window();
    }
    status |= tolk::SaveShot(Picture(*rivokView, popup), output, "RivokEventGrid", "EventGridShot");
    status |= tolk::CheckTextsFit(*rivokView, "RivokEventGrid", "EventGridShot");
    return status;
}
