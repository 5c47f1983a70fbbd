// For the targets of the pump system's documents: a private home (see
// PrivateHome.h) whose registry holds the system "Vordel_1" with a module
// of every family, as an installation imports it (the module names are
// those of TolkXML/tests/data/AllModulesMethod.xml), and the suite's data
// files in its root folder. Made at the first call.
#pragma once

#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/registry/RegistryImport.h"
#include "Platform/text/Utf.h"
#include "TolkCommon/instrument/InstrumentDocument.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkXML/InstalledData.h"
#include "fuzz/PrivateHome.h"

namespace tolk::fuzz {

inline constexpr const char* kSystemConfiguration = "Vordel_1";

inline void UseZolanSystem() {
    static const bool ready = [] {
        UsePrivateHome();
        SetInstrumentModelID("Zolan");
        const std::string configurations =
            "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments\\Zolan\\Configurations\\";
        std::string text = "Windows Registry Editor Version 5.00\n\n";
        for (const char* slot :
             {"Vordel1=Drevin_1", "Vordel2=Tamber_2", "Vordel3=Fennick_3", "Vordel4=Drevin_4",
              "Rivok=Rivok_1", "Pexin=Pexin_1", "Keldon=Corrin_1"}) {
            const std::string pair = slot;
            const size_t equals = pair.find('=');
            text += configurations + "Vordel_1\\" + pair.substr(0, equals) + "]\n@=\"" +
                    pair.substr(equals + 1) + "\"\n\n";
        }
        for (const char* pump : {"A", "B", "C"})
            text += configurations + "Pexin_1\\" + pump + "]\n\"Enable\"=dword:00000001\n\n";
        text += configurations + "Rivok_1\\V1]\n\"Type\"=\"6-Position Valve\"\n\n";
        text +=
            "[HKEY_LOCAL_MACHINE\\Software\\Dunmere\\Vozodo\\Hollin\\Instruments]\n"
            "\"AUTOSAMPLER\"=\"HalvorBrannock\"\n";
        std::string why;
        return ImportRegistryText(text, &why) == RegistryStatus::Ok && ProvideInstalledData();
    }();
    Check(ready, "the system's configuration and data files are in place");
}

// The bytes as a document's text: UTF-16 little-endian units or UTF-8.
inline CComBSTR DocumentText(std::string_view bytes, bool utf16) {
    return CComBSTR(utf16 ? LittleEndianUnits(bytes) : Utf8ToUtf16(bytes));
}

// A document's text as GenerateXML writes it from its DOM; it must load.
inline std::string GeneratedText(InstrumentDocument& document) {
    CComBSTR xml;
    Check(document.GenerateXML(&xml, document.GetDomPtr()), "a loaded document is written");
    const std::string text = xml.ToUtf8();
    XmlDocument again = XmlDocument::Create();
    Check(again.LoadXml(text), "a written document loads again");
    return text;
}

}  // namespace tolk::fuzz
