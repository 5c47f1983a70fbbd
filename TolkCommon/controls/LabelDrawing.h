// The rules a Label paints by, as plain functions: the text format flags
// from the static style, the vertical alignment and the text; the bands of
// a horizontal gradient with its fixed-point colour steps; and the
// language code with the character set a font name gets under it (kept as
// data: Qt's text is Unicode whatever the set).
//
// Colours are colour references: 0x00BBGGRR.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tolk {

using ColorRef = uint32_t;

constexpr ColorRef MakeColorRef(int red, int green, int blue) {
    return static_cast<ColorRef>(red & 0xFF) | static_cast<ColorRef>(green & 0xFF) << 8 |
           static_cast<ColorRef>(blue & 0xFF) << 16;
}
constexpr int RedOf(ColorRef colour) {
    return static_cast<int>(colour & 0xFF);
}
constexpr int GreenOf(ColorRef colour) {
    return static_cast<int>(colour >> 8 & 0xFF);
}
constexpr int BlueOf(ColorRef colour) {
    return static_cast<int>(colour >> 16 & 0xFF);
}

// Styles of a static control: the low five bits name the alignment.
enum StaticStyle : uint32_t {
    kStaticLeft = 0x0,
    kStaticCenter = 0x1,
    kStaticRight = 0x2,
    kStaticLeftNoWordWrap = 0xC,
    kStaticNotify = 0x100,
    kStaticCenterImage = 0x200,
};

// Text format flags.
enum TextFormat : uint32_t {
    kTextLeft = 0x0,
    kTextCenter = 0x1,
    kTextRight = 0x2,
    kTextVCenter = 0x4,
    kTextBottom = 0x8,
    kTextWordBreak = 0x10,
    kTextSingleLine = 0x20,
};

// Vertical alignment of a label's text: 0 top, 1 centre, 2 bottom.
enum VerticalAlign { kAlignTop = 0, kAlignVCenter = 1, kAlignBottom = 2 };

// The format flags of a label's text: centred and right-aligned text
// breaks words, left-aligned-without-wrap does not, any other style breaks
// words; a centred image centres the text alone, and on one line unless the
// text holds "\r\n"; every vertical alignment adds the single line.
uint32_t LabelTextFlags(uint32_t staticStyle, const std::string& text, VerticalAlign alignment);

// One band of a gradient: pixels `left` to `right` (exclusive) over the
// whole height, one colour.
struct GradientBand {
    int left;
    int right;
    ColorRef colour;
    bool operator==(const GradientBand&) const = default;
};

// The bands that fill [left, right) from `start` to `end` in `steps` steps
// (cut to the width): each channel starts at its value times 256 and grows
// per band by the difference times 256 divided by the steps (truncated);
// bands are width / steps wide, the last reaching the right edge. A width
// of 0 gives none.
std::vector<GradientBand> GradientBands(int left, int right, ColorRef start, ColorRef end,
                                        int steps);

// The language of an install suffix: "-C" 3, "-J" 2, "-K" 4, "-X" 5,
// anything else 1.
int LanguageOfSuffix(const std::string& suffix);
// The character set a face name gets under `language`: 1 gives Greek (161)
// with the flag and ANSI (0) without; 3 and 4 ANSI; 2 and 5 Shift-JIS
// (128); any other the default set (1).
int CharSetOfLanguage(int language, bool flag);

}  // namespace tolk
