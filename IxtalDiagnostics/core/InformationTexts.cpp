/*
 * Formats the decoded replies as texts for the information dialogs, in the fixed order their
 * fields expect, so a reordered entry would appear under another field's label.
 */
#include "IxtalDiagnostics/core/InformationTexts.h"

#include "Platform/text/Format.h"

namespace ixtal {

using tolk::Format;

// The right head comes before the left for both pumps, as in the packet.
std::array<std::string, 9> LifeCounterTexts(const LifeCountersPacket& c) {
    return {Format(" %d mins", c.m_powerOnMinutes), Format(" %d", c.m_gradientStarts),
            Format(" %d", c.m_ventValveCycles),     Format(" %d", c.m_pumpARightCycles),
            Format(" %d", c.m_pumpALeftCycles),     Format(" %.1f Liters", c.m_pumpALitres),
            Format(" %d", c.m_pumpBRightCycles),    Format(" %d", c.m_pumpBLeftCycles),
            Format(" %.1f Liters", c.m_pumpBLitres)};
}

std::array<std::string, 4> PressureOffsetTexts(const PressureOffsetsPacket& o) {
    // The offsets arrive in volts and are shown as whole millivolts: 0.012 becomes " 12".
    auto millivolts = [](float volts) { return Format(" %.0f", volts * 1000.0); };
    return {millivolts(o.m_pumpALeft), millivolts(o.m_pumpARight), millivolts(o.m_pumpBLeft),
            millivolts(o.m_pumpBRight)};
}

std::array<std::string, 3> SystemInfoTexts(const SystemInfoPacket& info) {
    // The texts are kept within their 84-byte fields by the decoder.
    return {Format("  %.84s", info.m_info.serialNumber), Format("  %.84s", info.m_info.version),
            Format("  0x%X", info.m_info.word1)};
}

}  // namespace ixtal
