// The module status classes of the status-detail document: one class per
// module kind, each a HalvorXmlDocumentModule bound to the module element,
// with one typed variable per reported value. The pump-system server writes
// them after every status poll and reads them back when it merges the status
// file of other pump instances; the member order and forms are shared with it.
//
// Every member is bound to the element of its name below the module element;
// the arrays to numbered elements: the Rivok switches and valves and the
// Fennick switches from 1 ("Switch1", "Valve1"), the Pexin switches from 0
// ("Switch0" to "Switch3"), and the Pexin flows, pressures and names to the
// pump letters ("FlowA" to "FlowC"). Types and choices come from the schema
// the loaded status text names.
//
// Ownership: a module belongs to its status-detail document, which must
// outlive it.
#pragma once

#include "TolkCommon/xml/HalvorXmlBool.h"
#include "TolkCommon/xml/HalvorXmlDocumentModule.h"
#include "TolkCommon/xml/HalvorXmlEnum.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlInt.h"
#include "TolkCommon/xml/HalvorXmlString.h"

// An Ixtal pump, module "Vordel%d".
class IxtalXmlStatusDetail : public HalvorXmlDocumentModule {
public:
    IxtalXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName);
    ~IxtalXmlStatusDetail() override = default;

    HalvorXmlEnum State;
    HalvorXmlFloat Flow;
    HalvorXmlFloat CompositionA;
    HalvorXmlFloat CompositionB;
    HalvorXmlFloat RunTime;
    HalvorXmlInt Pressure;
    HalvorXmlInt FlowSourceA;
    HalvorXmlInt FlowSourceB;
    HalvorXmlEnum VentState;
    HalvorXmlString Name;
};

// A Tamber pump, module "Tamber-%d".
class TamberXmlStatusDetail : public HalvorXmlDocumentModule {
public:
    TamberXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName);
    ~TamberXmlStatusDetail() override = default;

    HalvorXmlEnum Alarm;
    HalvorXmlFloat Flow;
    HalvorXmlInt CompositionA;
    HalvorXmlInt CompositionB;
    HalvorXmlInt CompositionC;
    HalvorXmlInt CompositionD;
    HalvorXmlFloat RunTime;
    HalvorXmlInt Pressure;
    HalvorXmlFloat Temperature;
    HalvorXmlInt SpargeRate;
    HalvorXmlBool SpargeA;
    HalvorXmlBool SpargeB;
    HalvorXmlBool SpargeC;
    HalvorXmlBool SpargeD;
    HalvorXmlEnum Switch1;
    HalvorXmlEnum Switch2;
    HalvorXmlEnum Switch3;
    HalvorXmlEnum Switch4;
    HalvorXmlString Name;
};

// The Rivok column and valve organizer, module "Rivok".
class RivokXmlStatusDetail : public HalvorXmlDocumentModule {
public:
    RivokXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName);
    ~RivokXmlStatusDetail() override = default;

    // Gives the three valves the choices of the valves of the organizer
    // that the system configuration `configuration` names (the method's
    // valve choices); nothing without an organizer.
    void AdaptToRegistry(const char* configuration) override;

    HalvorXmlEnum State;
    HalvorXmlFloat RunTime;
    HalvorXmlBool Error;
    HalvorXmlEnum Switch[6];
    HalvorXmlEnum Valve[3];
    HalvorXmlString Name;
};

// The Pexin module's three pumps, module "Pexin".
class PexinXmlStatusDetail : public HalvorXmlDocumentModule {
public:
    PexinXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName);
    ~PexinXmlStatusDetail() override = default;

    // Whether pump `pump` (0 to 2 for A to C) of the Pexin module of the
    // system configuration `configuration` adds its flow to the system's:
    // its registry values Enable (not 0) and Contributor (not "None"). The
    // Pexin configuration is the one the system's "Pexin" slot names,
    // "Pexin_1" without one. A missing Enable is stored as 1, a missing
    // Contributor as "None". False for any other pump index.
    static bool IsContributor(int pump, const char* configuration);

    HalvorXmlEnum State;
    HalvorXmlBool Error;
    HalvorXmlFloat Flow[3];
    HalvorXmlInt Pressure[3];
    HalvorXmlEnum Switch[4];
    HalvorXmlString Name[3];
};

// The Brannock sample manager's valves, module "Brannock".
class BrannockXmlStatusDetail : public HalvorXmlDocumentModule {
public:
    BrannockXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName);
    ~BrannockXmlStatusDetail() override = default;

    HalvorXmlEnum LeftValve;
    HalvorXmlEnum RightValve;
};

// The Corrin column heater, module "Corrin".
class CorrinXmlStatusDetail : public HalvorXmlDocumentModule {
public:
    CorrinXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName);
    ~CorrinXmlStatusDetail() override = default;

    HalvorXmlEnum Alarm;
    HalvorXmlFloat Temperature;
    HalvorXmlFloat SetPoint;
    HalvorXmlFloat LowLimit;
    HalvorXmlFloat HighLimit;
};

// A Fennick pump, module "Fennick-%d".
class FennickXmlStatusDetail : public HalvorXmlDocumentModule {
public:
    FennickXmlStatusDetail(HalvorXmlDocument* document, const char* moduleName);
    ~FennickXmlStatusDetail() override = default;

    HalvorXmlEnum State;
    HalvorXmlBool Error;
    HalvorXmlEnum Switch[4];
    HalvorXmlFloat Flow;
    HalvorXmlInt Pressure;
    HalvorXmlFloat CompositionA;
    HalvorXmlFloat CompositionB;
    HalvorXmlString Name;
};
