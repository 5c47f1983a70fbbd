// One request or one reply of an instrument transaction: a packet stream of
// 8192 bytes with the command number it was built for and a description.
//
// A transaction: encode the request's payload into GetStream(), then
// BuildRequest(command); Reset() the reply and set it to decoding; the
// connection sends the request, reads the reply into the reply's buffer and
// interprets it; the caller checks the reply code and decodes the payload
// with the same sequence of `+=` calls that would encode it.
#pragma once

#include <string>

#include "TolkCommon/packets/HStream.h"

class CInstrMsg {
public:
    static constexpr int kBufferBytes = 8192;

    explicit CInstrMsg(const char* description = nullptr);
    CInstrMsg(const CInstrMsg&) = delete;
    CInstrMsg& operator=(const CInstrMsg&) = delete;

    HStream& GetStream() { return m_stream; }
    // Completes a binary request for `command` around the payload encoded so
    // far; GetCommandId() then answers the full number, the packet carries its
    // low 16 bits.
    void BuildRequest(unsigned int command);
    // Makes the message a text command (no response expected); the command id
    // stays as it was.
    void BuildRequest(const unsigned char* text);
    void SetIsEncoding(const bool& encoding) { m_stream.SetIsEncoding(encoding); }
    unsigned int GetCommandId() const { return m_commandId; }
    unsigned char* GetBufferPtr() { return m_stream.GetBufferPtr(); }
    int GetBufferByteCount() const { return m_stream.GetBufferBytes(); }
    // The empty packet, set to encoding.
    void Reset();
    bool HasEncodedData() const { return m_stream.HasEncodedData(); }
    bool HoldsRequestType(const int& code) const { return m_stream.HoldsRequestType(code); }
    int GetErrorCode() const { return m_stream.GetErrorCode(); }
    const char* Description() const { return m_description.c_str(); }

private:
    HStream m_stream{true, kBufferBytes};
    unsigned int m_commandId = 0;
    std::string m_description;
};
