// A fuzz input's rest as a reply that Remote hands to a payload: at most
// Remote::kReplyBufferSize bytes received (the whole packet: header,
// payload, checksum) in a decoding Stream, assigned to the payload and
// decoded as Remote does after a reply arrived.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "TolkRemote/Remote.h"
#include "TolkRemote/Streamable.h"
#include "fuzz/FuzzInput.h"

namespace tolk::fuzz {

class RemoteReply {
public:
    explicit RemoteReply(FuzzInput& input)
        : m_bytes(Capped(input.RestAsBytes())),
          m_stream(0, m_bytes.data(), m_bytes.size(), static_cast<unsigned>(m_bytes.size())) {}
    RemoteReply(const RemoteReply&) = delete;
    RemoteReply& operator=(const RemoteReply&) = delete;

    void DecodeInto(Streamable& payload) {
        payload.Assign(m_stream);
        payload.EncodeDecode();
    }
    // The reply's command word: 0 or the instrument's error code.
    uint16_t Command() const { return m_stream.GetCommand(); }

private:
    static std::vector<uint8_t> Capped(std::vector<uint8_t> bytes) {
        if (bytes.size() > static_cast<size_t>(Remote::kReplyBufferSize)) {
            bytes.resize(Remote::kReplyBufferSize);
        }
        return bytes;
    }

    std::vector<uint8_t> m_bytes;
    Stream m_stream;
};

// A decoded text of a fixed field ends inside it.
template <size_t N>
void CheckTextInField(const char (&text)[N]) {
    Check(strnlen(text, N) < N, "a decoded text ends inside its field");
}

}  // namespace tolk::fuzz
