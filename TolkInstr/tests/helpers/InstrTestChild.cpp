// The second process of the pump-system server's tests. It says what it did
// on its output and keeps what it holds until its input ends:
//   InstrTestChild area       opens the shared status area of "Vordel_1",
//       counts itself in and reports "instance=<n>"; then, per input line,
//       "reset" sets the ResetComms flag, "suspend" and "resume" set and
//       clear the Suspended flag, "flags" reports "reset=<0|1>
//       suspended=<0|1>"; each command reports "done"
//   InstrTestChild object     makes a pump-system object and reports
//       "instance=<n>"; then, per input line, "identify <bits>" identifies
//       it as "Vordel_1" with the option bits and reports "hr=<result>",
//       "poll" polls its status and reports "state=<name> errors=<0|1>
//       xml=<null|text>"
//   InstrTestChild classes    makes and releases a pump-system object
//       through CoCreateInstance of the registered class, reports
//       "hr=<result> name=<application name>" and ends
#include <iostream>
#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/com/ClassObjects.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"
#include "TolkInstr/server/VordelInstr.h"
#include "TolkInstr/server/VordelInstrStatusArea.h"
#include "TolkInstr/server/ZolanApplication.h"
#include "TolkInstr/server/ZolanClass.h"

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

int ServeObject() {
    CComPtr<IInstrument> object;
    if (CVordelInstr::Create(tolk::IidOf<IInstrument>(), reinterpret_cast<void**>(&object)) != S_OK)
        return 1;
    std::cout << "instance=" << static_cast<CVordelInstr*>(object.p)->InstanceNumber() << std::endl;
    for (std::string command; std::getline(std::cin, command);) {
        if (command.rfind("identify ", 0) == 0) {
            CComBSTR name("Vordel_1");
            std::cout << "hr=" << object->Identify(name, std::stol(command.substr(9))) << std::endl;
        } else if (command == "poll") {
            _InstrStatus state = INSTR_UNKNOWN;
            bool errors = false;
            CComBSTR xml;
            object->GetStatusDetail(&state, &errors, &xml);
            std::cout << "state=" << InstrumentObjectCommon::StrInstrStatus(state)
                      << " errors=" << errors << " xml=" << (xml ? xml.ToUtf8() : "null")
                      << std::endl;
        } else {
            return 2;
        }
    }
    return 0;
}

int UseClasses() {
    CComPtr<IInstrument> object;
    const HRESULT hr =
        CoCreateInstance(CLSID_Zolan, nullptr, CLSCTX_INPROC_SERVER, tolk::IidOf<IInstrument>(),
                         reinterpret_cast<void**>(&object));
    std::cout << "hr=" << hr << " name=" << ZolanApplicationName() << std::endl;
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 2 ? argv[1] : "";
    if (mode == "--help") {
        std::cout << "usage: InstrTestChild area|object|classes" << std::endl;
        return 0;
    }
    if (mode == "area") return ServeArea();
    if (mode == "object") return ServeObject();
    if (mode == "classes") return UseClasses();
    std::cerr << "InstrTestChild: unknown arguments (try --help)" << std::endl;
    return 2;
}
