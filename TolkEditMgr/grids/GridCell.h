// One cell of an editor grid and a range of cells. A cell holds its value as
// text (numbers are written with '.', what the user typed stays as typed),
// its format (number with decimals or text; edit, drop-down or read-only),
// whether it takes input, its text colour and its background, which is a
// role of the palette so that it follows the colour scheme.
#pragma once

#include <cstdint>
#include <string>

enum class CellKind { Edit, DropDown, ReadOnly };

// The system's window colour (a cell that takes input) or its 3-D face
// colour (a cell of a disabled table).
enum class CellBackground { Window, Face };

struct CellFormat {
    // A numeric cell shows its value with `decimals` digits after the user's
    // separator; a text cell shows its value as stored.
    bool numeric = false;
    int decimals = 0;
    CellKind kind = CellKind::Edit;
    // The choices of a drop-down cell, one per line.
    std::string choices;
};

// Text colours as 0xRRGGBB.
constexpr std::uint32_t kBlackText = 0x000000;
constexpr std::uint32_t kGreyText = 0x646464;

struct GridCell {
    std::string value;
    CellFormat format;
    bool enabled = true;
    std::uint32_t textColour = kBlackText;
    CellBackground background = CellBackground::Window;
};

// Rows top to bottom and columns left to right, both inclusive; the empty
// range is all zero.
struct CellRange {
    unsigned top = 0;
    unsigned left = 0;
    unsigned bottom = 0;
    unsigned right = 0;

    bool operator==(const CellRange&) const = default;
};
