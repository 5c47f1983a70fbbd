/*
 * Builds the status document that stands in before real values exist, as XML text made from fixed
 * tables. DefaultStatusDetailText writes the common elements and then one block for each module
 * that the configuration or the registry names, with pumps first. WriteDefaultStatusDetailFile
 * stores that text in the XML folder, while FixedDefaultStatusDetail returns a constant text that
 * depends on no configuration. The tables are filled during static initialization, so the text
 * must not be built from another file's static initializer.
 */
#include "TolkInstrument/DefaultStatusDetail.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Platform/paths/Paths.h"
#include "Platform/text/Format.h"
#include "TolkCommon/instrument/InstrumentDocument.h"
#include "TolkCommon/services/Folders.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkInstrument/ServerStatics.h"
#include "TolkXML/RegistryConfiguration.h"

namespace {

using Children = std::vector<std::pair<const char*, const char*>>;

// A module block: its children in the schema's order, each on a line
// indented by two tabs.
struct Block {
    // A format for the tag name: "Vordel%d" with number 2 gives Vordel2, while a name without %d
    // ignores the number.
    const char* element;
    Children children;
};

// Values are texts and reach the document exactly as written, so "0.0" and "0.00" are different
// output. The order here is the order in the document.
const Children kTopLevel = {
    {"State", "Error"},      {"Flow", "0.0"},         {"FlowUnits", "mL/min"},
    {"CompositionA", "0.0"}, {"CompositionB", "0.0"}, {"CompositionC", "0.0"},
    {"CompositionD", "0.0"}, {"RunTime", "0.00"},     {"Pressure", "0"},
    {"FlowSourceA", "1"},    {"FlowSourceB", "1"},    {"VentState", "System"},
};

const Block kIxtalPump = {"Vordel%d",
                          {{"State", "Error"},
                           {"Flow", "0.00"},
                           {"CompositionA", "0.0"},
                           {"CompositionB", "0.0"},
                           {"RunTime", "0.00"},
                           {"Pressure", "0"},
                           {"FlowSourceA", "1"},
                           {"FlowSourceB", "1"},
                           {"VentState", "System"},
                           {"Name", "Chromatographic Pump"}}};

const Block kFennickPump = {"Fennick-%d",
                            {{"State", "Idle"},
                             {"Error", "false"},
                             {"Switch1", "Off"},
                             {"Switch2", "Off"},
                             {"Switch3", "Off"},
                             {"Switch4", "Off"},
                             {"Flow", "0.00"},
                             {"Pressure", "0"},
                             {"CompositionA", "0.0"},
                             {"CompositionB", "0.0"},
                             {"Name", "Chromatographic Pump"}}};

// Unlike the other two pump blocks this one has Alarm and no State, and its compositions begin at
// 100 for A instead of all at zero.
const Block kTamberPump = {"Tamber-%d",
                           {{"Alarm", "Idle"},
                            {"Flow", "0"},
                            {"CompositionA", "100"},
                            {"CompositionB", "0"},
                            {"CompositionC", "0"},
                            {"CompositionD", "0"},
                            {"RunTime", "0"},
                            {"Pressure", "0"},
                            {"Temperature", "20"},
                            {"SpargeRate", "0"},
                            {"SpargeA", "false"},
                            {"SpargeB", "false"},
                            {"SpargeC", "false"},
                            {"SpargeD", "false"},
                            {"Switch1", "Off"},
                            {"Switch2", "Off"},
                            {"Switch3", "Off"},
                            {"Switch4", "Off"},
                            {"Name", "Tamber"}}};

// The Rivok block's "Name" line is indented by seven blanks (see Append).
const Block kRivok = {"Rivok",
                      {{"State", "Initializing"},
                       {"RunTime", "0.00"},
                       {"Error", "false"},
                       {"Switch1", "Off"},
                       {"Switch2", "Off"},
                       {"Switch3", "Off"},
                       {"Switch4", "Off"},
                       {"Switch5", "Off"},
                       {"Switch6", "Off"},
                       {"Valve1", "Unknown"},
                       {"Valve2", "Unknown"},
                       {"Valve3", "Unknown"},
                       {"Name", "Rivok"}}};

const Block kPexin = {"Pexin",
                      {{"State", "Error"},
                       {"Error", "false"},
                       {"FlowA", "0.00"},
                       {"FlowB", "0.00"},
                       {"FlowC", "0.00"},
                       {"PressureA", "0"},
                       {"PressureB", "0"},
                       {"PressureC", "0"},
                       {"Switch0", "Off"},
                       {"Switch1", "Off"},
                       {"Switch2", "Off"},
                       {"Switch3", "Off"},
                       {"NameA", "PumpA"},
                       {"NameB", "PumpB"},
                       {"NameC", "PumpC"}}};

const Block kBrannock = {"Brannock", {{"LeftValve", "Off"}, {"RightValve", "Off"}}};

const Block kCorrin = {"Corrin",
                       {{"Alarm", "In Range"},
                        {"Temperature", "0.0"},
                        {"SetPoint", "0.0"},
                        {"LowLimit", "0.0"},
                        {"HighLimit", "0.0"}}};

// Nothing is escaped, so names and values in the tables must already be valid XML text.
void AppendElement(std::string& text, const char* indent, const char* name, const char* value) {
    text += tolk::Format("%s<%s>%s</%s>\n", indent, name, value, name);
}

void Append(std::string& text, const Block& block, int number = 0) {
    const std::string element = tolk::Format(block.element, number);
    text += "\t<" + element + ">\n";
    for (const auto& [name, value] : block.children) {
        // Compares addresses, so it holds only for the kRivok table itself and not for a copy. The
        // string_view makes the name compare by its characters; two const char pointers would
        // compare by address.
        const bool rivokName = &block == &kRivok && std::string_view(name) == "Name";
        AppendElement(text, rivokName ? "       " : "\t\t", name, value);
    }
    text += "\t</" + element + ">\n";
}

// The configuration that slot `slot` of `configuration` names; empty when none.
std::string SlotConfiguration(const std::string& configuration, const char* slot) {
    CComBSTR name;
    // Attach takes ownership of the returned string, which is freed when name goes out of scope.
    name.Attach(GetSecondaryConfigurationName(configuration, "Zolan", slot));
    return tolk::BstrToUtf8(name);
}

void AppendPump(std::string& text, const std::string& pumpConfiguration, int number) {
    // An empty slot adds no block, and the numbers do not close up: with slot 2 empty the document
    // goes from number 1 to number 3.
    if (pumpConfiguration.empty()) return;
    // Only the beginning of the name counts, and any other name that is not empty gets the Vordel
    // block. A new kind of pump therefore needs its test ahead of the last branch.
    if (pumpConfiguration.starts_with("Tamber"))
        Append(text, kTamberPump, number);
    else if (pumpConfiguration.starts_with("Fennick"))
        Append(text, kFennickPump, number);
    else
        Append(text, kIxtalPump, number);
}

bool AutosamplerIsBrannock() {
    const std::string autosampler =
        GetRegistryString("Software\\Dunmere\\Vozodo\\Hollin\\Instruments", "AUTOSAMPLER", "");
    // Two autosampler values share one block. The match is exact, and a missing registry value
    // reads as empty and matches neither.
    return autosampler == "HalvorBrannock" || autosampler == "HalvorSelvan";
}

}  // namespace

std::string DefaultStatusDetailText() {
    std::string text =
        "<ZolanStatusDetail version=\"1\" "
        "xmlns:xsi=\"http://www.w3.org/2000/10/XMLSchema-instance\" "
        "xsi:noNamespaceSchemaLocation=\"Zolan-StatusDetail-r101.xsd\">\n";
    // These elements are written whatever is configured, so the document has them even with no
    // modules.
    for (const auto& [name, value] : kTopLevel) AppendElement(text, "\t", name, value);

    const int multiPumps = ReadMultiPumps();
    // With at most one pump system, the three pump slots of Vordel_1 are numbered by slot. With
    // several, only the first slot of each system's configuration is read and the number is the
    // system's: for 2 systems that is slot Vordel1 of Vordel_1 and then of Vordel_2.
    if (multiPumps <= 1) {
        for (int slot = 1; slot <= 3; ++slot)
            AppendPump(text, SlotConfiguration("Vordel_1", tolk::Format("Vordel%d", slot).c_str()),
                       slot);
    } else {
        // The limit keeps a larger count from the settings from asking for systems beyond
        // kInstanceSlots.
        for (int system = 1; system <= std::min(multiPumps, kInstanceSlots); ++system)
            AppendPump(text, SlotConfiguration(tolk::Format("Vordel_%d", system), "Vordel1"),
                       system);
    }
    // The single modules are looked up in Vordel_1 alone, even when there are several pump
    // systems.
    if (!SlotConfiguration("Vordel_1", "Rivok").empty()) Append(text, kRivok);
    if (!SlotConfiguration("Vordel_1", "Pexin").empty()) Append(text, kPexin);
    if (AutosamplerIsBrannock()) Append(text, kBrannock);
    // The Corrin block depends on the slot named Keldon; the two names differ, so a search for one
    // does not find the other.
    if (!SlotConfiguration("Vordel_1", "Keldon").empty()) Append(text, kCorrin);
    text += "</ZolanStatusDetail>\n";
    return text;
}

bool WriteDefaultStatusDetailFile() {
    // Without an HTMLDirectory setting nothing is written and the result is false, the same as
    // when the XML folder cannot be found or the write fails.
    if (GetRegistryString(kInstrumentsRegistryKey, "HTMLDirectory", "").empty()) return false;
    std::string folder;
    if (!GetXMLPath(folder)) return false;
    const CComBSTR text(DefaultStatusDetailText());
    return InstrumentDocument::WriteXMLFile(folder.c_str(),
                                            tolk::JoinPath(folder, kStatusFileName).c_str(), text);
}

// Differs from the built text in more than its values: lines end in CR LF, nothing is indented,
// and the root element has no version or schema attributes. State is Idle and Flow 1.00, where the
// built text has Error and 0.0.
std::string FixedDefaultStatusDetail() {
    return "<ZolanStatusDetail>\r\n"
           "<State>Idle</State>\r\n"
           "<Flow>1.00</Flow>\r\n"
           "<CompositionA>0.0</CompositionA>\r\n"
           "<CompositionB>0.0</CompositionB>\r\n"
           "<CompositionC>0.0</CompositionC>\r\n"
           "<CompositionD>0.0</CompositionD>\r\n"
           "<RunTime>0.0</RunTime>\r\n"
           "<Pressure>0</Pressure>\r\n"
           "<FlowSourceA>1</FlowSourceA>\r\n"
           "<FlowSourceB>1</FlowSourceB>\r\n"
           "<VentState>System</VentState>\r\n"
           "</ZolanStatusDetail>\r\n";
}
