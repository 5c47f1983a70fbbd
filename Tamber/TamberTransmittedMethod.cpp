/*
 * Converts between the XML module parameters and the controller's method record. Assignment clears
 * the held method and fills it from the module; the ^= operator writes the held method back and
 * replaces the module's two tables. A round trip need not return the same document: the first
 * gradient row is normalised, events are taken only when enabled, and the flag enabling them is
 * written as true.
 */
#include "Tamber/TamberTransmittedMethod.h"

#include "TolkCommon/xml/NumberText.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/SchemaRowLimit.h"

const CTamberTransmittedMethod& CTamberTransmittedMethod::operator=(TamberParameters& module) {
    CTamberMethod& method = m_Method;
    // Rows are appended below, so without this the rows of an earlier method would stay in front
    // of the new ones.
    method.Clear();
    // The parameter is read as an int and then converted, so the record holds whole numbers for
    // the limits and the temperature.
    method.m_fHighPressureLimit = static_cast<float>(static_cast<int>(module.HighPressureLimit));
    method.m_fLowPressureLimit = static_cast<float>(static_cast<int>(module.LowPressureLimit));
    method.m_fColumnTemperatureLimit =
        static_cast<float>(static_cast<int>(module.ColumnTemperatureLimit));
    method.m_fColumnTemperature = static_cast<float>(static_cast<int>(module.ColumnTemperature));
    method.m_nSpargeRate = static_cast<int>(module.SpargeRate);
    method.m_bSparge[0] = static_cast<bool>(module.SpargeA);
    method.m_bSparge[1] = static_cast<bool>(module.SpargeB);
    method.m_bSparge[2] = static_cast<bool>(module.SpargeC);
    method.m_bSparge[3] = static_cast<bool>(module.SpargeD);
    for (int i = 0; i < 4; ++i) {
        // The number is cast unchecked; a value other than 0 or 1 is later skipped when the output
        // states are sent.
        method.m_eOutput[i] =
            static_cast<EventActionEnum>(static_cast<int>(module.InitialSwitch[i]));
    }
    method.m_nAnalogOutput = static_cast<int>(module.Analog);

    TamberGradient& gradient = module.Gradient;
    const int gradientRows = RowsWithinSchemaLimit(gradient);
    for (int row = 0; row < gradientRows; ++row) {
        // The method derives percent A itself and stores the first row at time 0 with curve 1,
        // whatever the document says. A refused row would go unnoticed, as the result is not used.
        method.AddGradientRow(gradient.Time[row], gradient.Flow[row], gradient.CompositionB[row],
                              gradient.CompositionC[row], gradient.CompositionD[row],
                              gradient.Curve[row]);
    }
    // With events switched off the table stays as Clear left it, so its first row is the end
    // marker and the download sends no events.
    if (static_cast<bool>(module.RunEvents)) {
        ZolanEvents& events = module.Events;
        const int eventRows = RowsWithinSchemaLimit(events);
        for (int row = 0; row < eventRows; ++row) {
            // Parameter1 supplies the action, and the record's own parameter is set to 0.
            method.AddEventRow(
                events.Time[row], static_cast<EventTypeEnum>(static_cast<int>(events.Event[row])),
                static_cast<EventActionEnum>(static_cast<int>(events.Parameter1[row])), 0.0f);
        }
    }
    return *this;
}

void CTamberTransmittedMethod::operator^=(TamberParameters& module) const {
    const CTamberMethod& method = m_Method;
    // The module takes whole numbers, so a held limit of 6000.7 is written as 6000.
    module.HighPressureLimit = tolk::TruncateToInt(method.m_fHighPressureLimit);
    module.LowPressureLimit = tolk::TruncateToInt(method.m_fLowPressureLimit);
    module.ColumnTemperatureLimit = tolk::TruncateToInt(method.m_fColumnTemperatureLimit);
    module.ColumnTemperature = tolk::TruncateToInt(method.m_fColumnTemperature);
    module.SpargeRate = method.m_nSpargeRate;
    module.SpargeA = method.m_bSparge[0];
    module.SpargeB = method.m_bSparge[1];
    module.SpargeC = method.m_bSparge[2];
    module.SpargeD = method.m_bSparge[3];
    for (int i = 0; i < 4; ++i) module.InitialSwitch[i] = static_cast<int>(method.m_eOutput[i]);
    module.Analog = method.m_nAnalogOutput;

    TamberGradient& gradient = module.Gradient;
    // The rows below are written by index from 0, which matches the appended rows only if the
    // table starts empty.
    gradient.RemoveAll(nullptr);
    for (int row = 0; row < method.GradientRowCount(); ++row) {
        float time = 0;
        float flow = 0;
        int percentB = 0;
        int percentC = 0;
        int percentD = 0;
        int curve = 0;
        // Percent A is not handed out; assignment works it out again from B, C and D. The index
        // stays below the row count, so the call cannot fail.
        method.GetGradientRow(row, time, flow, percentB, percentC, percentD, curve);
        // The row has to exist before its cells are written by index.
        gradient.AppendRow(false, nullptr);
        gradient.Time[row] = time;
        gradient.Flow[row] = flow;
        gradient.CompositionB[row] = percentB;
        gradient.CompositionC[row] = percentC;
        gradient.CompositionD[row] = percentD;
        gradient.Curve[row] = curve;
    }
    // Written as true even when no events are held; assignment from this module then reads the
    // table and finds it empty.
    module.RunEvents = true;

    ZolanEvents& events = module.Events;
    events.RemoveAll(nullptr);
    for (int row = 0; row < method.EventRowCount(); ++row) {
        float time = 0;
        EventTypeEnum type = EventTypeEnd;
        EventActionEnum action = EventActionNone;
        float parameter = 0;
        // The parameter is fetched because the call requires it, but it is not written to the
        // module.
        method.GetEventRow(row, time, type, action, parameter);
        events.AppendRow(false, nullptr);
        events.Time[row] = time;
        events.Event[row] = static_cast<int>(type);
        events.Parameter1[row] = static_cast<int>(action);
    }
}

// Does nothing: the stream is neither read nor written, and the held method stays as it is.
void CTamberTransmittedMethod::EncodeDecode(HStream& /*stream*/) {}
