// What a user types into a cell of the method editor's grids, as the grids
// read it: the number at the start of the text and whether the whole text is
// one. A whole number is also a leading number of the same value; no text
// reads as NaN; and a finite value written back reads again exactly.
//
// Input: the text.
#include <cmath>
#include <string>

#include "TolkEditMgr/grids/GridNumbers.h"
#include "fuzz/FuzzInput.h"

using tolk::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::FuzzInput input(data, size);
    const std::string text = input.RestAsText();
    bool found = false;
    const double leading = ReadLeadingDecimal(text, &found);
    Check(!std::isnan(leading), "a text read as NaN");
    Check(found || leading == 0, "a text without a number read as non-zero");
    double whole = 0;
    if (ReadWholeDecimal(text, whole)) {
        Check(found && whole == leading, "a whole number differs from the leading one");
    }
    if (std::isfinite(leading)) {
        double again = 0;
        Check(ReadWholeDecimal(DecimalText(leading), again) && again == leading,
              "a value written back reads differently");
    }
    return 0;
}
