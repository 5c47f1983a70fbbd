/*
 * Keeps a separation method whose two line arrays are the object's own heap blocks, and makes
 * task-memory copies of it for COM. Copy construction and assignment all end in CopyFrom, which
 * replaces both arrays and sets each count to what was really copied. The two kinds of memory must
 * not mix: the destructor uses free, DestroyComObject uses CoTaskMemFree.
 */
#include "Pexin/PumpLuskInstrumentMethodData.h"

#include <cstdlib>

#include "Pexin/ComMemory.h"
#include "Platform/com/TaskMemory.h"

namespace {

constexpr int kGradientLineSize = sizeof(PumpLuskGradientSegment);
constexpr int kEventLineSize = sizeof(PumpLuskEventSegment);

// The lines a record carries: none for a negative count or a missing array.
int Lines(int count, const void* array) {
    return count > 0 && array != nullptr ? count : 0;
}

}  // namespace

// The base is zeroed first, so both array pointers are null and both counts 0 before the defaults
// are set.
PumpLuskInstrumentMethodData::PumpLuskInstrumentMethodData() : PumpLuskInstrumentMethod{} {
    runTimeMinutes = 1.0f;
    maximumSystemPressureLimitPsi = 5000.0f;
    minimumSystemPressureLimitPsi = 0;
    triggerType = PumpLuskGET;
    percentA = 100.0f;
    switch1 = switch2 = event1 = event2 = event3 = event4 = PumpLuskSwitchOff;
}

PumpLuskInstrumentMethodData::PumpLuskInstrumentMethodData(
    const PumpLuskInstrumentMethodData& other)
    : PumpLuskInstrumentMethod{} {
    // Needs the zeroed base, because CopyFrom frees whatever the array pointers hold.
    CopyFrom(other);
}

PumpLuskInstrumentMethodData::PumpLuskInstrumentMethodData(const PumpLuskInstrumentMethod& record)
    : PumpLuskInstrumentMethod{} {
    CopyFrom(record);
}

PumpLuskInstrumentMethodData& PumpLuskInstrumentMethodData::operator=(
    const PumpLuskInstrumentMethodData& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

PumpLuskInstrumentMethodData& PumpLuskInstrumentMethodData::operator=(
    const PumpLuskInstrumentMethod& record) {
    if (this != &record) CopyFrom(record);
    return *this;
}

PumpLuskInstrumentMethodData::~PumpLuskInstrumentMethodData() {
    std::free(gradientLine);
    std::free(eventTableLine);
}

void PumpLuskInstrumentMethodData::CopyFrom(const PumpLuskInstrumentMethod& record) {
    // The arrays are copied before the old ones go, since a record may point
    // into them.
    const int gradientLines = Lines(record.numGradientLines, record.gradientLine);
    const int eventLines = Lines(record.numEventLines, record.eventTableLine);
    void* gradient = nullptr;
    void* events = nullptr;
    // Skipped at zero lines, because CopyAllocatedBuffer makes a block even for no bytes.
    if (gradientLines > 0) {
        CopyAllocatedBuffer(&gradient, record.gradientLine, gradientLines, kGradientLineSize);
    }
    if (eventLines > 0) {
        CopyAllocatedBuffer(&events, record.eventTableLine, eventLines, kEventLineSize);
    }
    std::free(gradientLine);
    std::free(eventTableLine);
    // Brings over the plain fields together with the source's pointers and counts; the lines below
    // must replace those, or two owners would free the same arrays.
    static_cast<PumpLuskInstrumentMethod&>(*this) = record;
    gradientLine = static_cast<PumpLuskGradientSegment*>(gradient);
    // A copy that came back null counts as no lines, so nobody walks a missing array.
    numGradientLines = gradient != nullptr ? gradientLines : 0;
    eventTableLine = static_cast<PumpLuskEventSegment*>(events);
    numEventLines = events != nullptr ? eventLines : 0;
}

PumpLuskInstrumentMethod* PumpLuskInstrumentMethodData::MakeComObject() const {
    auto* record =
        static_cast<PumpLuskInstrumentMethod*>(CoTaskMemAlloc(sizeof(PumpLuskInstrumentMethod)));
    if (record == nullptr) return nullptr;
    *record = *this;
    // The assignment above left the record pointing at this object's heap arrays, which must not
    // reach CoTaskMemFree.
    void* gradient = nullptr;
    void* events = nullptr;
    if (numGradientLines > 0) {
        MakeComArray(&gradient, gradientLine, numGradientLines, kGradientLineSize);
    }
    if (numEventLines > 0) MakeComArray(&events, eventTableLine, numEventLines, kEventLineSize);
    record->gradientLine = static_cast<PumpLuskGradientSegment*>(gradient);
    // When memory runs short for an array, the record is still returned, with that array null and
    // its count 0.
    record->numGradientLines = gradient != nullptr ? numGradientLines : 0;
    record->eventTableLine = static_cast<PumpLuskEventSegment*>(events);
    record->numEventLines = events != nullptr ? numEventLines : 0;
    return record;
}

void PumpLuskInstrumentMethodData::DestroyComObject(PumpLuskInstrumentMethod* record) {
    if (record == nullptr) return;
    // The arrays go first, as their pointers are read from the record; CoTaskMemFree ignores null.
    CoTaskMemFree(record->gradientLine);
    CoTaskMemFree(record->eventTableLine);
    CoTaskMemFree(record);
}
