/*
 * Fills, empties and copies the fixed-size method and status records of the three-pump and
 * two-pump modules. Rows go in at the public count, which the add methods check at both ends
 * before using it as an index, so a full table or a negative count is refused with nothing
 * changed. The status assignments, which the copy constructors use too, go field by field so that
 * the text can be cut and ended on the way.
 */
#include "Lusk/PexinRecords.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/text/Utf.h"

namespace {

// Copies a status text of another record, which may lack its NUL: at most
// the field's size less one, never a split character.
template <size_t N>
void CopyStatusText(char (&destination)[N], const char (&source)[N]) {
    if (&destination == &source) return;
    // Looks at no more than N - 1 bytes, 24 for a 25-byte field, so a source without a NUL isn't
    // read past its end.
    const std::string text(source, strnlen(source, N - 1));
    tolk::CopyText(destination, text.c_str());
}

}  // namespace

void Pexin_Method::ClearEvents() {
    std::fill(std::begin(events), std::end(events), trovEvent{});
    eventCount = 0;
}

bool Pexin_Method::AddEventRow(float time, uint8_t target, uint8_t action, float parameter) {
    if (eventCount < 0 || eventCount >= kMaxEvents) return false;
    events[eventCount++] = {time, target, action, parameter};
    return true;
}

Pexin_Status& Pexin_Status::operator=(const Pexin_Status& other) {
    CopyStatusText(text, other.text);
    state = other.state;
    error = other.error;
    std::copy(std::begin(other.flow), std::end(other.flow), flow);
    std::copy(std::begin(other.pressure), std::end(other.pressure), pressure);
    std::copy(std::begin(other.outputs), std::end(other.outputs), outputs);
    return *this;
}

void Fennick_Method::Clear() {
    gradientCount = 0;
    eventCount = 0;
    // The final 1 is the curve. The pressure limits and initial outputs keep their values through
    // a Clear.
    std::fill(std::begin(gradient), std::end(gradient), trovGradient{0, 0, 0, 0, 0, 1});
    std::fill(std::begin(events), std::end(events), trovEvent{});
}

bool Fennick_Method::AddGradientRow(float time, float flow, float percentA, float percentB,
                                    uint8_t curve) {
    if (gradientCount < 0 || gradientCount >= kMaxRows) return false;
    const bool first = gradientCount == 0;
    gradient[gradientCount++] = {first ? 0.0f : time,       flow, percentA, percentB, 0.0f,
                                 first ? uint8_t{1} : curve};
    return true;
}

bool Fennick_Method::AddEventRow(float time, uint8_t target, uint8_t action, float parameter) {
    if (eventCount < 0 || eventCount >= kMaxRows) return false;
    // Output 1 is stored as target 3 and output 4 as 6. Pexin_Method::AddEventRow stores its
    // target unshifted, so the two methods expect different numbers for the same output.
    events[eventCount++] = {time, static_cast<uint8_t>(target + 2), action, parameter};
    return true;
}

float Fennick_Method::GetInitalFlowA() const {
    // A total flow of 2 with percentA 25 gives 0.5 mL/min.
    return gradientCount > 0 ? gradient[0].totalFlow * gradient[0].percentA / 100 : 0.0f;
}

float Fennick_Method::GetInitalFlowB() const {
    return gradientCount > 0 ? gradient[0].totalFlow * gradient[0].percentB / 100 : 0.0f;
}

Fennick_Status& Fennick_Status::operator=(const Fennick_Status& other) {
    CopyStatusText(text, other.text);
    state = other.state;
    error = other.error;
    totalFlow = other.totalFlow;
    pressure = other.pressure;
    percentA = other.percentA;
    percentB = other.percentB;
    std::copy(std::begin(other.outputs), std::end(other.outputs), outputs);
    return *this;
}
