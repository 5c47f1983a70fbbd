// The second process of the pump-system server's tests. It says what it did
// on its output and keeps what it holds until its input ends:
//   InstrTestChild area       opens the shared status area of "Vordel_1",
//       counts itself in and reports "instance=<n>"; then, per input line,
//       "reset" sets the ResetComms flag, "suspend" and "resume" set and
//       clear the Suspended flag, "flags" reports "reset=<0|1>
//       suspended=<0|1>"; each command reports "done"
#include <iostream>
#include <string>

#include "TolkInstr/server/VordelInstrStatusArea.h"

namespace {

int ServeArea() {
    CVordelInstrStatusArea area;
    std::cout << "instance=" << area.AddInstance("Vordel_1") << std::endl;
    for (std::string command; std::getline(std::cin, command);) {
        if (command == "reset") {
            area.SetResetComms(true, "Vordel_1");
        } else if (command == "suspend" || command == "resume") {
            area.SetSuspended(command == "suspend", "Vordel_1");
        } else if (command == "flags") {
            std::cout << "reset=" << area.IsResetComms("Vordel_1")
                      << " suspended=" << area.IsSuspended("Vordel_1") << std::endl;
        } else {
            return 2;
        }
        std::cout << "done" << std::endl;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "--help") {
        std::cout << "usage: InstrTestChild area" << std::endl;
        return 0;
    }
    if (mode == "area") return ServeArea();
    std::cerr << "InstrTestChild: unknown arguments (try --help)" << std::endl;
    return 2;
}
