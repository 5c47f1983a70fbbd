/*
 * Replaces the payload object's packet buffer and at once points the Stream at the new one, as the
 * old one is freed.
 */
#include "TolkRemote/Streamable.h"

Streamable::~Streamable() = default;

void Streamable::AttachOwnBuffer(size_t size) {
    m_ownBuffer = std::make_unique<unsigned char[]>(size);  // zero-filled
    m_stream.SetBuffer(m_ownBuffer.get(), size);
}
