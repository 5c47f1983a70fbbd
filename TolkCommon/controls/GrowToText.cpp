/*
 * Measures the width a label, check box or radio button needs for its text and widens the widget's
 * geometry by the shortfall. GrowToText picks the measuring helper by widget type, and both
 * helpers combine the text's extent with whatever surrounds it at the widget's present size. The
 * font and geometry must therefore be set before the call.
 */
#include "TolkCommon/controls/GrowToText.h"

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>
#include <cmath>

namespace tolk {

namespace {

// The width of a label's text as QLabel lays it out: its frame, margins and
// indent around one line.
int LabelWidth(const QLabel& label) {
    const QString& text = label.text();
    int textWidth = 0;
    if (label.textFormat() == Qt::RichText ||
        (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(text))) {
        QTextDocument document;
        // A text document has a margin of its own by default, which would be counted on top of the
        // label's.
        document.setDocumentMargin(0);
        document.setDefaultFont(label.font());
        document.setHtml(text);
        textWidth = int(std::ceil(document.idealWidth()));
    } else {
        const int mnemonic = label.buddy() ? Qt::TextShowMnemonic : 0;
        textWidth = label.fontMetrics().size(mnemonic, text).width();
    }
    int indent = label.indent();
    // A negative indent means automatic: QLabel then uses half the width of an "x" when it has a
    // frame, and nothing otherwise.
    if (indent < 0) {
        indent = label.frameWidth() > 0
                     ? label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2
                     : 0;
    }
    const int around = label.width() - label.contentsRect().width();
    return textWidth + 2 * label.margin() + indent + around;
}

// The width of a check box or radio button: the indicator and its spacing
// (what the style keeps beside the text) and the text.
int IndicatorButtonWidth(const QAbstractButton& button, QStyle::SubElement contents) {
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    // Measured at the present width: a 100-pixel button whose text area is 80 keeps 20 beside it,
    // so a text of 95 needs 115 and the button grows by 15.
    const int beside =
        button.width() - button.style()->subElementRect(contents, &option, &button).width();
    return beside + button.fontMetrics().size(Qt::TextShowMnemonic, button.text()).width();
}

}  // namespace

void GrowToText(QWidget& widget) {
    int needed = 0;
    Qt::Alignment alignment = Qt::AlignLeft;
    if (auto* label = qobject_cast<QLabel*>(&widget)) {
        // A wrapping label uses more lines instead of more width.
        if (label->text().isEmpty() || label->wordWrap()) return;
        needed = LabelWidth(*label);
        alignment = label->alignment();
    } else if (auto* box = qobject_cast<QCheckBox*>(&widget)) {
        if (box->text().isEmpty()) return;
        needed = IndicatorButtonWidth(*box, QStyle::SE_CheckBoxContents);
    } else if (auto* radio = qobject_cast<QRadioButton*>(&widget)) {
        if (radio->text().isEmpty()) return;
        needed = IndicatorButtonWidth(*radio, QStyle::SE_RadioButtonContents);
    } else {
        return;
    }
    const int growth = needed - widget.width();
    if (growth <= 0) return;
    QRect place = widget.geometry();
    if (alignment & Qt::AlignRight) {
        place.setLeft(place.left() - growth);
    } else if (alignment & Qt::AlignHCenter) {
        // An odd growth is split without losing a pixel: 5 moves the left edge by 2 and the right
        // edge by 3.
        place.setLeft(place.left() - growth / 2);
        place.setRight(place.right() + (growth - growth / 2));
    } else {
        place.setRight(place.right() + growth);
    }
    widget.setGeometry(place);
}

}  // namespace tolk
