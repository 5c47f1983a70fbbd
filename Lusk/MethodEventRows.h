// The rows of a pump module's event table (ZolanEvents) as the Lusk and
// Fennick drivers take them from the method document and write them back.
//
// A row is its time, its event (the target), its action and its parameter.
// The event and the action are the values of their choices, -1 for a text
// that names none. A flow event (targets 7 to 9, "Set Flow A" to "Set Flow
// C") carries its new flow in mL/min as its parameter: the method editor
// writes that flow into Parameter1 as a number, so the flow is read from
// Parameter1 when its whole text is a number and from Parameter2 otherwise;
// written back, it goes into both. Every other row keeps its action in
// Parameter1 and its parameter in Parameter2.
#pragma once

class ZolanEvents;

struct MethodEventRow {
    float time = 0;
    int event = -1;
    int action = -1;
    float parameter = 0;
};

// Whether a target is the flow change of pump A, B or C.
bool IsFlowEvent(int event);

// Writes `value` into the cell of `row` of a table column. A column skips a
// write of the value it read last, and an empty cell of a new row may read
// as a value (an "Initial" 0, or the text read before); so it forgets what
// it read first.
template <class Column, class Value>
void WriteCell(Column& column, int row, Value value) {
    auto cell = column[row];
    column.ResetValue();
    cell = value;
}

// Row `row` of the table.
MethodEventRow ReadEventRow(ZolanEvents& events, int row);

// Appends a row to the table and fills it; false, and no row, when the
// table takes none. The event column needs the choices of the row's event
// (PexinParameters::AddFlowEventChoices for the flow events); a value
// without a choice leaves its cell empty.
bool AppendEventRow(ZolanEvents& events, const MethodEventRow& row);
