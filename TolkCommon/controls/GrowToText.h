// Growing a text control to its text: a label, check box or radio button
// placed on a rectangle of a template (pixels or dialog units) keeps that
// rectangle as the least it takes and widens to its text in its own font,
// so that no text of a dialog is cut off whatever font the dialog uses.
#pragma once

class QWidget;

namespace tolk {

// Widens `widget` (a QLabel with one line of plain or rich text, a check
// box or a radio button; other widgets stay as they are) to its text. A
// right-aligned label grows to the left, a centred one to both sides, any
// other control to the right; the height stays.
void GrowToText(QWidget& widget);

}  // namespace tolk
