// What an IEEE-488 board library answers, as the Pexin server's bus takes
// it: the library is a scripted stand-in (fuzz/standin/ScriptedLibGpib.cpp)
// found as "libgpib.so.0" by the board backend's own dlopen, so every
// status word, error code, byte count and byte read comes from the input.
// Whatever the library says, a reply holds no more than the buffer the
// query gave the library, and a failed transfer leaves no reply.
//
// Input: one byte that picks the module's address, one byte the number of
// transfers (at most 8) and one byte per transfer (a write, a query with a
// buffer of 0 to 127 bytes, a device or group trigger), then the library's
// answers as the stand-in reads them.
#include <dlfcn.h>
#include <stdlib.h>

#include <string>

#include "BuildTreePaths.h"
#include "Pexin/PexinServerBus.h"
#include "fuzz/PrivateHome.h"

namespace {

using tolk::fuzz::Check;
using tolk::fuzz::FuzzInput;

using ScriptFunction = void (*)(const uint8_t*, size_t);

// The stand-in, loaded by its path before the backend asks for
// "libgpib.so.0": the name matches the library's own, so the backend's
// dlopen finds this one and resolves its entries as it would a board's.
ScriptFunction LoadStandIn() {
    static const ScriptFunction script = [] {
        tolk::fuzz::UsePrivateHome();
        ::unsetenv("TOLK_GPIB_BUS");
        void* library = ::dlopen(GPIB_STANDIN_PATH, RTLD_NOW | RTLD_GLOBAL);
        Check(library != nullptr, "the scripted board library loads");
        return reinterpret_cast<ScriptFunction>(::dlsym(library, "ScriptGpibAnswers"));
    }();
    Check(script != nullptr, "the scripted board library takes a script");
    return script;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const ScriptFunction script = LoadStandIn();
    FuzzInput input(data, size);
    const int address = static_cast<int>(input.Choice(31));
    const size_t transfers = input.Choice(9);
    uint8_t steps[8] = {};
    for (size_t i = 0; i < transfers; ++i) steps[i] = input.Byte();
    const std::string answers = input.RestAsText();
    script(reinterpret_cast<const uint8_t*>(answers.data()), answers.size());

    {
        PexinServerBus bus(address);
        for (size_t i = 0; i < transfers; ++i) {
            const int secondary = steps[i] >> 2 & 0x3;
            switch (steps[i] & 0x3) {
                case 0:
                    bus.Put(secondary, "S");
                    break;
                case 1: {
                    std::string reply = "earlier reply";
                    const int capacity = steps[i] >> 1;
                    const bool read = bus.Query(secondary, "Q", &reply, capacity, capacity);
                    Check(reply.size() <= static_cast<size_t>(capacity),
                          "a reply holds no more than its buffer");
                    Check(read || reply.empty(), "a failed query leaves no reply");
                    break;
                }
                default:
                    bus.Trigger((steps[i] & 0x3) == 3);
                    break;
            }
        }
    }
    script(nullptr, 0);
    return 0;
}
