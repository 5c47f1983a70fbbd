// A process with neither a simulated bus nor the board library: prints each
// report it gets ("report: TEXT") and, for a few calls, what they gave
// ("NAME RESULT STATUS ERROR"), then ends.
#include <cstdio>
#include <cstdlib>

#include "Platform/gpib/Gpib.h"

int main() {
    unsetenv("TOLK_GPIB_BUS");
    tolk::SetGpibReporter(
        [](const std::string& message) { std::printf("report: %s\n", message.c_str()); });
    char buffer[8];
    const struct {
        const char* name;
        int (*call)(char*);
    } calls[] = {
        {"ibfind", [](char*) { return tolk::ibfind("GPIB0"); }},
        {"ibdev", [](char*) { return tolk::ibdev(0, 4, tolk::NO_SAD, tolk::T3s, 1, 0); }},
        {"SendIFC", [](char*) { return tolk::SendIFC(0); }},
        {"Receive",
         [](char* b) { return tolk::Receive(0, tolk::MakeAddr(4, 0), b, 8, tolk::STOPend); }},
    };
    for (const auto& c : calls) {
        int result = c.call(buffer);
        std::printf("%s %d %d %d\n", c.name, result, tolk::ibsta(), tolk::iberr());
    }
    return 0;
}
