// A status-detail text as the pump system's status document loads it (the
// status-detail file several pump instances share): every module of the
// configuration into its record, in the system view or the single-pump
// view. A text that loads into a document is copied back (CopyIntoXML) and
// written; that text, loaded and copied by a second document, is written
// the same (the indentation of the elements apart).
//
// Input: one byte whose bit 0 picks UTF-8 or UTF-16 little-endian units and
// bit 1 the single-pump view, then the text.
#include <optional>
#include <regex>
#include <string>

#include "TolkInstr/status/ZolanStatusDocument.h"
#include "fuzz/ZolanSystem.h"

namespace {

// The text without the white space between elements.
std::string Unindented(const std::string& text) {
    return std::regex_replace(text, std::regex(">\\s+<"), "><");
}

// The document of the input's view loaded with `text` and copied back;
// nothing when either step fails or no document was loaded (an empty
// text loads none).
std::optional<std::string> LoadedAndCopied(const CComBSTR& text, int pumpIndex) {
    CZolanStatusDocument document(tolk::fuzz::kSystemConfiguration);
    document.SetPumpIndex(tolk::fuzz::kSystemConfiguration, pumpIndex);
    if (!document.LoadFromXML(text.m_str) || !document.GetDomPtr() || !document.CopyIntoXML())
        return std::nullopt;
    return Unindented(tolk::fuzz::GeneratedText(document));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tolk::fuzz::Check;
    tolk::fuzz::UseZolanSystem();
    tolk::fuzz::FuzzInput input(data, size);
    const uint8_t choice = input.Byte();
    const int pumpIndex = choice & 2 ? 0 : -1;
    const CComBSTR text = tolk::fuzz::DocumentText(input.RestAsText(), choice & 1);

    const std::optional<std::string> written = LoadedAndCopied(text, pumpIndex);
    if (!written) return 0;
    const std::optional<std::string> again = LoadedAndCopied(CComBSTR(*written), pumpIndex);
    Check(again.has_value(), "a written status does not load and copy");
    Check(*again == *written, "a written status changes when loaded and copied again");
    return 0;
}
