// A document from outside (a file, a host's text) as the documents load it,
// in UTF-8 or UTF-16; a document that loads is written with Xml() and that
// text must load again to the same document: written once more, it gives
// the same text.
//
// Input: one byte that picks the encoding, then the text (UTF-16 as
// little-endian code units).
#include <string>

#include "Platform/xml/XmlDom.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tolk::fuzz::Check;
    tolk::fuzz::FuzzInput input(data, size);
    const bool utf16 = input.Choice(2) == 1;
    const std::string text = input.RestAsText();

    tolk::XmlDocument document = tolk::XmlDocument::Create();
    bool loaded = false;
    if (utf16) {
        loaded = document.LoadXml(tolk::fuzz::LittleEndianUnits(text));
    } else {
        loaded = document.LoadXml(text);
    }
    if (!loaded) return 0;

    const std::string written = document.Xml();
    tolk::XmlDocument reloaded = tolk::XmlDocument::Create();
    Check(reloaded.LoadXml(written), "a loaded document, written, does not load again");
    Check(reloaded.Xml() == written, "a written document reloads as another document");
    return 0;
}
