// The tables of a method's modules: the gradient of an Ixtal or Fennick pump
// (ZolanGradient), the four-solvent gradient of a Tamber pump
// (TamberGradient) and the timed events every module runs (ZolanEvents).
//
// Each table is a HalvorXmlTable bound to the table element below its module
// element; its columns are public members, read and written one row at a
// time through operator[]. The drivers, the pump-system server and the
// method editor reach the columns directly, so their order and forms are
// shared with those libraries and must not change.
//
// In both gradients the row of time 0 is the initial-conditions row: its
// Time and Curve cells read and write "Initial".
#pragma once

#include "TolkCommon/xml/HalvorXmlEnum.h"
#include "TolkCommon/xml/HalvorXmlFloat.h"
#include "TolkCommon/xml/HalvorXmlInt.h"
#include "TolkCommon/xml/HalvorXmlTable.h"

// The rows of the gradient table of an Ixtal or Fennick pump; there is no
// composition A column (A is what B leaves).
class ZolanGradient : public HalvorXmlTable {
public:
    ZolanGradient(HalvorXmlDocument* document, const char* module, const char* rowName,
                  const char* tableName);
    ~ZolanGradient() override = default;

    HalvorXmlFloat Time;
    HalvorXmlFloat Flow;
    HalvorXmlFloat CompositionB;
    HalvorXmlInt Curve;
};

// The rows of the gradient table of a Tamber pump (solvents A to D, whole
// percent).
class TamberGradient : public HalvorXmlTable {
public:
    TamberGradient(HalvorXmlDocument* document, const char* module, const char* rowName,
                   const char* tableName);
    ~TamberGradient() override = default;

    HalvorXmlFloat Time;
    HalvorXmlFloat Flow;
    HalvorXmlInt CompositionB;
    HalvorXmlInt CompositionC;
    HalvorXmlInt CompositionD;
    HalvorXmlInt Curve;
};

// The rows of a module's event table: when, which event, its action (a
// number as text for numeric events) and the pulse width or flow it takes.
class ZolanEvents : public HalvorXmlTable {
public:
    ZolanEvents(HalvorXmlDocument* document, const char* module, const char* rowName,
                const char* tableName);
    ~ZolanEvents() override = default;

    HalvorXmlFloat Time;
    HalvorXmlEnum Event;
    HalvorXmlEnum Parameter1;
    HalvorXmlFloat Parameter2;
};
