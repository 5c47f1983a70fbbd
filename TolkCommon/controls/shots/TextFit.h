// The check that a drawn dialog shows every text whole: each label's, check
// box's, radio button's, push button's and group box's text, each read-only
// field's, each header section's and each visible cell's must fit the
// widget, section or cell that draws it, in the font it is drawn with, and
// within what its parents leave visible (a wrapping label breaks its lines
// at its own width, whatever part of it is shown).
#pragma once

#include <QSize>
#include <QString>
#include <vector>

class QWidget;

namespace tolk {

// A text that does not fit: what draws it ("label", "cell (row 2, column
// 5)", ...), the space it needs and the space it has, in pixels.
struct TextMisfit {
    QString text;
    QString where;
    QSize needed;
    QSize has;
};

// Every text of `root` and its shown descendants that does not fit.
std::vector<TextMisfit> FindTextMisfits(const QWidget& root);

// Checks `root` as drawn; names the dialog and each text that does not fit
// on stderr ("<program>: <dialog>: ..."). 0 when every text fits, else 1.
int CheckTextsFit(const QWidget& root, const char* dialog, const char* program);

}  // namespace tolk
