// The frames of the local-server wire, between a client's connection and the
// server program of a class.
//
// A frame is its body length (32 bits, little-endian; at most kMaxFrame)
// followed by the body. A body starts with its kind (one byte); the fields
// after it, in the order of Message (fields of Wire.h):
//   Create          call id, class id, interface id      -> Reply: new object
//   LockServer      call id, class id, lock (bool)       -> Reply
//   QueryInterface  call id, object, interface id        -> Reply: new object
//   Call            call id, object, method, arguments   -> Reply: results
//   Release         object                                (no reply)
//   Reply           call id, HRESULT, object, results
// An object is a 32-bit number of the server's table of the connection, 0 for
// none; each Create or QueryInterface that answers one makes a new entry,
// which the client's one Release ends. Arguments and results run to the end
// of the body. A body that does not decode, or a frame over the limit, ends
// the connection that carried it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/com/Guid.h"

namespace tolk::rpc {

// Largest body either side accepts.
inline constexpr uint32_t kMaxFrame = 16u << 20;
// The bytes of a Call's or a Reply's body before its arguments or results.
inline constexpr uint32_t kFrameHead = 13;

enum class Kind : uint8_t {
    Create = 1,
    LockServer = 2,
    QueryInterface = 3,
    Call = 4,
    Release = 5,
    Reply = 6,
};

struct Message {
    Kind kind = Kind::Reply;
    uint32_t callId = 0;
    GUID guid{};  // the class (Create, LockServer) or the interface (QueryInterface)
    IID iid{};    // the interface asked of a new object (Create)
    bool lock = false;
    uint32_t object = 0;
    uint32_t method = 0;
    HRESULT hr = S_OK;
    std::string payload;  // arguments (Call) or results (Reply)
};

// The body lengths that a request of the kind can have: exactly its fields'
// for the fixed kinds, from its fields' up to kMaxFrame for a Call, whose
// arguments vary; nothing for a reply or an unknown kind, which no client
// sends.
struct LengthRange {
    uint32_t least = 0;
    uint32_t most = 0;
};
std::optional<LengthRange> RequestLengths(Kind kind);

// The whole frame of the message, length first.
std::string EncodeFrame(const Message& message);
// The message of a body; nothing for a body that does not decode.
std::optional<Message> DecodeBody(std::string_view body);

// The bytes received on a connection, cut into frame bodies.
class FrameBuffer {
public:
    enum class Next {
        Body,      // `body` holds the next frame's body
        More,      // no whole frame yet
        TooLarge,  // a frame announced a body over kMaxFrame
    };
    // The frame under way: its announced body length and the part of its
    // body received so far.
    struct Partial {
        uint32_t length = 0;
        std::string_view head;
    };

    void Append(std::string_view bytes) { m_bytes.append(bytes); }
    Next Take(std::string& body);
    // Nothing before the next frame's length has come.
    std::optional<Partial> Pending() const;
    // The bytes received and not yet taken.
    size_t Held() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

}  // namespace tolk::rpc
