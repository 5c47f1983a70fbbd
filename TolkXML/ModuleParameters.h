// The parameter modules of a method document: one class per module kind,
// each a HalvorXmlDocumentModule bound to the module element, with one typed
// variable per setting and, for modules that run a program, a gradient
// and/or an event table (MethodTables.h).
//
// The drivers of the Lusk, Tamber and Corrin libraries, the pump-system
// server and the method editor read and write these members directly. The
// order and the form of every member are therefore shared with those
// libraries: add nothing in between and change no form.
//
// Every member is bound to the element of its name below the module element
// (the arrays to "InitialSwitch1", ... and "InitialValve1", ...); limits,
// defaults and choices come from the method schema. AdaptToRegistry narrows
// the Tamber and Fennick gradient flow to the pump's head size and gives the
// Rivok valves the choices of the configured valves.
//
// Ownership: a module belongs to its method document, which must outlive it.
#pragma once

#include <string>
#include <vector>

#include "TolkCommon/xml/HalvorXmlBool.h"
#include "TolkCommon/xml/HalvorXmlDocumentModule.h"
#include "TolkCommon/xml/HalvorXmlEnum.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlInt.h"
#include "TolkCommon/xml/HalvorXmlString.h"
#include "TolkXML/MethodTables.h"

// An Ixtal pump, module "Vordel%d" (pump slot 1 to 4).
class IxtalParameters : public HalvorXmlDocumentModule {
public:
    IxtalParameters(HalvorXmlDocument* document, const char* moduleName);
    ~IxtalParameters() override = default;

    HalvorXmlInt FlowSourceA;
    HalvorXmlInt FlowSourceB;
    HalvorXmlString SolventNameA;
    HalvorXmlString SolventNameB;
    HalvorXmlInt LowPressureLimit;
    HalvorXmlInt HighPressureLimit;
    HalvorXmlFloat SealWashPeriod;
    HalvorXmlEnum InitialSwitch[4];
    HalvorXmlEnum VentValve;
    HalvorXmlEnum Analog1;
    HalvorXmlEnum Analog2;
    ZolanGradient Gradient;
    HalvorXmlBool RunEvents;
    ZolanEvents Events;
};

// A Tamber pump, module "Tamber-%d".
class TamberParameters : public HalvorXmlDocumentModule {
public:
    TamberParameters(HalvorXmlDocument* document, const char* moduleName);
    ~TamberParameters() override = default;

    // Limits the gradient flow to what the pump's head size delivers.
    void AdaptToRegistry(const char* configuration) override;

    HalvorXmlString SolventNameA;
    HalvorXmlString SolventNameB;
    HalvorXmlString SolventNameC;
    HalvorXmlString SolventNameD;
    HalvorXmlBool SpargeA;
    HalvorXmlBool SpargeB;
    HalvorXmlBool SpargeC;
    HalvorXmlBool SpargeD;
    HalvorXmlInt SpargeRate;
    HalvorXmlInt LowPressureLimit;
    HalvorXmlInt HighPressureLimit;
    HalvorXmlEnum InitialSwitch[4];
    HalvorXmlInt ColumnTemperature;
    HalvorXmlInt ColumnTemperatureLimit;
    HalvorXmlEnum Analog;
    TamberGradient Gradient;
    HalvorXmlBool RunEvents;
    ZolanEvents Events;
};

// A Fennick pump, module "Fennick-%d".
class FennickParameters : public HalvorXmlDocumentModule {
public:
    FennickParameters(HalvorXmlDocument* document, const char* moduleName);
    ~FennickParameters() override = default;

    // Limits the gradient flow to what the pump's head size delivers.
    void AdaptToRegistry(const char* configuration) override;

    HalvorXmlString SolventNameA;
    HalvorXmlString SolventNameB;
    HalvorXmlInt LowPressureLimit;
    HalvorXmlInt HighPressureLimit;
    HalvorXmlEnum InitialSwitch[4];
    ZolanGradient Gradient;
    HalvorXmlBool RunEvents;
    ZolanEvents Events;
};

// The Corrin column heater, module "Corrin".
class CorrinParameters : public HalvorXmlDocumentModule {
public:
    CorrinParameters(HalvorXmlDocument* document, const char* moduleName);
    // Bound where `other` is bound.
    CorrinParameters(const CorrinParameters& other) = default;
    // The base module's binding, then each member's value as `other` reads
    // it now, written into this module's elements.
    CorrinParameters& operator=(CorrinParameters& other);
    ~CorrinParameters() override = default;

    HalvorXmlBool Enable;
    HalvorXmlFloat Temperature;
    HalvorXmlFloat LowTemperatureLimit;
    HalvorXmlFloat HighTemperatureLimit;
};

// The Rivok column and valve organizer, module "Rivok".
class RivokParameters : public HalvorXmlDocumentModule {
public:
    // What GetValveConfig finds for a valve.
    enum ValveType : int32_t {
        NoValve = 0,            // none configured, or a type not recognised
        RegenerationValve = 1,  // two positions and "Automatic"
        // 2 to 8: a valve of that many positions.
    };

    RivokParameters(HalvorXmlDocument* document, const char* moduleName);
    ~RivokParameters() override = default;

    // Gives `variable` the choices of valve `valve` (0 to 2) of the Rivok
    // configuration `rivokConfiguration`: "Position 1" ... shown with the
    // registry's position names, then the texts that follow them
    // ("Automatic", "No Change"). Replaces choice list 0; may set the label.
    static void AdaptValveChoices(int valve, HalvorXmlEnum& variable,
                                  const char* rivokConfiguration);

    HalvorXmlEnum InitialSwitch[6];
    HalvorXmlEnum InitialValve[3];
    HalvorXmlString ColumnName;
    HalvorXmlBool RunEvents;
    ZolanEvents Events;

private:
    // Gives the three initial valves the choices of the configured valves.
    void AdaptToRegistry(const char* configuration) override;

    // Reads valve `valve` (0 to 2) of the Rivok configuration: its type, its
    // label (into `label` when the key has a default value) and its choice
    // texts (position names, then "Automatic" for a regeneration valve, then
    // "No Change").
    static ValveType GetValveConfig(int valve, const char* rivokConfiguration, std::string& label,
                                    std::vector<std::string>& choices);
};

// The Pexin module's three pumps, module "Pexin".
class PexinParameters : public HalvorXmlDocumentModule {
public:
    // The flow events of the three pumps: "Set Flow A" to "Set Flow C",
    // events 7 to 9, whose parameter is the pump's new flow.
    static constexpr int kFirstFlowEvent = 7;

    PexinParameters(HalvorXmlDocument* document, const char* moduleName);
    ~PexinParameters() override = default;

    // The schema admits the flow events by a pattern only, so the Event
    // column has no choices for them: gives it those choices (when it lacks
    // them), so that their values read and write. A later schema binding of
    // the document drops them again.
    void AddFlowEventChoices();

    HalvorXmlFloat FlowA;
    HalvorXmlFloat FlowB;
    HalvorXmlFloat FlowC;
    HalvorXmlString SolventNameA;
    HalvorXmlString SolventNameB;
    HalvorXmlString SolventNameC;
    HalvorXmlInt LowPressureLimitA;
    HalvorXmlInt LowPressureLimitB;
    HalvorXmlInt LowPressureLimitC;
    HalvorXmlInt HighPressureLimitA;
    HalvorXmlInt HighPressureLimitB;
    HalvorXmlInt HighPressureLimitC;
    HalvorXmlString FlowContributionA;
    HalvorXmlString FlowContributionB;
    HalvorXmlString FlowContributionC;
    HalvorXmlEnum InitialSwitch[4];
    HalvorXmlBool RunEvents;
    ZolanEvents Events;
};
