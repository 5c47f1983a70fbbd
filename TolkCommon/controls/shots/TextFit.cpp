/*
 * Compares the space a text needs with the space its widget has left for it, over a whole widget
 * tree. FindTextMisfits hands the root and its shown descendants to one Checker, whose Check picks
 * a measuring method by widget class. That method works out the needed size from the font, a text
 * document, the style or the item delegate, cuts the text's rectangle down with VisibleRect, and
 * gives both sizes to Expect, which collects the misfits. CheckTextsFit prints them and returns a
 * status. Geometry is read as it stands, so layouts must have been applied beforehand.
 */
#include "TolkCommon/controls/shots/TextFit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTextDocument>
#include <QTreeView>
#include <cstdio>

#include "TolkCommon/controls/Label.h"

namespace tolk {

namespace {

// The part of `widget` (in its own coordinates) that its parents leave
// visible, up to its window.
QRect VisibleRect(const QWidget& widget) {
    QRect visible = widget.rect();
    QPoint origin;  // of `widget`, in the coordinates of `parent`
    // Climbs parent by parent and stops at the window, whose position is relative to the screen or
    // another window and clips nothing here.
    for (const QWidget* child = &widget; !child->isWindow() && child->parentWidget();
         child = child->parentWidget()) {
        // The step has to be added before the cut, because the parent's rectangle is moved by
        // -origin into the widget's coordinates. A widget 100 px wide at x = 250 in a 300 px wide
        // parent sees that parent from -250 to 49, so 50 px stay visible.
        origin += child->pos();
        visible &= child->parentWidget()->rect().translated(-origin);
    }
    return visible;
}

// Holds the misfits of one search; the measuring methods share no other state, so the order of
// widgets affects just the order of the list.
class Checker {
public:
    std::vector<TextMisfit> misfits;

    // The text needs `needed`; the widget gives it `has`.
    void Expect(const QString& text, const QString& where, QSize needed, QSize has) {
        // Either direction is enough for a misfit, and an exact fit passes: 80 x 16 needed in 80 x
        // 15 is reported, in 80 x 16 it is not. A rectangle cut away entirely has the size 0 x 0,
        // so a text that reaches this point with no room is reported too.
        if (needed.width() > has.width() || needed.height() > has.height())
            misfits.push_back({text, where, needed, has});
    }

    // The first matching class wins, and a widget of no listed class is passed over. QHeaderView
    // derives from QAbstractItemView, so it has to be tested before it; otherwise headers would be
    // measured as cells.
    void Check(const QWidget& widget) {
        if (auto* label = qobject_cast<const QLabel*>(&widget)) return CheckLabel(*label);
        if (auto* label = qobject_cast<const Label*>(&widget)) return CheckOwnLabel(*label);
        if (auto* box = qobject_cast<const QCheckBox*>(&widget))
            return CheckIndicatorButton(*box, QStyle::SE_CheckBoxContents, "check box");
        if (auto* radio = qobject_cast<const QRadioButton*>(&widget))
            return CheckIndicatorButton(*radio, QStyle::SE_RadioButtonContents, "radio button");
        if (auto* button = qobject_cast<const QPushButton*>(&widget)) return CheckButton(*button);
        if (auto* group = qobject_cast<const QGroupBox*>(&widget)) return CheckGroup(*group);
        if (auto* field = qobject_cast<const QLineEdit*>(&widget)) return CheckField(*field);
        if (auto* header = qobject_cast<const QHeaderView*>(&widget)) return CheckHeader(*header);
        if (auto* view = qobject_cast<const QAbstractItemView*>(&widget)) return CheckCells(*view);
    }

private:
    void CheckLabel(const QLabel& label) {
        if (label.text().isEmpty()) return;
        // The label lays its text out in the whole of its own room (a
        // wrapping label wraps at that width), of which its parents may
        // show only a part.
        QRect layout = label.contentsRect().marginsRemoved(
            QMargins(label.margin(), label.margin(), label.margin(), label.margin()));
        int indent = label.indent();
        // A negative indent asks QLabel for its automatic one: half the width of an "x" when the
        // label has a frame. Without a frame the value stays negative and the next test skips it.
        if (indent < 0 && label.frameWidth() > 0)
            indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2;
        if (indent > 0) {
            if (label.alignment() & Qt::AlignLeft) layout.setLeft(layout.left() + indent);
            if (label.alignment() & Qt::AlignRight) layout.setRight(layout.right() - indent);
        }
        // Lines are broken at the width of `layout`, but the result has to fit `room`. Wrapping at
        // the clipped width would measure line breaks that are not drawn.
        const QRect room = layout & VisibleRect(label);
        // Markup has to be measured as it is rendered, since its tags take no space; for AutoText
        // the label makes the same guess from the text.
        const bool rich = label.textFormat() == Qt::RichText ||
                          (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
        QSize needed;
        if (rich) {
            QTextDocument document;
            // A text document has a margin of its own by default, which would be counted as needed
            // space.
            document.setDocumentMargin(0);
            document.setDefaultFont(label.font());
            document.setHtml(label.text());
            if (label.wordWrap()) document.setTextWidth(layout.width());
            // Adding 0.999 before the cut to int rounds the width up: 80.2 becomes 81, while 80.0
            // stays 80.
            needed = QSize(int(document.idealWidth() + 0.999), int(document.size().height()));
        } else {
            // QLabel treats "&" as a shortcut mark only when it has a buddy; otherwise the
            // character is drawn and takes up width.
            const int mnemonic = label.buddy() ? Qt::TextShowMnemonic : 0;
            const int wrap = label.wordWrap() ? Qt::TextWordWrap : 0;
            // The limit 0xFFFF leaves a text that does not wrap practically unbounded, so its full
            // line width is measured. A wrapping text is held to the layout width and grows in
            // height instead.
            needed =
                label.fontMetrics()
                    .boundingRect(QRect(0, 0, label.wordWrap() ? layout.width() : 0xFFFF, 0xFFFF),
                                  mnemonic | wrap | Qt::AlignLeft | Qt::AlignTop, label.text())
                    .size();
        }
        Expect(label.text(), "label", needed, room.size());
    }

    void CheckOwnLabel(const Label& label) {
        // The measurement below is for horizontal text, so a label with a nonzero escapement is
        // left out.
        if (label.Text().isEmpty() || label.Escapement() != 0) return;
        QString text = label.Text();
        // Works on a copy, so that a "\r\n" pair is measured as one line break while the misfit
        // still reports the label's own text.
        text.replace("\r\n", "\n");
        const QRect room = label.contentsRect() & VisibleRect(label);
        // Wraps at the full contents width, not at the visible part, for the same reason as in
        // CheckLabel.
        const QSize needed =
            label.fontMetrics()
                .boundingRect(QRect(0, 0, label.contentsRect().width(), 0xFFFF),
                              Qt::TextWordWrap | Qt::TextShowMnemonic | Qt::AlignLeft, text)
                .size();
        Expect(label.Text(), "label", needed, room.size());
    }

    // Shared by check boxes and radio buttons: `contents` names the style's area beside the
    // indicator, and `kind` becomes the place named in the report.
    void CheckIndicatorButton(const QAbstractButton& button, QStyle::SubElement contents,
                              const char* kind) {
        if (button.text().isEmpty()) return;
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        const QRect room =
            button.style()->subElementRect(contents, &option, &button) & VisibleRect(button);
        // With TextShowMnemonic the "&" of a shortcut adds no width.
        Expect(button.text(), kind, button.fontMetrics().size(Qt::TextShowMnemonic, button.text()),
               room.size());
    }

    void CheckButton(const QPushButton& button) {
        if (button.text().isEmpty()) return;
        QStyleOptionButton option;
        option.initFrom(&button);
        option.text = button.text();
        const QRect room =
            button.style()->subElementRect(QStyle::SE_PushButtonContents, &option, &button) &
            VisibleRect(button);
        QSize needed = button.fontMetrics().size(Qt::TextShowMnemonic, button.text());
        // The icon stands beside the text, with 4 px counted between them: a 60 px text with a 16
        // px icon needs 80 px.
        if (!button.icon().isNull()) needed.rwidth() += button.iconSize().width() + 4;
        Expect(button.text(), "button", needed, room.size());
    }

    void CheckGroup(const QGroupBox& group) {
        if (group.title().isEmpty()) return;
        QStyleOptionGroupBox option;
        option.initFrom(&group);
        // The style sizes the title rectangle from this text, so it must be set before
        // subControlRect is called.
        option.text = group.title();
        option.lineWidth = 1;
        option.textAlignment = group.alignment();
        option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
        // A checkable box has its indicator in the title line, which moves the title.
        if (group.isCheckable()) option.subControls |= QStyle::SC_GroupBoxCheckBox;
        if (group.isFlat()) option.features |= QStyleOptionFrame::Flat;
        const QRect title = group.style()->subControlRect(QStyle::CC_GroupBox, &option,
                                                          QStyle::SC_GroupBoxLabel, &group);
        const QRect room = title & VisibleRect(group);
        // The needed size is the style's own title rectangle, so a misfit here means that part of
        // it lies outside the group box or is hidden by a parent.
        Expect(group.title(), "group box title", title.size(), room.size());
    }

    // A read-only field shows a value as a label does.
    void CheckField(const QLineEdit& field) {
        // An editable field scrolls its text with the cursor, so a long value there is no misfit.
        if (!field.isReadOnly() || field.text().isEmpty()) return;
        QStyleOptionFrame option;
        option.initFrom(&field);
        option.lineWidth = field.hasFrame() ? field.style()->pixelMetric(
                                                  QStyle::PM_DefaultFrameWidth, &option, &field)
                                            : 0;
        option.midLineWidth = 0;
        option.state |= QStyle::State_Sunken;
        // QLineEdit keeps two pixels beside the text and one above and below.
        const QRect room =
            (field.style()->subElementRect(QStyle::SE_LineEditContents, &option, &field) -
             field.textMargins() - QMargins(2, 1, 2, 1)) &
            VisibleRect(field);
        // Measures what is displayed, which differs from text() when the echo mode masks it. Flag
        // 0 counts an "&" as an ordinary character.
        Expect(field.displayText(), "field", field.fontMetrics().size(0, field.displayText()),
               room.size());
    }

    void CheckHeader(const QHeaderView& header) {
        const QAbstractItemModel* model = header.model();
        if (!model) return;
        const QRect visible = VisibleRect(*header.viewport());
        const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
        const bool across = header.orientation() == Qt::Horizontal;
        const int count = across ? model->columnCount() : model->rowCount();
        for (int section = 0; section < count; ++section) {
            if (header.isSectionHidden(section)) continue;
            const QString text = model->headerData(section, header.orientation()).toString();
            if (text.isEmpty()) continue;
            // The position follows scrolling and moved sections and may be negative: a 100 px
            // section at -30 keeps 70 px of room. `section` itself is the model's index, so the
            // reported number does not follow a moved column.
            const int position = header.sectionViewportPosition(section);
            const QRect whole =
                across
                    ? QRect(position, 0, header.sectionSize(section), header.viewport()->height())
                    : QRect(0, position, header.viewport()->width(), header.sectionSize(section));
            const QRect room = whole & visible;
            if (room.isEmpty()) continue;  // scrolled out of sight
            // The model may give a section its own font, which then replaces the header's for
            // measuring.
            const QVariant font = model->headerData(section, header.orientation(), Qt::FontRole);
            const QFontMetrics metrics(font.canConvert<QFont>() ? font.value<QFont>()
                                                                : header.font());
            // The margin counts on both sides: a 50 px text with a margin of 4 needs 58 px.
            const QSize needed = metrics.size(0, text) + QSize(2 * margin, 0);
            Expect(text, QString(across ? "column header %1" : "row header %1").arg(section + 1),
                   needed, room.size());
        }
    }

    void CheckCells(const QAbstractItemView& view) {
        const QAbstractItemModel* model = view.model();
        if (!model) return;
        const QRect visible = VisibleRect(*view.viewport());
        QStyleOptionViewItem option;
        option.initFrom(view.viewport());
        // initFrom took the font data of the viewport, while the cells are to be measured in the
        // view's font.
        option.font = view.font();
        option.fontMetrics = view.fontMetrics();
        option.decorationSize = view.iconSize().isValid()
                                    ? view.iconSize()
                                    : QSize(view.style()->pixelMetric(QStyle::PM_SmallIconSize),
                                            view.style()->pixelMetric(QStyle::PM_SmallIconSize));
        CheckCells(view, *model, QModelIndex(), option, visible);
    }

    // Goes through one level of the model and calls itself for expanded tree rows. `option` is
    // passed by value, so a nested level changes its own copy. Row numbers in the report count
    // from 1 within their parent.
    void CheckCells(const QAbstractItemView& view, const QAbstractItemModel& model,
                    const QModelIndex& parent, QStyleOptionViewItem option, const QRect& visible) {
        const auto* tree = qobject_cast<const QTreeView*>(&view);
        for (int row = 0; row < model.rowCount(parent); ++row) {
            for (int column = 0; column < model.columnCount(parent); ++column) {
                const QModelIndex index = model.index(row, column, parent);
                // Runs before the test for empty text, so the children of a row without text are
                // still checked. Asking in column 0 alone visits them once per row.
                if (column == 0 && tree && tree->isExpanded(index))
                    CheckCells(view, model, index, option, visible);
                const QString text = index.data().toString();
                if (text.isEmpty()) continue;
                const QRect cell = view.visualRect(index);
                const QRect room = cell & visible;
                if (room.isEmpty()) continue;  // scrolled out of sight
                // The delegate's own size, not the cell's (a menu delegate
                // adds its margins to the rectangle it is given).
                option.rect = QRect();
                const QSize needed = view.itemDelegateForIndex(index)->sizeHint(option, index);
                Expect(text, QString("cell (row %1, column %2)").arg(row + 1).arg(column + 1),
                       needed, room.size());
            }
        }
    }
};

}  // namespace

std::vector<TextMisfit> FindTextMisfits(const QWidget& root) {
    Checker checker;
    checker.Check(root);
    for (const QWidget* widget : root.findChildren<QWidget*>()) {
        // The first test asks whether anything up to `root` hides the widget, so hidden pages are
        // left out even though findChildren returns their contents. A window below the root counts
        // when it is itself visible.
        if (widget->isVisibleTo(&root) || (widget->isWindow() && widget->isVisible()))
            checker.Check(*widget);
    }
    return checker.misfits;
}

int CheckTextsFit(const QWidget& root, const char* dialog, const char* program) {
    const std::vector<TextMisfit> misfits = FindTextMisfits(root);
    for (const TextMisfit& misfit : misfits) {
        // The byte arrays from toUtf8 live until the end of this statement, which keeps the
        // constData pointers valid for the call.
        std::fprintf(stderr, "%s: %s: \"%s\" does not fit its %s (needs %d x %d px, has %d x %d)\n",
                     program, dialog, misfit.text.toUtf8().constData(),
                     misfit.where.toUtf8().constData(), misfit.needed.width(),
                     misfit.needed.height(), misfit.has.width(), misfit.has.height());
    }
    return misfits.empty() ? 0 : 1;
}

}  // namespace tolk
