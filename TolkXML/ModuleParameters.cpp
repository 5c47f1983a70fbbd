// Construction of the parameter modules: every member bound below the module
// element in the order of its declaration, then the switch and valve arrays.
#include "TolkXML/ModuleParameters.h"

#include <string>

#include "Platform/text/Utf.h"
#include "TolkXML/NumberedElements.h"

namespace {

// Every module with a program uses these same row and table names. Only the module name passed
// beside them keeps, for example, the event tables of two pumps apart, so a change here moves the
// tables of all modules at once.
constexpr const char* kGradientRow = "GradientRow";
constexpr const char* kGradientTable = "GradientTable";
constexpr const char* kEventRow = "EventRow";
constexpr const char* kEventTable = "EventTable";

}  // namespace

// C++ constructs members in the order of the class declaration, whatever the order of this list.
// InitialSwitch is missing from the list because an array cannot take the names of its elements
// there: its entries are default-constructed and stay unbound until the body runs.
IxtalParameters::IxtalParameters(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      FlowSourceA(document, moduleName, "FlowSourceA", nullptr),
      FlowSourceB(document, moduleName, "FlowSourceB", nullptr),
      SolventNameA(document, moduleName, "SolventNameA", nullptr),
      SolventNameB(document, moduleName, "SolventNameB", nullptr),
      LowPressureLimit(document, moduleName, "LowPressureLimit", nullptr),
      HighPressureLimit(document, moduleName, "HighPressureLimit", nullptr),
      SealWashPeriod(document, moduleName, "SealWashPeriod", nullptr),
      VentValve(document, moduleName, "VentValve", nullptr),
      Analog1(document, moduleName, "Analog1", nullptr),
      Analog2(document, moduleName, "Analog2", nullptr),
      Gradient(document, moduleName, kGradientRow, kGradientTable),
      RunEvents(document, moduleName, "RunEvents", nullptr),
      Events(document, moduleName, kEventRow, kEventTable) {
    // The array's size sets the count: four entries, bound to "InitialSwitch1" to
    // "InitialSwitch4". Entry i therefore belongs to the element numbered i + 1.
    BindNumbered(InitialSwitch, document, moduleName, "InitialSwitch");
}

// Gradient takes the same row and table names as in the other pumps, but its type is
// TamberGradient, so the rows also carry CompositionC and CompositionD.
TamberParameters::TamberParameters(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      SolventNameA(document, moduleName, "SolventNameA", nullptr),
      SolventNameB(document, moduleName, "SolventNameB", nullptr),
      SolventNameC(document, moduleName, "SolventNameC", nullptr),
      SolventNameD(document, moduleName, "SolventNameD", nullptr),
      SpargeA(document, moduleName, "SpargeA", nullptr),
      SpargeB(document, moduleName, "SpargeB", nullptr),
      SpargeC(document, moduleName, "SpargeC", nullptr),
      SpargeD(document, moduleName, "SpargeD", nullptr),
      SpargeRate(document, moduleName, "SpargeRate", nullptr),
      LowPressureLimit(document, moduleName, "LowPressureLimit", nullptr),
      HighPressureLimit(document, moduleName, "HighPressureLimit", nullptr),
      ColumnTemperature(document, moduleName, "ColumnTemperature", nullptr),
      ColumnTemperatureLimit(document, moduleName, "ColumnTemperatureLimit", nullptr),
      Analog(document, moduleName, "Analog", nullptr),
      Gradient(document, moduleName, kGradientRow, kGradientTable),
      RunEvents(document, moduleName, "RunEvents", nullptr),
      Events(document, moduleName, kEventRow, kEventTable) {
    BindNumbered(InitialSwitch, document, moduleName, "InitialSwitch");
}

// Shares the ZolanGradient table type with the Ixtal pump, so a change to that table's columns
// reaches both modules.
FennickParameters::FennickParameters(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      SolventNameA(document, moduleName, "SolventNameA", nullptr),
      SolventNameB(document, moduleName, "SolventNameB", nullptr),
      LowPressureLimit(document, moduleName, "LowPressureLimit", nullptr),
      HighPressureLimit(document, moduleName, "HighPressureLimit", nullptr),
      Gradient(document, moduleName, kGradientRow, kGradientTable),
      RunEvents(document, moduleName, "RunEvents", nullptr),
      Events(document, moduleName, kEventRow, kEventTable) {
    BindNumbered(InitialSwitch, document, moduleName, "InitialSwitch");
}

// Without arrays or tables, the whole module is bound by the initializer list and the body has
// nothing left to do.
CorrinParameters::CorrinParameters(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      Enable(document, moduleName, "Enable", nullptr),
      Temperature(document, moduleName, "Temperature", nullptr),
      LowTemperatureLimit(document, moduleName, "LowTemperatureLimit", nullptr),
      HighTemperatureLimit(document, moduleName, "HighTemperatureLimit", nullptr) {}

// Copies values between two bound modules, unlike the copy constructor, which yields a module
// bound where the other one is. The members are listed by hand, so a setting added to the class is
// left out of the assignment until it gets a line here.
CorrinParameters& CorrinParameters::operator=(CorrinParameters& other) {
    // The base goes first because it settles the module's binding before the members write their
    // values.
    HalvorXmlDocumentModule::operator=(other);
    Enable = other.Enable;
    Temperature = other.Temperature;
    LowTemperatureLimit = other.LowTemperatureLimit;
    HighTemperatureLimit = other.HighTemperatureLimit;
    return *this;
}

RivokParameters::RivokParameters(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      ColumnName(document, moduleName, "ColumnName", nullptr),
      RunEvents(document, moduleName, "RunEvents", nullptr),
      Events(document, moduleName, kEventRow, kEventTable) {
    // Six entries here, against four in the pump modules: "InitialSwitch1" to "InitialSwitch6".
    BindNumbered(InitialSwitch, document, moduleName, "InitialSwitch");
    // Elements count from 1 but valve indexes from 0, so valve 0 of AdaptValveChoices is the entry
    // bound to "InitialValve1".
    BindNumbered(InitialValve, document, moduleName, "InitialValve");
}

// The per-pump settings are separate members with their letter spelled out, not arrays, so each is
// bound by its full name. The module has no gradient table; flow changes during a run come from
// the event table.
PexinParameters::PexinParameters(HalvorXmlDocument* document, const char* moduleName)
    : HalvorXmlDocumentModule(document, moduleName),
      FlowA(document, moduleName, "FlowA", nullptr),
      FlowB(document, moduleName, "FlowB", nullptr),
      FlowC(document, moduleName, "FlowC", nullptr),
      SolventNameA(document, moduleName, "SolventNameA", nullptr),
      SolventNameB(document, moduleName, "SolventNameB", nullptr),
      SolventNameC(document, moduleName, "SolventNameC", nullptr),
      LowPressureLimitA(document, moduleName, "LowPressureLimitA", nullptr),
      LowPressureLimitB(document, moduleName, "LowPressureLimitB", nullptr),
      LowPressureLimitC(document, moduleName, "LowPressureLimitC", nullptr),
      HighPressureLimitA(document, moduleName, "HighPressureLimitA", nullptr),
      HighPressureLimitB(document, moduleName, "HighPressureLimitB", nullptr),
      HighPressureLimitC(document, moduleName, "HighPressureLimitC", nullptr),
      FlowContributionA(document, moduleName, "FlowContributionA", nullptr),
      FlowContributionB(document, moduleName, "FlowContributionB", nullptr),
      FlowContributionC(document, moduleName, "FlowContributionC", nullptr),
      RunEvents(document, moduleName, "RunEvents", nullptr),
      Events(document, moduleName, kEventRow, kEventTable) {
    BindNumbered(InitialSwitch, document, moduleName, "InitialSwitch");
}

// May be called repeatedly, since each event is looked up before it is added. It has to be called
// again after the document is bound to a schema anew, because that drops the added choices.
void PexinParameters::AddFlowEventChoices() {
    for (int pump = 0; pump < 3; ++pump) {
        // Pump 0 gives event 7, pump 1 event 8 and pump 2 event 9.
        const int event = kFirstFlowEvent + pump;
        // Anything but NoMatch means the column already has a choice for this event number;
        // skipping it keeps the list free of duplicates and leaves the existing text as it is.
        if (Events.Event.Lookup(event, -1) != HalvorXmlEnum::NoMatch) continue;
        // 'A' + pump is an int, and the cast turns it back into a letter: for pump 2 the sum is
        // 67, which gives "Set Flow C". The text is then converted because the choice is added as
        // UTF-16.
        std::u16string text = tolk::Utf8ToUtf16(std::string("Set Flow ") + char('A' + pump));
        Events.Event.AddChoice(text.c_str(), event);
    }
}
