// A bus instrument's reply as the bus scan's probe takes it (at most 256
// bytes), read as the answer to "ID" into an instrument's identity, or as
// the Tamber pump's answer to the head-size query.
//
// Input: one byte that picks the reading, then the reply.
#include <cstring>
#include <string>

#include "TolkRemote/BusIdentity.h"
#include "fuzz/FuzzInput.h"

namespace {

using tolk::fuzz::Check;
using tolk::fuzz::FuzzInput;

constexpr size_t kReplySize = 256;

template <size_t N>
void CheckText(const char (&text)[N]) {
    Check(strnlen(text, N) < N, "a read text ends inside its field");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const bool headSize = input.Choice(2) == 1;
    const std::span<const uint8_t> bytes = input.Take(kReplySize);
    const std::string reply(bytes.begin(), bytes.end());
    if (headSize) {
        ReadHeadSize(reply);
        return 0;
    }
    FlashHeader identity;
    const IdReading reading = ReadIdReply(reply, identity);
    CheckText(identity.name);
    CheckText(identity.version);
    CheckText(identity.serialNumber);
    if (reading == IdReading::Identified) {
        Check(identity.name[0] != '\0', "an identified instrument has a name");
        Check(std::strcmp(identity.serialNumber, "?") == 0, "a bus instrument's serial is ?");
        Check(identity.modelId == BusModelUnknown ||
                  FindBusModel(static_cast<BusModelId>(identity.modelId)) != nullptr,
              "the model identifier is one of the table's");
        Check(identity.modelId != BusModelVarrow, "a Varrow detector is listed as the Quillon");
    } else {
        Check(identity.name[0] == '\0' && identity.modelId == 0,
              "an unidentified reply leaves the identity as it was");
    }
    return 0;
}
