/*
 * Turns a gradient of the whole system into the rows the pump must deliver once the Pexin flows
 * are taken off. CheckSystemGradient walks the rows in order and works out the pump's flow and %B
 * for each. RowError then judges the row, using PexinShare for the %B bounds, and the first
 * message it returns ends the walk. Rows that pass have near-zero values set to 0 before they are
 * stored.
 */
#include "TolkEditMgr/pages/SystemGradient.h"

#include <cmath>

#include "Platform/text/Format.h"

namespace {

constexpr double kFlowTolerance = 0.005;
constexpr double kPercentTolerance = 0.05;

// Whether `a` lies above `b` as the document's floats hold them, so that a
// stored 0.05 or 100.05 counts as that number.
bool Above(double a, double b) {
    // A float 0.05 widened to double is slightly more than the double 0.05, so a comparison in
    // double would put it above the limit; narrowing both sides makes them equal.
    return static_cast<float>(a) > static_cast<float>(b);
}

// The Pexin flow's share of the system flow in percent, to one decimal;
// 0 for a Pexin flow of 0.05 or less.
double PexinShare(double pexinFlow, double systemFlow) {
    if (!Above(pexinFlow, kPercentTolerance)) return 0;
    // For 0.1 in 1.5 this gives trunc(66.67 + 0.5) / 10 = 6.7.
    return std::trunc(pexinFlow / systemFlow * 1000 + 0.5) / 10;
}

// The message for a row that fails, empty when it passes.
std::string RowError(const GradientPoint& row, bool lastRow, double pexinA, double pexinB,
                     double pumpFlow) {
    const double flow = row.flow;
    const double percentB = row.compositionB;
    // This test comes first because the shares below divide by the flow. A last row without flow
    // passes whatever its %B.
    if (flow < kFlowTolerance) {
        return lastRow ? std::string()
                       : "System flow of 0.00 ml/min can only be the last row of gradient table";
    }
    if (pumpFlow < -kFlowTolerance) {
        return tolk::Format("System flow must be at least %0.2f ml/min", pexinA + pexinB);
    }
    const double lowest = PexinShare(pexinB, flow);
    const double highest = 100 - PexinShare(pexinA, flow);
    // The bounds meet when the Pexin flows make up the whole system flow: 0.4 into A and 0.6 into
    // B at 1.0 give 60 for both, so the message names one value instead of a range.
    if (std::fabs(highest - lowest) < kPercentTolerance &&
        Above(std::fabs(percentB - lowest), kPercentTolerance)) {
        return tolk::Format("%%B must be %0.1f%%", lowest);
    }
    if (Above(lowest - kPercentTolerance, percentB) ||
        Above(percentB, highest + kPercentTolerance)) {
        return tolk::Format("%%B must be between %.1f%% and %.1f%%", lowest, highest);
    }
    return {};
}

}  // namespace

SystemGradientCheck CheckSystemGradient(const std::vector<GradientPoint>& rows, float pexinIntoA,
                                        float pexinIntoB) {
    SystemGradientCheck check;
    const double pexinA = pexinIntoA;
    const double pexinB = pexinIntoB;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const GradientPoint& row = rows[i];
        const double flowB = row.compositionB / 100.0 * row.flow;
        double pumpFlow = row.flow - (pexinA + pexinB);
        const double pumpFlowB = flowB - pexinB;
        // With F = 2, 50 %B, pA = 0.2 and pB = 0.4 the pump delivers 1.4, of which 0.6 is B, so
        // 42.9 %B. At almost no pump flow the quotient would be meaningless, so the row's own %B
        // is kept.
        double pumpPercentB =
            pumpFlow > kFlowTolerance ? pumpFlowB / pumpFlow * 100 : row.compositionB;
        const std::string error = RowError(row, i + 1 == rows.size(), pexinA, pexinB, pumpFlow);
        if (!error.empty()) {
            check.passed = false;
            check.failedRow = i;
            check.message = error;
            return check;
        }
        // This also turns the slightly negative pump flow that RowError tolerates into 0.
        if (row.flow < kFlowTolerance || pumpFlow < kFlowTolerance) pumpFlow = 0;
        if (pumpPercentB < kPercentTolerance) pumpPercentB = 0;
        check.pumpRows.push_back({row.time, float(pumpFlow), float(pumpPercentB), row.curve});
    }
    return check;
}
