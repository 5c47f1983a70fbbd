/*
 * Wraps greedily: each word joins the current line until the measured width passes the limit, then
 * begins the next.
 */
#include "TolkCommon/controls/ToolTipWidth.h"

#include <QStringList>

namespace tolk {

QString WrapToolTipText(const QString& text, const QFontMetrics& metrics, int maxWidth) {
    QStringList wrapped;
    for (const QString& line : text.split('\n')) {
        QString current;
        for (const QString& word : line.split(' ')) {
            const QString longer = current.isEmpty() ? word : current + ' ' + word;
            // A width equal to the limit still fits; the empty test stops an overlong first word
            // from leaving an empty line before it.
            if (!current.isEmpty() && metrics.horizontalAdvance(longer) > maxWidth) {
                wrapped.append(current);
                current = word;
            } else {
                current = longer;
            }
        }
        wrapped.append(current);
    }
    return wrapped.join('\n');
}

}  // namespace tolk
