// The method of an outside pump editor (its ValidateAndReturn text) as the
// generic pump page stores it into the method with the run time and a
// field value, and hands it back to the editor. A text that is stored
// leaves one element for its slot, whose method is handed back and loads.
//
// Input: the editor's text.
#include <string>

#include "TolkXML/GenericPumpMethod.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tolk::fuzz::Check;
    tolk::fuzz::FuzzInput input(data, size);
    const std::string text = input.RestAsText();

    tolk::XmlDocument method = tolk::XmlDocument::Create();
    Check(method.LoadXml("<ZolanMethod><GenericPump-1><PumpMethod/></GenericPump-1></ZolanMethod>"),
          "the method does not load");
    if (!StoreEditorXml(method, 0, text, 1.5f, {{"Volume", "7"}})) return 0;
    Check(method.SelectNodes("/ZolanMethod/GenericPump-1").size() == 1,
          "a stored method leaves more than one element for its slot");
    const tolk::XmlNode stored =
        FirstChildElement(ChildElement(method.DocumentElement(), "GenericPump-1"));
    Check(static_cast<bool>(stored), "a stored method is missing");
    std::string name = stored.Name();
    name = name.substr(name.find(':') + 1);
    const auto handed = StoredEditorXml(method, 0, name);
    Check(handed.has_value(), "a stored method is not handed back");
    tolk::XmlDocument again = tolk::XmlDocument::Create();
    Check(again.LoadXml(*handed), "a method handed back does not load");
    return 0;
}
