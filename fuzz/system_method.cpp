// The host's method as the pump system takes it at SetupMethod
// (CZolanSystemMethod::LoadFromXML): the method document adapted to the
// system's configuration, a module of every family, and each module's part
// in its family's transmitted method (the Ixtal pump of slot 1 combined
// with the Pexin module). A method that loads is copied back into the
// document, which must be written and load again.
//
// Input: one byte that picks UTF-8 (even) or UTF-16 little-endian units
// (odd), then the method's text.
#include <string>

#include "TolkInstr/method/ZolanSystemMethod.h"
#include "fuzz/ZolanSystem.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::fuzz::UseZolanSystem();
    tolk::fuzz::FuzzInput input(data, size);
    const bool utf16 = input.Choice(2) == 1;
    const CComBSTR text = tolk::fuzz::DocumentText(input.RestAsText(), utf16);

    CZolanSystemMethod method(tolk::fuzz::kSystemConfiguration);
    if (!method.LoadFromXML(text.m_str)) return 0;
    if (!method.CopyIntoXML()) return 0;
    tolk::fuzz::GeneratedText(method);
    return 0;
}
