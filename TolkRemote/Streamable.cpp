#include "TolkRemote/Streamable.h"

Streamable::~Streamable() = default;

void Streamable::AttachOwnBuffer() {
    m_ownBuffer = std::make_unique<unsigned char[]>(kBufferSize);  // zero-filled
    m_stream.SetBuffer(m_ownBuffer.get(), kBufferSize);
}
