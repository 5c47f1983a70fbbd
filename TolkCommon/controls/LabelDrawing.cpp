/*
 * Holds the label's arithmetic as functions without state: style bits become text format flags,
 * two colours become a row of solid bands, and an install suffix becomes a language number that in
 * turn selects a character set. Label's painting and font setters use the results.
 */
#include "TolkCommon/controls/LabelDrawing.h"

#include <algorithm>

namespace tolk {

namespace {

constexpr uint32_t kAlignmentBits = 0x1F;

}  // namespace

uint32_t LabelTextFlags(uint32_t staticStyle, const std::string& text, VerticalAlign alignment) {
    uint32_t flags = kTextWordBreak;
    switch (staticStyle & kAlignmentBits) {
        case kStaticCenter:
            flags = kTextCenter | kTextWordBreak;
            break;
        case kStaticRight:
            flags = kTextRight | kTextWordBreak;
            break;
        case kStaticLeftNoWordWrap:
            flags = kTextLeft;
            break;
        default:
            break;
    }
    // Replaces the flags chosen above, so a right-aligned or wrapping style has no effect together
    // with this bit.
    if (staticStyle & kStaticCenterImage) {
        flags = kTextCenter;
        if (text.find("\r\n") == std::string::npos) flags |= kTextVCenter | kTextSingleLine;
    }
    switch (alignment) {
        case kAlignTop:
            flags |= kTextSingleLine;
            break;
        case kAlignVCenter:
            flags |= kTextVCenter | kTextSingleLine;
            break;
        case kAlignBottom:
            flags |= kTextBottom | kTextSingleLine;
            break;
    }
    return flags;
}

std::vector<GradientBand> GradientBands(int left, int right, ColorRef start, ColorRef end,
                                        int steps) {
    const int width = right - left;
    // At most one band per pixel: width 40 with 100 steps gives 40 bands. A zero or negative width
    // gives none, and the inner max keeps the clamp's upper bound from falling below 0.
    steps = std::clamp(steps, 0, std::max(width, 0));
    const int divisor = steps > 1 ? steps : 1;
    // Channels run in 1/256 units so that small steps survive integer division. From 0 to 255 in
    // 100 steps, each step is 652 and the last band has 99 * 652 >> 8 = 252, just short of the end
    // colour.
    int red = RedOf(start) * 256;
    int green = GreenOf(start) * 256;
    int blue = BlueOf(start) * 256;
    const int redStep = (RedOf(end) - RedOf(start)) * 256 / divisor;
    const int greenStep = (GreenOf(end) - GreenOf(start)) * 256 / divisor;
    const int blueStep = (BlueOf(end) - BlueOf(start)) * 256 / divisor;
    const int bandWidth = width / divisor;
    std::vector<GradientBand> bands;
    for (int i = 0; i < steps; ++i) {
        const int bandLeft = left + i * bandWidth;
        // The last band takes the division's remainder: from left 0, width 105 in 100 steps gives
        // bands of 1 pixel, the last running from 99 to 105.
        const int bandRight = i == steps - 1 ? right : bandLeft + bandWidth;
        bands.push_back({bandLeft, bandRight, MakeColorRef(red >> 8, green >> 8, blue >> 8)});
        red += redStep;
        green += greenStep;
        blue += blueStep;
    }
    return bands;
}

int LanguageOfSuffix(const std::string& suffix) {
    if (suffix == "-C") return 3;
    if (suffix == "-J") return 2;
    if (suffix == "-K") return 4;
    if (suffix == "-X") return 5;
    // Any other suffix, an empty one included, is language 1; the comparison is exact and
    // case-sensitive.
    return 1;
}

int CharSetOfLanguage(int language, bool flag) {
    constexpr int kAnsi = 0;
    constexpr int kDefault = 1;
    constexpr int kShiftJis = 128;
    constexpr int kGreek = 161;
    switch (language) {
        case 1:
            return flag ? kGreek : kAnsi;
        case 3:
        case 4:
            return kAnsi;
        case 2:
        case 5:
            return kShiftJis;
        default:
            return kDefault;
    }
}

}  // namespace tolk
