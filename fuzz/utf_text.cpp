// Text between UTF-8 and UTF-16 as the suite converts what it receives
// (documents, BSTRs from the host, instrument texts), and the bounded copy of
// a text into a fixed field. Conversions never fail: a text converted to the
// other form and back is stable after the first round, and a cut never
// splits a character.
//
// Input: two bytes of field size, then the text (read as UTF-8, and as
// little-endian UTF-16 units).
#include <string>
#include <vector>

#include "Platform/com/Bstr.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/services/PackedXml.h"
#include "fuzz/FuzzInput.h"

namespace {

using tolk::fuzz::Check;

void CheckConversions(const std::string& text) {
    const std::u16string wide = tolk::Utf8ToUtf16(text);
    const std::string narrow = tolk::Utf16ToUtf8(wide);
    Check(tolk::Utf8ToUtf16(narrow) == wide, "UTF-8 changed over a second round");

    const std::u16string units = tolk::fuzz::LittleEndianUnits(text);
    const std::string fromUnits = tolk::Utf16ToUtf8(units);
    Check(tolk::Utf16ToUtf8(tolk::Utf8ToUtf16(fromUnits)) == fromUnits,
          "UTF-16 changed over a second round");
}

void CheckCut(const std::string& text, size_t size) {
    const std::string_view cut = tolk::TruncateUtf8(text, size);
    Check(cut.size() <= size && text.compare(0, cut.size(), cut) == 0, "a cut is no start");
    Check(tolk::TruncateUtf8(cut, cut.size()) == cut, "a cut ends inside a character");

    std::vector<char> field(size + 1, '#');  // one guard byte after the field
    const size_t copied = tolk::CopyText(field.data(), size, text.c_str());
    Check(field[size] == '#', "a copy wrote past its field");
    if (size > 0) Check(copied < size && field[copied] == '\0', "a copy without its NUL");
}

// The packed form in which the host hands XML text over.
void CheckPacking(const std::string& text, const std::u16string& units) {
    BSTR packed = PackXmlText(text);
    const std::string unpacked = UnpackXmlText(packed);
    SysFreeString(packed);
    Check(unpacked == text.substr(0, text.find('\0')), "a packed text changed");

    BSTR received = SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
    UnpackXmlText(received);
    SysFreeString(received);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::FuzzInput input(data, size);
    const size_t fieldSize = input.Word() % 512;
    const std::string text = input.RestAsText();
    CheckConversions(text);
    CheckCut(text, fieldSize);
    CheckPacking(text, tolk::fuzz::LittleEndianUnits(text));
    return 0;
}
