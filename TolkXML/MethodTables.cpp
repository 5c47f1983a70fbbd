/*
 * Ties the columns of the method tables to their elements. Each constructor passes the row and
 * table names to the HalvorXmlTable base and then hands `this` to every column, which makes the
 * column part of that table's rows. The two gradient constructors end with ShowInitialForZero,
 * which needs the finished Time and Curve columns; the event table has no such step.
 */
#include "TolkXML/MethodTables.h"

namespace {

// The time and curve cells of the initial-conditions row hold "Initial"
// for 0.
void ShowInitialForZero(HalvorXmlFloat& time, HalvorXmlInt& curve) {
    // The text goes with the value 0, not with a row's position, so it is set once for the whole
    // column.
    time.SetAlternateText("Initial", nullptr, 0.0f);
    curve.SetAlternateText("Initial", nullptr, 0);
}

}  // namespace

ZolanGradient::ZolanGradient(HalvorXmlDocument* document, const char* module, const char* rowName,
                             const char* tableName)
    : HalvorXmlTable(document, module, rowName, tableName),
      Time(document, module, "Time", this),
      Flow(document, module, "Flow", this),
      CompositionB(document, module, "CompositionB", this),
      Curve(document, module, "Curve", this) {
    ShowInitialForZero(Time, Curve);
}

TamberGradient::TamberGradient(HalvorXmlDocument* document, const char* module, const char* rowName,
                               const char* tableName)
    : HalvorXmlTable(document, module, rowName, tableName),
      Time(document, module, "Time", this),
      Flow(document, module, "Flow", this),
      CompositionB(document, module, "CompositionB", this),
      CompositionC(document, module, "CompositionC", this),
      CompositionD(document, module, "CompositionD", this),
      Curve(document, module, "Curve", this) {
    ShowInitialForZero(Time, Curve);
}

// Time is a plain number here: an event at time 0 gets no "Initial" text.
ZolanEvents::ZolanEvents(HalvorXmlDocument* document, const char* module, const char* rowName,
                         const char* tableName)
    : HalvorXmlTable(document, module, rowName, tableName),
      Time(document, module, "Time", this),
      Event(document, module, "Event", this),
      Parameter1(document, module, "Parameter1", this),
      Parameter2(document, module, "Parameter2", this) {}
