// What a client sends over the bus socket, as the bus program takes it:
// frames cut from the bytes received, each body decoded as a request and
// carried out on a bus with devices at two addresses; every reply must
// decode at the client.
//
// Input: the bytes a client sent on one connection.
#include <memory>
#include <string_view>

#include "Platform/gpib/BusProtocol.h"
#include "Simulators/gpibbus/GpibBus.h"
#include "Simulators/gpibbus/ScriptedDevice.h"
#include "fuzz/FuzzInput.h"

namespace {

using namespace tolk::gpibwire;
using tolk::fuzz::Check;

// An echoing device at 1 and a scripted one at 7, fresh for every input so
// that each input replays alone.
void AttachDevices(tolk::sim::GpibBus& bus) {
    auto scripted = std::make_shared<tolk::sim::ScriptedDevice>();
    scripted->On("*IDN?", "HALVOR,1\n");
    scripted->SetEcho(false);
    bus.Attach(1, std::make_shared<tolk::sim::ScriptedDevice>());
    bus.Attach(7, scripted);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tolk::sim::GpibBus bus;
    AttachDevices(bus);
    std::string_view in(reinterpret_cast<const char*>(data), size);
    while (in.size() >= 4) {
        const uint32_t length = FrameLength(in.data());
        if (length > kMaxBody || in.size() - 4 < length) return 0;
        const std::optional<Request> request = DecodeRequest(in.substr(4, length));
        in.remove_prefix(4 + length);
        Reply reply;
        reply.outcome = Outcome::BadRequest;
        if (request) {
            Check(DecodeRequest(EncodeRequest(*request)).has_value(),
                  "a request, encoded again, does not decode");
            reply = bus.Handle(*request);
        }
        const std::string framed = Frame(EncodeReply(reply));
        Check(FrameLength(framed.data()) == framed.size() - 4, "a reply's frame length is wrong");
        Check(DecodeReply(std::string_view(framed).substr(4)).has_value(),
              "a reply of the bus does not decode");
    }
    return 0;
}
