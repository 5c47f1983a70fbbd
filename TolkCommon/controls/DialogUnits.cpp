/*
 * Measures a font once and places widgets by the base units kept from it; a later font change
 * needs a new object.
 */
#include "TolkCommon/controls/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include "TolkCommon/controls/GrowToText.h"

namespace tolk {

namespace {
const QString kLetters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    // Halving after adding 1 rounds to the nearest pixel: an advance of 390 gives 15, then 16 / 2
    // = 8.
    m_baseWidth = (metrics.horizontalAdvance(kLetters) / 26 + 1) / 2;
    m_baseHeight = metrics.height();
}

QRect DialogUnits::ToPixels(int x, int y, int width, int height) const {
    return QRect(X(x), Y(y), X(width), Y(height));
}

void DialogUnits::Place(QWidget* widget, int x, int y, int width, int height) const {
    widget->setGeometry(ToPixels(x, y, width, height));
    GrowToText(*widget);
}

}  // namespace tolk
