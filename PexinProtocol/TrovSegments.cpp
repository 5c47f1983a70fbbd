// Gradient segments of the Pexin module: the curve tables, the segment
// generator, the segment block and the gradient of a setup.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "PexinProtocol/PexinCommands.h"
#include "PexinProtocol/TrovProtocol.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace pexin {

namespace {

constexpr int kPoints = TrovProtocol::kCurvePoints;
constexpr int kLinear = 6;
constexpr int kLastCurve = 11;
constexpr int kMaxStep = 127;
constexpr int kMaxStepCount = 255;
// Starting value for the best error in GenSubSeg: a candidate that misses by this many counts or
// more is not taken, and the default step and count stay.
constexpr int kNoError = 0x7FFF;
constexpr float kShortestMinutes = 0.1f;

// The powers of curves 2-5 (convex) and 7-10 (concave), by curve.
double PowerOf(int curve) {
    static constexpr double powers[] = {0, 0, 1.0 / 5, 1.0 / 4, 1.0 / 3, 1.0 / 2, 1, 2, 3, 4, 5};
    return powers[curve];
}

// The constant tables of the power curves, rounded to six decimals.
const std::array<double, kPoints>& PowerTable(int curve) {
    // Built once, on first use. The rows for curves 0, 1, 6 and 11 stay zero, so only the default
    // case of GenTable may read this table.
    static const auto tables = [] {
        std::array<std::array<double, kPoints>, kLastCurve + 1> all{};
        for (int c : {2, 3, 4, 5, 7, 8, 9, 10}) {
            for (int i = 0; i < kPoints; ++i) {
                double x = (i + 1) / static_cast<double>(kPoints);
                // Point i stands for the fraction (i + 1) / 120, so the last point is exactly 1.
                // Curve 7 at i = 59 gives 0.5 squared, 0.25.
                all[c][i] = std::round(std::pow(x, PowerOf(c)) * 1e6) / 1e6;
            }
        }
        return all;
    }();
    return tables[curve];
}

void PutBigEndian(std::string& block, size_t at, uint16_t value) {
    block[at] = static_cast<char>(value >> 8);
    block[at + 1] = static_cast<char>(value & 0xFF);
}

}  // namespace

void TrovProtocol::GenTable(int curve, float* table) {
    // GradientSetup relies on this early return: an unknown curve in a later row keeps the table
    // of the row before.
    if (curve < 1 || curve > kLastCurve) return;
    for (int i = 0; i < kPoints; ++i) {
        switch (curve) {
            case 1:  // immediate change
                table[i] = i == 0 ? 1.0f : 0.0f;
                break;
            case kLinear:
                table[i] = static_cast<float>((i + 1) / static_cast<double>(kPoints));
                break;
            case kLastCurve:  // hold, then step at the end
                table[i] = i == kPoints - 1 ? 1.0f : 0.0f;
                break;
            default:
                table[i] = static_cast<float>(PowerTable(curve)[i]);
                break;
        }
    }
}

void TrovProtocol::GenSubSeg(pmpsegparams* segment, const float* table, float duration,
                             float startFlow, float endFlow) {
    segment->startFlow = FlowCounts(startFlow, nullptr);
    segment->endFlow = FlowCounts(endFlow, nullptr);
    // Tenths of a minute, at least 1 so that no step divides by zero.
    const double tenths = std::trunc(static_cast<double>(duration) * 10 + 0.5);
    // NaN is replaced first because clamp would let it through to the integer cast. A duration of
    // 0.1 min gives 1, and 7.5 min gives 75.
    const int d = static_cast<int>(std::clamp(std::isnan(tenths) ? 1.0 : tenths, 1.0, 65535.0));
    segment->duration = static_cast<uint16_t>(d);

    // m bounds the counts tried below. Halving keeps it between 1 and 127, so a count fits its
    // byte and no quotient d / k is 0; 600 tenths become 300, 150, then 75.
    int m = d;
    while (m > kMaxStep) m /= 2;
    // Follows the flow that the encoded steps really reach, not the ideal curve, so what one point
    // misses is made up by the next.
    uint16_t running = segment->startFlow;
    for (int i = 0; i < kPoints; ++i) {
        const double flow = table[i] * (endFlow - startFlow) + startFlow;
        const uint16_t target = FlowCounts(flow, nullptr);
        int v = target - running;
        const int sign = v < 0 ? -1 : 1;
        v = std::abs(v);
        int step = std::min(v, kMaxStep);
        // Serves a point with no change of flow, where the step is 0, or one where no candidate is
        // accepted. As m is at most d, the count is at least 1 and the division by it below is
        // valid.
        int count = std::min(d / m, kMaxStepCount);
        if (v != 0) {
            int best = kNoError;
            for (int k = 1; k <= m; ++k) {
                const int q = d / k;
                // The integer quotient may lose at most 2 tenths of the duration: with d = 100, k
                // = 7 covers 98 and is tried, k = 8 covers 96 and is skipped.
                if (!(d - 3 < q * k && q * k < d + 3)) continue;
                const int s = std::min(v / q, kMaxStep);
                const int error = std::abs(v - s * q);
                // The strict comparison keeps the smallest count on a tie. For d = 100 and v = 30,
                // k = 4 misses by 5, k = 7 by 2, and k = 10 takes step 3 ten times and hits
                // exactly.
                if (error < best) {
                    best = error;
                    step = s;
                    count = k;
                }
            }
        }
        segment->steps[i] = {static_cast<int8_t>(sign * step), static_cast<uint8_t>(count)};
        running = static_cast<uint16_t>(running + sign * step * (d / count));
    }
}

std::string EncodeSegmentBlock(const pmpsegparams& segment) {
    std::string block(TrovProtocol::kSegmentBlockSize, '\0');
    block.replace(0, 5, "PD,#J");
    block[5] = static_cast<char>(segment.segmentNumber);
    PutBigEndian(block, 6, segment.startTime);
    PutBigEndian(block, 8, segment.duration);
    PutBigEndian(block, 10, segment.startFlow);
    PutBigEndian(block, 12, segment.endFlow);
    // The 120 pairs fill bytes 14 to 253, leaving 254 for the checksum, which has to be computed
    // after everything else is in place.
    for (int i = 0; i < pmpsegparams::kSteps; ++i) {
        block[14 + 2 * i] = static_cast<char>(segment.steps[i].step);
        block[15 + 2 * i] = static_cast<char>(segment.steps[i].count);
    }
    block[254] = static_cast<char>(SegmentChecksum(std::string_view(block).substr(5, 249)));
    return block;
}

uint8_t SegmentChecksum(std::string_view bytes) {
    uint8_t sum = 0;
    for (char byte : bytes) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(byte));
    // A sum of 0xF0 gives 0x10, and the two add up to 0 in eight bits.
    return static_cast<uint8_t>(-sum);
}

void TrovProtocol::LoadSegment(const pmpsegparams* segment, const trovSetup* setup, int pump) {
    if (pump < 0 || pump >= kPumps) return;
    if (m_variant.logSegments) {
        DiagnosticLog(DiagDebug, m_variant.logCategory,
                      "LoadSegment: ieeeptr %d, Pump %d, Padrs %d, size %d",
                      static_cast<int>(reinterpret_cast<uintptr_t>(&m_bus)), pump,
                      setup ? setup->moduleAddress : 0, kSegmentBlockSize);
    }
    Send(PumpSecondary(pump), EncodeSegmentBlock(*segment));
}

// Turns each gradient row into one segment for pump A and one for pump B, sent at once. A segment
// runs from the previous row's time and flow to this row's; pump C gets none here.
void TrovProtocol::GradientSetup(const trovSetup* setup) {
    float table[kPoints] = {};
    pmpsegparams segment;
    float previous = 0;
    float current[2] = {setup->initialFlowA, setup->initialFlowB};
    int lastCurve = -1;
    for (int row = 0; row < setup->gradientCount; ++row) {
        const trovGradient& line = setup->gradient[row];
        // Both pumps use the same number for a row. gradientCount is 8 bits wide, so row + 1
        // cannot pass 255.
        segment.segmentNumber = static_cast<uint8_t>(row + 1);
        segment.startTime = Hundredths(previous, m_variant.logCategory);
        // A row at or before the previous time still gets 0.1 min. Rows at 2.5 and 10 min start at
        // 0 and 250 hundredths and last 25 and 75 tenths.
        const float duration = std::max(line.time - previous, kShortestMinutes);
        if (line.curve != lastCurve) {
            // Only the first row needs the linear fallback, since the table is still all zeros
            // then.
            if (lastCurve < 0 && (line.curve < 1 || line.curve > kLastCurve)) {
                DiagnosticLog(DiagEvent, m_variant.logCategory,
                              "Gradient curve %d unknown, taken as linear", line.curve);
                GenTable(kLinear, table);
            } else {
                GenTable(line.curve, table);
            }
            lastCurve = line.curve;
        }
        const float percent[2] = {line.percentA, line.percentB};
        for (int pump = 0; pump < 2; ++pump) {
            const float held =
                HeldFlow(line.totalFlow * percent[pump] / 100, m_variant.logCategory);
            // Starting at the new flow makes the whole segment flat, so the change is immediate
            // whatever the table holds.
            if (line.curve == 1) current[pump] = held;
            GenSubSeg(&segment, table, duration, current[pump], held);
            if (m_variant.logSegments) {
                DiagnosticLog(DiagDebug, m_variant.logCategory,
                              "GenSubSeg %d, %f, %f, %f curve = %d, total flow %f pcta %f pctb %f",
                              segment.segmentNumber, duration, current[pump], held, line.curve,
                              line.totalFlow, line.percentA, line.percentB);
            }
            LoadSegment(&segment, setup, pump);
            // The held flow, not the requested one, is carried on, so the next segment starts
            // exactly where this one ends.
            current[pump] = held;
        }
        previous = line.time;
    }
}

}  // namespace pexin
