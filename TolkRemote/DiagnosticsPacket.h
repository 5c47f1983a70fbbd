// The base of the diagnostics programs' packets over the remote library's
// Stream frame: a 16-bit command word, a 16-bit length word (payload + 6),
// the payload and a 16-bit additive checksum, all little-endian, carried by
// Remote over HTTP (TolkRemote/Stream.h). Each program names its own buffer
// size, commands and payloads.
//
// A packet is a request (it encodes its members) or a reply (the received
// payload is decoded into its members) over a buffer of `BufferBytes` of its
// own. Its capacity is the largest payload it may encode: a request field
// that would pass it sets the stream's overflow flag and is skipped, and
// Remote then sends nothing. A reply is decoded within the bytes received (a
// longer one is cut to the buffer) and each text within its field; fields
// beyond the reply read as zeros. A reply whose exchange failed keeps the
// values it was constructed with.
#pragma once

#include <cstddef>

#include "TolkRemote/Streamable.h"

template <size_t BufferBytes>
class DiagnosticsPacket : public Streamable {
public:
    static constexpr size_t kBufferBytes = BufferBytes;

    // false: a request that encodes its members; true: a reply that decodes
    // into them.
    void SetDirection(bool reply) { SetDecoding(reply ? 1 : 0); }
    // The packet's own zero-filled buffer, position behind the header.
    void AllocateBuffer() { AttachOwnBuffer(kBufferBytes); }

protected:
    DiagnosticsPacket(bool reply, int capacity) {
        SetDirection(reply);
        AllocateBuffer();
        SetCapacity(capacity);
    }
};
