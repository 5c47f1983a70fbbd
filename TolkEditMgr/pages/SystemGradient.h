// The check of a system gradient against the Pexin module's flows. The
// method stores the gradient of the whole system (the system flow F and its
// %B); the Lusk pumps of the Pexin module that contribute to the
// composition add pA mL/min into solvent line A and pB into line B, so the
// system's first pump delivers only the rest: its flow f = F - (pA + pB)
// and its %B from the flow of B it must add, F x %B / 100 - pB.
//
// A row passes when the pump can deliver it: its system flow is not below
// what the Pexin pumps add, and its %B lies between the Pexin share of B
// (the lowest %B) and 100 minus the Pexin share of A (the highest), each
// share rounded to one decimal, trunc(p / F x 1000 + 0.5) / 10, and taken
// as 0 for a Pexin flow of 0.05 or less. A system flow below 0.005 is
// allowed only in the last row. Numbers compare with a tolerance of 0.005
// (flows) and 0.05 (%B).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// One row of a two-solvent gradient table.
struct GradientPoint {
    float time = 0;
    float flow = 0;
    float compositionB = 0;
    int curve = 0;
};

struct SystemGradientCheck {
    bool passed = true;
    // The first refused row (0-based) and its message.
    std::size_t failedRow = 0;
    std::string message;
    // The rows before it (all rows when passed) as the pump alone delivers
    // them: a flow below 0.005 and a %B below 0.05 become 0.
    std::vector<GradientPoint> pumpRows;
};

// Checks the rows, first to last, with the Pexin flows into A and B.
SystemGradientCheck CheckSystemGradient(const std::vector<GradientPoint>& rows, float pexinIntoA,
                                        float pexinIntoB);
