// The packets of the Rivok diagnostics program over the remote library's
// Stream frame: a 16-bit command word, a 16-bit length word (payload + 6),
// the payload and a 16-bit additive checksum, all little-endian, carried by
// Remote over HTTP (TolkRemote/Stream.h).
//
// A DiagPacket is a request (it encodes its members) or a reply (the
// received payload is decoded into its members) over a 2000-byte buffer of
// its own. Its capacity is the largest payload it may encode: a request
// field that would pass it sets the stream's overflow flag and is skipped,
// and Remote then sends nothing. A reply is decoded within the bytes
// received (a longer one is cut to the buffer) and each text within its
// field; fields beyond the reply read as zeros. A reply whose exchange
// failed keeps the values it was constructed with.
#pragma once

#include <cstddef>

#include "TolkRemote/Streamable.h"

namespace rivok {

// The command word of each exchange with the organizer. Sends go through
// Remote::SendData with a 25-ms reply delay (the reply is dropped), reads
// through Remote::ReceiveData without delay.
namespace RivokCommand {
inline constexpr int SetSerialNumber = 2;          // send RivokSerialNumberPacket
inline constexpr int ResetMethod = 12;             // send the empty request
inline constexpr int StartMethod = 15;             // send the empty request
inline constexpr int StopMethod = 16;              // send the empty request
inline constexpr int GetAlarmData = 18;            // read RivokAlarmPacket
inline constexpr int GetInstrumentInfo = 20;       // read RivokInfoPacket
inline constexpr int GetStatus = 21;               // read RivokPacket
inline constexpr int LoadMethod = 22;              // send RivokMethodPacket
inline constexpr int IdentifyOn = 40;              // send RivokIdentifyPacket
inline constexpr int IdentifyOff = 41;             // send the empty request
inline constexpr int ToggleAnalyticalPrep = 1000;  // send the empty request
inline constexpr int NextColumn = 1001;            // send the empty request
inline constexpr int Toggle1 = 1002;               // column selection valve
inline constexpr int Toggle2 = 1003;               // Toggle2 to Toggle7: switches 1 to 6
inline constexpr int Toggle7 = 1008;
inline constexpr int GetInfo2 = 1009;            // read RivokInfo2Packet
inline constexpr int GetValveStatistics = 1010;  // read ValveStatisticsPacket
}  // namespace RivokCommand

class DiagPacket : public Streamable {
public:
    static constexpr size_t kBufferBytes = 2000;

    // false: a request that encodes its members; true: a reply that decodes
    // into them.
    void SetDirection(bool reply) { SetDecoding(reply ? 1 : 0); }
    // The packet's own 2000-byte buffer, position behind the header.
    void AllocateBuffer() { AttachOwnBuffer(kBufferBytes); }

protected:
    DiagPacket(bool reply, int capacity) {
        SetDirection(reply);
        AllocateBuffer();
        SetCapacity(capacity);
    }
};

}  // namespace rivok
