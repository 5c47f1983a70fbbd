/*
 * Checks the conversion of dialog template units into pixels, first with fixed base units and then
 * with base units measured from a font.
 */
#include "TolkCommon/controls/DialogUnits.h"

#include <QFont>
#include <QFontMetrics>
#include <QWidget>

#include "Platform/testsupport/TolkTest.h"

namespace {

using DialogUnitsTest = tolk::testing::TolkTest;

// Base units 6 x 13 (a common 8-point font): 4 horizontal units are one
// average character, 8 vertical ones its height.
TEST_F(DialogUnitsTest, TemplateRectanglesInPixels) {
    tolk::DialogUnits units(6, 13);
    // Halves round up: 255 * 6 / 4 = 382.5 gives 383, and 12 * 13 / 8 = 19.5 gives 20.
    EXPECT_EQ(units.ToPixels(255, 15, 30, 12), QRect(383, 24, 45, 20));
    EXPECT_EQ(units.ToPixels(0, 0, 324, 190), QRect(0, 0, 486, 309));
    QWidget parent;
    QWidget child(&parent);
    units.Place(&child, 4, 8, 4, 8);
    EXPECT_EQ(child.geometry(), QRect(6, 13, 6, 13));
}

TEST_F(DialogUnitsTest, BaseUnitsFollowTheFont) {
    QFont font("DejaVu Sans");
    font.setPointSize(9);
    tolk::DialogUnits units(font);
    QFontMetrics metrics(font);
    EXPECT_EQ(units.BaseHeight(), metrics.height());
    // The width is an average over the 52 letters, so half a pixel of rounding is allowed.
    EXPECT_NEAR(
        units.BaseWidth(),
        metrics.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 52.0,
        0.5);
}

}  // namespace
