// What the bus program answers, as a bus client decodes it: the frame
// header's length and the reply body. A reply that decodes, encoded again,
// gives the same reply.
//
// Input: the bytes received on the client's connection.
#include <string_view>

#include "Platform/gpib/BusProtocol.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tolk::gpibwire;
    using tolk::fuzz::Check;
    std::string_view in(reinterpret_cast<const char*>(data), size);
    if (in.size() < 4) return 0;
    const uint32_t length = FrameLength(in.data());
    if (length > kMaxBody || in.size() - 4 < length) return 0;
    const std::optional<Reply> reply = DecodeReply(in.substr(4, length));
    if (!reply) return 0;
    const std::optional<Reply> again = DecodeReply(EncodeReply(*reply));
    Check(again && again->outcome == reply->outcome && again->end == reply->end &&
              again->delayMs == reply->delayMs && again->data == reply->data,
          "a reply changed between decode and encode");
    return 0;
}
