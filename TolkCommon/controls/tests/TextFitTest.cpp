// The screenshot programs' check that every text of a drawn dialog fits,
// and the growing of template-placed text controls to their texts.
#include "TolkCommon/controls/shots/TextFit.h"

#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <algorithm>
#include <string>
#include <vector>

#include "TolkCommon/controls/DialogUnits.h"
#include "TolkCommon/controls/GrowToText.h"
#include "TolkCommon/controls/testsupport/QtWidgetTest.h"

namespace {

using TextFitTest = tolk::testing::QtWidgetTest;

std::vector<std::string> MisfitTexts(const QWidget& root) {
    std::vector<std::string> texts;
    for (const tolk::TextMisfit& misfit : tolk::FindTextMisfits(root)) {
        texts.push_back(misfit.text.toStdString() + " / " + misfit.where.toStdString());
    }
    std::sort(texts.begin(), texts.end());
    return texts;
}

int TextWidth(const QWidget& widget, const char* text) {
    return widget.fontMetrics().horizontalAdvance(text);
}

// Each kind of text control, too narrow and wide enough for its text; a
// hidden one is not drawn and not checked.
TEST_F(TextFitTest, NamesEachTextControlThatCutsItsText) {
    QDialog dialog;
    dialog.resize(400, 300);
    auto* narrow = new QLabel("Comment:", &dialog);
    narrow->setGeometry(10, 10, TextWidth(*narrow, "Comment:") - 4, 20);
    auto* wide = new QLabel("minutes", &dialog);
    wide->setGeometry(10, 40, TextWidth(*wide, "minutes") + 2, 20);
    auto* box = new QCheckBox("Show Stop Time In Method", &dialog);
    box->setGeometry(10, 70, 60, 20);
    auto* radio = new QRadioButton("1", &dialog);
    radio->setGeometry(10, 100, 40, 20);
    auto* field = new QLineEdit("  0xBEEF1234", &dialog);
    field->setReadOnly(true);
    field->setGeometry(10, 130, TextWidth(*field, "  0xBEEF1234"), 22);
    auto* typed = new QLineEdit("a long typed text that scrolls", &dialog);
    typed->setGeometry(10, 160, 40, 22);
    auto* group = new QGroupBox("Column Temperature", &dialog);
    group->setGeometry(10, 190, 40, 40);
    auto* hidden = new QLabel("Hidden text", &dialog);
    hidden->setGeometry(10, 240, 10, 20);
    hidden->hide();
    ShowActive(&dialog);

    EXPECT_EQ(
        MisfitTexts(dialog),
        (std::vector<std::string>{"  0xBEEF1234 / field", "Column Temperature / group box title",
                                  "Comment: / label", "Show Stop Time In Method / check box"}));
}

// A label that its parent cuts off does not fit either.
TEST_F(TextFitTest, ALabelCutByItsParentDoesNotFit) {
    QDialog dialog;
    dialog.resize(200, 100);
    auto* frame = new QWidget(&dialog);
    frame->setGeometry(0, 0, 60, 40);
    auto* label = new QLabel("Seal Wash Period:", frame);
    label->setGeometry(10, 10, TextWidth(*label, "Seal Wash Period:") + 2, 20);
    ShowActive(&dialog);
    EXPECT_EQ(MisfitTexts(dialog), (std::vector<std::string>{"Seal Wash Period: / label"}));
    frame->resize(190, 40);
    EXPECT_EQ(MisfitTexts(dialog), std::vector<std::string>{});
}

// A wrapping label wraps at its own width, not at what its parents show of
// it: one that runs past its dialog's edge keeps its words on one line,
// which the edge cuts, even though the part shown could hold them on three.
TEST_F(TextFitTest, AWrappingLabelWrapsAtItsOwnWidth) {
    const char* text = "Chromatographic Flow Contribution";
    QDialog dialog;
    const int whole = TextWidth(dialog, text);
    dialog.resize(2 * whole, 100);
    auto* label = new QLabel(text, &dialog);
    label->setGeometry(3 * whole / 2, 10, whole + 2, 3 * label->fontMetrics().height());
    label->setWordWrap(true);
    ShowActive(&dialog);
    EXPECT_EQ(MisfitTexts(dialog),
              (std::vector<std::string>{"Chromatographic Flow Contribution / label"}));
    label->move(whole / 2, 10);
    EXPECT_EQ(MisfitTexts(dialog), std::vector<std::string>{});
}

// A grid's column titles and cells must fit their sections and cells; a
// row the view shows only in part cuts its number, and rows scrolled out of
// sight are not drawn.
TEST_F(TextFitTest, GridTitlesCellsAndPartlyShownRows) {
    QStandardItemModel model(20, 2);
    model.setHorizontalHeaderLabels({"Parameter", "%B"});
    model.setItem(0, 1, new QStandardItem("Initial"));
    model.setItem(19, 1, new QStandardItem("A text far too long for the column"));
    QTableView view;
    view.setModel(&model);
    view.verticalHeader()->setDefaultSectionSize(18);
    view.setColumnWidth(0, 40);
    view.setColumnWidth(1, 30);
    const int header = view.horizontalHeader()->sizeHint().height();
    view.resize(300, 2 * view.frameWidth() + header + 4 * 18 + 9);
    ShowActive(&view);
    EXPECT_EQ(MisfitTexts(view),
              (std::vector<std::string>{"5 / row header 5", "Initial / cell (row 1, column 2)",
                                        "Parameter / column header 1"}));

    view.setColumnWidth(0, 90);
    view.setColumnWidth(1, 80);
    view.resize(300, 2 * view.frameWidth() + header + 4 * 18);
    ProcessEvents();
    EXPECT_EQ(MisfitTexts(view), std::vector<std::string>{});
}

// A control placed on a template rectangle keeps it as its least size and
// grows to its text: a label to the side away from its alignment, a check
// box to the right; the height stays.
TEST_F(TextFitTest, PlacedTextControlsGrowToTheirTexts) {
    QDialog dialog;
    dialog.resize(400, 200);
    const tolk::DialogUnits units(dialog.font());
    auto* left = new QLabel("Comment:", &dialog);
    units.Place(left, 10, 10, 8, 8);
    auto* right = new QLabel("Seal Wash Period:", &dialog);
    right->setAlignment(Qt::AlignRight | Qt::AlignTop);
    units.Place(right, 120, 30, 8, 8);
    auto* roomy = new QLabel("psi", &dialog);
    units.Place(roomy, 10, 50, 40, 8);
    auto* box = new QCheckBox("Col Heater", &dialog);
    units.Place(box, 10, 70, 10, 10);
    ShowActive(&dialog);

    EXPECT_EQ(left->geometry().topLeft(), units.ToPixels(10, 10, 8, 8).topLeft());
    EXPECT_GT(left->width(), units.X(8));
    EXPECT_EQ(right->geometry().right(), units.ToPixels(120, 30, 8, 8).right());
    EXPECT_LT(right->x(), units.X(120));
    EXPECT_EQ(right->height(), units.Y(8));
    EXPECT_EQ(roomy->geometry(), units.ToPixels(10, 50, 40, 8));
    EXPECT_EQ(box->x(), units.X(10));
    EXPECT_EQ(MisfitTexts(dialog), std::vector<std::string>{});

    // A text set later grows the label when asked.
    roomy->setText("a unit text longer than the label's forty units");
    EXPECT_EQ(MisfitTexts(dialog).size(), 1u);
    tolk::GrowToText(*roomy);
    EXPECT_EQ(MisfitTexts(dialog), std::vector<std::string>{});
}

}  // namespace
