/*
 * Turns messages into length-prefixed frames and cuts a received byte stream back into messages. A
 * sender calls EncodeFrame; a receiver appends bytes to a FrameBuffer, calls Take until it has no
 * whole body left, and gives each body to DecodeBody. The switches of EncodeFrame and DecodeBody
 * must list the same fields in the same order for each kind. RequestLengths measures EncodeFrame's
 * own output, so it follows a change of the fields by itself.
 */
#include "Platform/rpc/Frames.h"

#include "Platform/rpc/Wire.h"

namespace tolk::rpc {

namespace {

// What an emptied buffer may keep of its room.
constexpr size_t kKeptRoom = 64 * 1024;

}  // namespace

std::string EncodeFrame(const Message& message) {
    WireWriter body;
    body.UInt8(static_cast<uint8_t>(message.kind));
    switch (message.kind) {
        case Kind::Create:
            body.UInt32(message.callId);
            body.Guid(message.guid);
            body.Guid(message.iid);
            break;
        case Kind::LockServer:
            body.UInt32(message.callId);
            body.Guid(message.guid);
            body.Bool(message.lock);
            break;
        case Kind::QueryInterface:
            body.UInt32(message.callId);
            body.UInt32(message.object);
            body.Guid(message.guid);
            break;
        case Kind::Call:
            body.UInt32(message.callId);
            body.UInt32(message.object);
            body.UInt32(message.method);
            // The payload carries no length, so it must stay the last field: the reader takes all
            // that remains.
            body.Raw(message.payload);
            break;
        case Kind::Release:
            body.UInt32(message.object);
            break;
        case Kind::Reply:
            body.UInt32(message.callId);
            body.Int32(message.hr);
            body.UInt32(message.object);
            body.Raw(message.payload);
            break;
    }
    WireWriter frame;
    // The length counts the body alone. A Release has a body of 5 bytes (kind and object), so its
    // frame takes 9.
    frame.UInt32(static_cast<uint32_t>(body.Bytes().size()));
    frame.Raw(body.Bytes());
    return frame.Take();
}

std::optional<Message> DecodeBody(std::string_view body) {
    WireReader in(body);
    Message message;
    // The byte may match no enumerator; such a kind ends in the default case.
    message.kind = static_cast<Kind>(in.UInt8());
    switch (message.kind) {
        case Kind::Create:
            message.callId = in.UInt32();
            message.guid = in.Guid();
            message.iid = in.Guid();
            break;
        case Kind::LockServer:
            message.callId = in.UInt32();
            message.guid = in.Guid();
            message.lock = in.Bool();
            break;
        case Kind::QueryInterface:
            message.callId = in.UInt32();
            message.object = in.UInt32();
            message.guid = in.Guid();
            break;
        case Kind::Call:
            message.callId = in.UInt32();
            message.object = in.UInt32();
            message.method = in.UInt32();
            message.payload = in.Rest();
            break;
        case Kind::Release:
            message.object = in.UInt32();
            break;
        case Kind::Reply:
            message.callId = in.UInt32();
            message.hr = in.Int32();
            message.object = in.UInt32();
            message.payload = in.Rest();
            break;
        default:
            return std::nullopt;
    }
    // Refuses leftover bytes in the fixed kinds: a Release body of 6 bytes does not decode.
    if (!in.AtEnd()) return std::nullopt;
    return message;
}

std::optional<LengthRange> RequestLengths(Kind kind) {
    switch (kind) {
        case Kind::Create:
        case Kind::LockServer:
        case Kind::QueryInterface:
        case Kind::Release:
        case Kind::Call: {
            Message empty;
            empty.kind = kind;
            // The 4 bytes taken off are the length prefix. With an empty payload this gives 5 for
            // a Release and 13 for a Call, which is kFrameHead.
            const auto fields = static_cast<uint32_t>(EncodeFrame(empty).size() - 4);
            return LengthRange{fields, kind == Kind::Call ? kMaxFrame : fields};
        }
        case Kind::Reply:
            break;
    }
    return std::nullopt;
}

std::optional<FrameBuffer::Partial> FrameBuffer::Pending() const {
    WireReader header(m_bytes);
    const uint32_t length = header.UInt32();
    // Fewer than four bytes are held, so the length is not known yet.
    if (!header.Ok()) return std::nullopt;
    const std::string_view received = std::string_view(m_bytes).substr(4);
    // The view points into m_bytes and is valid only until the next Append or Take. With 9 bytes
    // held and a length of 20, it shows 5; bytes of a following frame are cut off. The length is
    // given as announced, even above kMaxFrame.
    return Partial{length, received.substr(0, length)};
}

FrameBuffer::Next FrameBuffer::Take(std::string& body) {
    WireReader header(m_bytes);
    const uint32_t length = header.UInt32();
    if (!header.Ok()) return Next::More;
    // Tested before waiting for the body, so a huge announcement is refused at once and not
    // collected. Nothing is removed, so a further Take answers the same.
    if (length > kMaxFrame) return Next::TooLarge;
    if (m_bytes.size() - 4 < length) return Next::More;
    body.assign(m_bytes, 4, length);
    // Only this frame goes: with 14 bytes held and a length of 5, the 5 bytes of the next frame
    // stay.
    m_bytes.erase(0, 4 + size_t{length});
    // A large frame's room is not kept for the small ones after it.
    if (m_bytes.empty() && m_bytes.capacity() > kKeptRoom) std::string().swap(m_bytes);
    return Next::Body;
}

}  // namespace tolk::rpc
