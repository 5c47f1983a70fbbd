// The base of every payload object: it owns a Stream (and usually the packet
// buffer behind it) and moves its fields through that Stream in the Stream's
// direction. The transport calls EncodeDecode before it completes and sends
// a request, and again after it has assigned the received reply.
#pragma once

#include <memory>

#include "TolkRemote/Stream.h"

class Streamable {
public:
    static constexpr int kBufferSize = Stream::kDefaultCapacity;

    virtual ~Streamable();
    Streamable(const Streamable&) = delete;
    Streamable& operator=(const Streamable&) = delete;

    // Moves the payload's fields through the Stream.
    virtual void EncodeDecode() = 0;

    Stream& GetStream() { return m_stream; }
    // Gives a zero-filled buffer of `size` bytes (10000 by default), owned by
    // this object, to the Stream. A reply taken in later is cut to it.
    void AttachOwnBuffer(size_t size = kBufferSize);
    void SetCapacity(int capacity) { m_stream.SetCapacity(capacity); }
    // Non-zero: decoding; 0: encoding.
    void SetDecoding(int decoding) { m_stream.SetDirection(decoding != 0 ? 0 : 1); }
    // Takes a received reply into this object's own buffer.
    void Assign(const Stream& received) { m_stream = received; }
    void CompletePacket(int command) { m_stream.CompletePacket(command); }

protected:
    // An encoding Stream without a buffer, byte count 0, owning nothing.
    Streamable() = default;

    Stream m_stream;

private:
    std::unique_ptr<unsigned char[]> m_ownBuffer;
};
