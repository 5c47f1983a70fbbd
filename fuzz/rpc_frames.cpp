// What a local server or its client receives on a connection: the frames
// cut from the bytes, the message of each body, and the argument values a
// stub reads from a call (BSTRs, records of a task-memory array). A message
// that decodes, encoded again, gives the same message; every value a reader
// allocated is freed whether or not the read went through.
//
// Input: the first byte sets the size of the pieces the bytes arrive in;
// the rest are the bytes received.
#include <string>
#include <string_view>

#include "Platform/rpc/Frames.h"
#include "Platform/rpc/Wire.h"
#include "fuzz/FuzzInput.h"

namespace {

struct Record {
    int32_t id;
    BSTR name;
};

// Reads the payload as a stub would: strings, then an array of records.
void ReadValues(std::string_view payload) {
    tolk::rpc::WireReader in(payload);
    SysFreeString(in.Bstr());
    in.Presence();
    Record* records = nullptr;
    uint32_t count = 0;
    tolk::rpc::ReadTaskArray(
        in, 5, &records, &count,
        [](tolk::rpc::WireReader& r, Record& record) {
            record.id = r.Int32();
            record.name = r.Bstr();
        },
        [](Record& record) { SysFreeString(record.name); });
    tolk::fuzz::Check(records == nullptr || count > 0, "an empty array came back allocated");
    for (uint32_t i = 0; i < count; ++i) SysFreeString(records[i].name);
    CoTaskMemFree(records);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace tolk::rpc;
    using tolk::fuzz::Check;
    tolk::fuzz::FuzzInput input(data, size);
    const size_t piece = input.Byte() % 64 + 1;
    const std::string bytes = input.RestAsText();
    FrameBuffer buffer;
    std::string body;
    for (size_t at = 0; at < bytes.size(); at += piece) {
        buffer.Append(std::string_view(bytes).substr(at, piece));
        FrameBuffer::Next next;
        while ((next = buffer.Take(body)) == FrameBuffer::Next::Body) {
            Check(body.size() <= kMaxFrame, "a body over the limit was cut");
            const std::optional<Message> message = DecodeBody(body);
            if (!message) continue;
            const std::string again = EncodeFrame(*message);
            Check(again.size() == body.size() + 4 && again.compare(4, body.size(), body) == 0,
                  "a message changed between decode and encode");
            ReadValues(message->payload);
        }
        if (next == FrameBuffer::Next::TooLarge) return 0;  // the connection ends here
    }
    return 0;
}
