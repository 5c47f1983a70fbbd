#include "RivokDiagnostics/core/MethodTables.h"

namespace rivok {

namespace {

// Step k of a method that steps in tenths of a minute.
float Tenths(int k) {
    return static_cast<float>(k * 0.1);
}

MethodTable Method1() {
    MethodTable table{
        .runTime = 15.01f, .initialSwitches = {0, 1, 2, 3, 4, 0}, .initialValves = {1, 2, 1}};
    table.events = {{0, 7, 2}, {Tenths(1), 7, 1}};
    // Switch targets 1 to 6 on at minutes 1 to 6, off at 7 to 12.
    for (uint8_t value : {1, 0}) {
        for (uint8_t target = 1; target <= 6; ++target) {
            const float minute = target + (value == 1 ? 0 : 6);
            table.events.push_back({minute, target, value});
        }
    }
    table.events.push_back({13, 9, 2});
    table.events.push_back({14, 9, 1});
    return table;
}

MethodTable Method2() {
    MethodTable table{
        .runTime = 3, .initialSwitches = {0, 1, 2, 3, 4, 0}, .initialValves = {1, 2, 2}};
    // Each target 1 to 6 in turn takes the values 1, 2, 3, 0.
    constexpr uint8_t kValues[] = {1, 2, 3, 0};
    int k = 0;
    for (uint8_t target = 1; target <= 6; ++target) {
        for (uint8_t value : kValues) table.events.push_back({Tenths(k++), target, value});
    }
    table.events.push_back({Tenths(k), 6, 2});
    return table;
}

MethodTable Method3() {
    MethodTable table{
        .runTime = 6, .initialSwitches = {0, 1, 2, 3, 4, 0}, .initialValves = {2, 1, 11}};
    // Targets 7 and 9 alternate every tenth of a minute: 7 starts at 2 and
    // then goes 1, 2, 1, ...; 9 starts at 11 and then goes 2, 1, 2, ...
    for (int k = 0; k <= 24; ++k) {
        const bool seven = k % 2 == 0;
        const int turn = k / 2;  // the how-manieth event of its target
        uint8_t value;
        if (seven) {
            value = turn == 0 ? 2 : (turn % 2 == 1 ? 1 : 2);
        } else {
            value = turn == 0 ? 11 : (turn % 2 == 1 ? 2 : 1);
        }
        table.events.push_back({Tenths(k), static_cast<uint8_t>(seven ? 7 : 9), value});
    }
    return table;
}

}  // namespace

MethodTable BuiltInMethod(int number) {
    switch (number) {
        case 1:
            return Method1();
        case 2:
            return Method2();
        case 3:
            return Method3();
        default:
            return {};
    }
}

RivokMethodPacket::RivokMethodPacket(int number)
    : DiagPacket(false, kCapacity), m_table(BuiltInMethod(number)) {}

void RivokMethodPacket::EncodeDecode() {
    MethodTable& t = m_table;
    m_stream += t.reserved;
    m_stream += t.runTime;
    for (uint32_t& word : t.initialSwitches) m_stream += word;
    for (uint32_t& word : t.initialValves) m_stream += word;
    m_stream += t.runEvents;
    auto count = static_cast<uint8_t>(t.events.size());
    m_stream += count;
    for (MethodEvent& event : t.events) {
        m_stream += event.time;
        m_stream += event.target;
        m_stream += event.value;
        m_stream += event.pulseWidth;
    }
}

}  // namespace rivok
