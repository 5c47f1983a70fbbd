/*
 * Carries one pump method between its members, the packet and the module of the method document.
 * Filling from a module replaces the settings and both tables but not the run time, which has to
 * be set separately. Writing back rebuilds the module's rows from the tables. Some values are
 * adjusted or truncated on the way, so a round trip can change them.
 */
#include "TolkInstr/ixtal/IxtalTransmittedMethod.h"

#include <algorithm>

#include "Platform/text/Utf.h"
#include "TolkCommon/packets/HStream.h"
#include "TolkCommon/xml/NumberText.h"
#include "TolkInstr/ixtal/IxtalCurves.h"
#include "TolkXML/ModuleParameters.h"
#include "TolkXML/SchemaRowLimit.h"

CIxtalTransmittedMethod::CIxtalTransmittedMethod() {
    m_gradient.Add(IxtalGradientRow(0.0f, 1.0f, 0.0f, 1));
}

void CIxtalTransmittedMethod::EncodeDecode(HStream& stream) {
    // An exception ends the transfer at that field: when encoding, the fields after it are absent;
    // when decoding, those before it hold new values and the later ones keep their old ones.
    try {
        stream += m_runTime;
        stream += m_flowSourceA;
        stream += m_flowSourceB;
        stream += m_solventNameA;
        stream += m_solventNameB;
        stream += m_lowPressureLimit;
        stream += m_highPressureLimit;
        stream += m_sealWashPeriod;
        for (uint8_t& state : m_initialSwitch) stream += state;
        stream += m_ventValve;
        stream += m_analog1;
        stream += m_analog2;
        stream += m_runEvents;
        m_gradient.EncodeDecode(stream);
        m_events.EncodeDecode(stream);
    } catch (...) {
        // The packet goes out as far as it was built.
    }
}

const CIxtalTransmittedMethod& CIxtalTransmittedMethod::operator=(IxtalParameters& module) {
    // The inner cast picks the module value's int conversion; the outer one narrows it to the
    // packet's single byte, keeping the low eight bits.
    m_flowSourceA = static_cast<uint8_t>(static_cast<int>(module.FlowSourceA));
    m_flowSourceB = static_cast<uint8_t>(static_cast<int>(module.FlowSourceB));
    tolk::CopyText(m_solventNameA, static_cast<const char*>(module.SolventNameA));
    tolk::CopyText(m_solventNameB, static_cast<const char*>(module.SolventNameB));
    m_lowPressureLimit = static_cast<float>(static_cast<int>(module.LowPressureLimit));
    m_highPressureLimit = static_cast<float>(static_cast<int>(module.HighPressureLimit));
    m_sealWashPeriod = static_cast<float>(module.SealWashPeriod);
    for (int i = 0; i < 4; ++i) {
        m_initialSwitch[i] = static_cast<uint8_t>(static_cast<int>(module.InitialSwitch[i]));
    }
    m_ventValve = static_cast<uint8_t>(static_cast<int>(module.VentValve));
    m_analog1 = static_cast<uint8_t>(static_cast<int>(module.Analog1));
    m_analog2 = static_cast<uint8_t>(static_cast<int>(module.Analog2));
    m_runEvents = static_cast<bool>(module.RunEvents) ? 1 : 0;

    ZolanGradient& gradient = module.Gradient;
    m_gradient.Resize(SchemaRowLimit(gradient));
    // Resize does nothing when the capacity is unchanged, so Clear is what drops the rows of an
    // earlier fill; without it Add would append behind them.
    m_gradient.Clear();
    const int gradientRows = RowsWithinSchemaLimit(gradient);
    for (int row = 0; row < gradientRows; ++row) {
        m_gradient.Add(IxtalGradientRow(gradient.Time[row], gradient.Flow[row],
                                        gradient.CompositionB[row],
                                        SentCurve(gradient.Curve[row])));
    }

    ZolanEvents& events = module.Events;
    m_events.Resize(SchemaRowLimit(events));
    m_events.Clear();
    const int eventRows = RowsWithinSchemaLimit(events);
    for (int row = 0; row < eventRows; ++row) {
        m_events.Add(IxtalEventRow(
            events.Time[row], static_cast<uint8_t>(static_cast<int>(events.Event[row])),
            static_cast<float>(events.Parameter1[row]), events.Parameter2[row]));
    }
    return *this;
}

void CIxtalTransmittedMethod::operator^=(IxtalParameters& module) const {
    module.FlowSourceA = m_flowSourceA;
    module.FlowSourceB = m_flowSourceB;
    module.SolventNameA = m_solventNameA;
    module.SolventNameB = m_solventNameB;
    // The member is a float but the limit goes back whole: 6000.9 becomes 6000.
    module.LowPressureLimit = tolk::TruncateToInt(m_lowPressureLimit);
    module.HighPressureLimit = tolk::TruncateToInt(m_highPressureLimit);
    module.SealWashPeriod = m_sealWashPeriod;
    for (int i = 0; i < 4; ++i) module.InitialSwitch[i] = m_initialSwitch[i];
    module.VentValve = m_ventValve;
    module.Analog1 = m_analog1;
    module.Analog2 = m_analog2;
    // Any nonzero byte counts as on, while filling from a module stores just 0 or 1.
    module.RunEvents = m_runEvents != 0;

    // The module's tables become the method's rows, however many it held.
    ZolanGradient& gradient = module.Gradient;
    // The old rows go first so that an appended row's index equals the loop index; a row has to be
    // appended before its columns are written.
    gradient.RemoveAll(nullptr);
    for (int row = 0; row < m_gradient.Count(); ++row) {
        const IxtalGradientRow& step = m_gradient[row];
        gradient.AppendRow(false, nullptr);
        gradient.Time[row] = step.m_time;
        gradient.Flow[row] = step.m_flow;
        gradient.CompositionB[row] = step.m_compositionB;
        // The curve goes back as it was sent: a document curve of 0 that became 6 on filling
        // returns as 6.
        gradient.Curve[row] = step.m_curve;
    }
    ZolanEvents& events = module.Events;
    events.RemoveAll(nullptr);
    for (int row = 0; row < m_events.Count(); ++row) {
        const IxtalEventRow& event = m_events[row];
        events.AppendRow(false, nullptr);
        events.Time[row] = event.m_time;
        events.Event[row] = event.m_event;
        // The document gets this parameter as a whole number, so a fraction is lost: 2.7 goes back
        // as 2.
        events.Parameter1[row] = tolk::TruncateToInt(event.m_parameter1);
        events.Parameter2[row] = event.m_parameter2;
    }
}
