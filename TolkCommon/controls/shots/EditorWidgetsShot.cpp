// EditorWidgetsShot: draws the editor's small widgets offscreen and writes
// three pictures to <output>: IconButtons.png (a row of module buttons, one
// checked, under a gradient label), EditMruList.png (the list editor with
// solvent names) and ChannelDescription.png (a two-line channel comment).
//   EditorWidgetsShot [--output <folder>]   (default: screenshots)
// Exit codes: 0 written, 1 a picture could not be written, 2 bad arguments.
#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>
#include <cstdio>
#include <memory>
#include <string>

#include "TolkCommon/controls/ChannelDescription.h"
#include "TolkCommon/controls/CustomIconButton.h"
#include "TolkCommon/controls/EditMruListDlg.h"
#include "TolkCommon/controls/Label.h"
#include "TolkCommon/controls/shots/ShotProgram.h"

namespace {

const char* const kProgram = "EditorWidgetsShot";
const QSize kImageSize(50, 50);

// A strip of four 50 x 50 module pictures on black (transparent): a pump,
// a column, a heater and a valve, drawn as simple shapes.
QImage ModuleStrip() {
    QImage strip(4 * kImageSize.width(), kImageSize.height(), QImage::Format_RGB32);
    strip.fill(Qt::black);
    QPainter painter(&strip);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(40, 40, 40), 2));
    painter.setBrush(QColor(70, 130, 200));
    painter.drawRoundedRect(QRect(8, 12, 34, 26), 4, 4);  // pump
    painter.setBrush(QColor(190, 190, 190));
    painter.drawRect(QRect(70, 6, 10, 38));  // column
    painter.setBrush(QColor(220, 90, 40));
    painter.drawEllipse(QRect(110, 10, 30, 30));  // heater
    painter.setBrush(QColor(90, 170, 90));
    painter.drawPolygon(
        QPolygon({QPoint(160, 10), QPoint(190, 40), QPoint(160, 40), QPoint(190, 10)}));
    return strip;
}

QWidget* IconButtons() {
    auto* window = new QWidget;
    auto* layout = new QVBoxLayout(window);
    auto* title = new Label("Zolan system modules", tolk::kStaticCenter);
    title->setMinimumHeight(24);
    title
        ->SetBkColor(tolk::MakeColorRef(20, 60, 140), tolk::MakeColorRef(200, 220, 250),
                     Label::Gradient)
        .SetTextColor(0xFFFFFF)
        .SetFontBold(1)
        .SetVerticalAlignment(tolk::kAlignVCenter);
    layout->addWidget(title);
    auto* row = new QHBoxLayout;
    const QImage strip = ModuleStrip();
    for (int i = 0; i < 4; ++i) {
        auto* button =
            new CustomIconButton(tolk::kAutoRadioButton | (i == 0 ? tolk::kGroupStyle : 0));
        // A bitmap file holds one picture per button: image i of the strip.
        const QImage one =
            strip.copy(i * kImageSize.width(), 0, kImageSize.width(), kImageSize.height());
        button->LoadIconA(&one, 0, kImageSize);
        row->addWidget(button);
        if (i == 1) button->State().SetCheck(1);
    }
    layout->addLayout(row);
    return window;
}

void Usage(FILE* out) {
    std::fprintf(out,
                 "usage: EditorWidgetsShot [--output <folder>]\n"
                 "Draws the icon buttons with a label, the list editor and the channel "
                 "description offscreen and writes IconButtons.png, EditMruList.png and "
                 "ChannelDescription.png into <folder> (default: screenshots).\n");
}

}  // namespace

int main(int argc, char** argv) {
    const tolk::ShotProgram shot(argc, argv, kProgram, Usage);
    if (shot.Done()) return shot.ExitCode();
    const std::string& output = shot.Output();

    std::unique_ptr<QWidget> buttons(IconButtons());
    EditMruListDlg list;
    list.SetTitle("Edit Solvent Name List");
    list.Setup("Water\r\nMethanol\r\nAcetonitrile\r\nHexane\r\n");
    list.resize(260, 240);
    ChannelDescription comment;
    comment.Setup("Comment", "Channel A: water, 0.1% formic acid<cr>degassed daily", 250);
    comment.resize(320, 200);
    int status = tolk::ShowAndSaveShot(*buttons, output, "IconButtons", kProgram);
    status |= tolk::ShowAndSaveShot(list, output, "EditMruList", kProgram);
    status |= tolk::ShowAndSaveShot(comment, output, "ChannelDescription", kProgram);
    return status;
}
