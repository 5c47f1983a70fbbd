// The editor pages' tooltips are at most 250 pixels wide: longer lines break
// at spaces, and a single word wider than that keeps its line.
#pragma once

#include <QFontMetrics>
#include <QString>

namespace tolk {

inline constexpr int kMaxToolTipWidth = 250;

// `text` with its lines broken between words so that no line wider than
// `maxWidth` in `metrics` holds more than one word; its own line breaks stay.
QString WrapToolTipText(const QString& text, const QFontMetrics& metrics,
                        int maxWidth = kMaxToolTipWidth);

}  // namespace tolk
