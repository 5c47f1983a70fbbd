// A reply of the Pexin module on the bus, read by every reader of its
// replies (status, error, presence, pressure, flows, outputs, autosampler
// message, identification and version), as the driver and the server read
// what a module answers.
//
// Input: the reply as received.
#include <string>
#include <string_view>

#include "PexinProtocol/PexinReplies.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using tolk::fuzz::Check;
    const std::string_view reply(reinterpret_cast<const char*>(data), size);
    pexin::StatusWord(reply);
    pexin::RunState(reply);
    pexin::ErrorCounts(pexin::ErrorCode(reply), true);
    pexin::PumpPresent(reply);
    pexin::PressurePsi(reply);
    pexin::ReadFlowCounts(reply);
    pexin::OutputBits(reply);
    pexin::IdentifiesAsPexin(reply);
    pexin::AnswersIdentification(reply);

    const std::string_view message = pexin::AutosamplerMessage(reply);
    Check(message.empty() || (message.data() >= reply.data() &&
                              message.data() + message.size() <= reply.data() + reply.size()),
          "an autosampler message outside the reply");
    Check(pexin::VersionText(reply).size() <= 5, "a version longer than nn.nn");
    return 0;
}
