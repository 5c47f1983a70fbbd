// The method text whose run time the host stand-in reads to judge a run's
// end (MethodRunTime): any text gives a finite number of minutes, 0 or more;
// the text's RunTime put under a root element of its own reads back as
// the suite reads a document number.
//
// Input: the text of RunTime's element, then a NUL, then the whole text.
#include <cfloat>
#include <cmath>
#include <string>

#include "Host/MethodRunTime.h"
#include "TolkCommon/xml/XmlNumbers.h"
#include "fuzz/FuzzInput.h"

using tolk::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string whole = split == std::string::npos ? input : input.substr(split + 1);
    const float minutes = tolk::host::MethodRunTime(whole);
    Check(std::isfinite(minutes) && minutes >= 0, "a run time that is no number of minutes");

    // A plain printable text in the element: read as the suite reads a
    // document number, a time of 0 or less (or none) being none.
    const std::string element = input.substr(0, split);
    for (const char c : element) {
        if (c < 0x20 || c > 0x7e || c == '<' || c == '&') return 0;
    }
    const float read =
        tolk::host::MethodRunTime("<ZolanMethod><RunTime>" + element + "</RunTime></ZolanMethod>");
    const float number = ParseDecimalText(element, '.');
    const float expected = std::isfinite(number) && number > FLT_MIN ? number : 0;
    Check(read == expected, "the element's number is not read as the suite reads it");
    return 0;
}
