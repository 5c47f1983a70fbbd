/*
 * Wraps one packet stream as a message: building a request turns the stream to encoding and frames
 * it, and a reset returns it to encoding.
 */
#include "TolkCommon/packets/InstrMsg.h"

CInstrMsg::CInstrMsg(const char* description) : m_description(description ? description : "") {}

void CInstrMsg::BuildRequest(unsigned int command) {
    m_stream.SetIsEncoding(true);
    m_commandId = command;
    m_stream.CompletePacket(command);
}

void CInstrMsg::BuildRequest(const unsigned char* text) {
    m_stream.SetIsEncoding(true);
    m_stream.CompletePacket(text, false);
}

void CInstrMsg::Reset() {
    m_stream.Reset();
    m_stream.SetIsEncoding(true);
}
