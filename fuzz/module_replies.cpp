// What the Ixtal pump and the Rivok organizer send back, as the module
// adapters' records read it (status, alarm and data replies), and a
// load-method request as the simulated pump and organizer read it
// (IxtalMethodRequest.h, RivokMethodRequest.h).
//
// Input: one byte that picks the record, then the packet as received
// (header, payload, checksum).

#include <cstring>

#include "Simulators/ethernet/IxtalMethodRequest.h"
#include "Simulators/ethernet/ModelPackets.h"
#include "Simulators/ethernet/RivokMethodRequest.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "TolkInstr/ixtal/IxtalRecords.h"
#include "TolkInstr/rivok/RivokRecords.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/PacketInput.h"

namespace {

using tolk::fuzz::Check;
using tolk::fuzz::FuzzInput;

// N is deduced from the array, so the limit is the whole field. strnlen stops there: a 4-byte
// field holding "abc" gives 3 and passes, while four characters without a terminator give 4 and
// fail.
template <size_t N>
void CheckText(const char (&text)[N]) {
    Check(strnlen(text, N) < N, "a decoded text ends inside its field");
}

template <class Alarm>
void DecodeAlarm(HStream& stream) {
    Alarm alarm;
    alarm.EncodeDecode(stream);
    // Both fields must prove terminated before the strcmp below, which reads until it meets a zero
    // byte.
    CheckText(alarm.m_szText);
    CheckText(alarm.m_szNativeText);
    Check(!alarm.ReadFailed() || alarm.Text()[0] == '\0', "a failed alarm read leaves no text");
    // "None" is the text of no alarm.
    const bool alarmText = alarm.Text()[0] != '\0' && std::strcmp(alarm.Text(), "None") != 0;
    // The equality works both ways: an empty text or "None" must be inactive, and any other text
    // active. A failed read, whose text is empty by the check above, must therefore be inactive
    // too.
    Check(alarm.IsActive() == alarmText, "an alarm with a text other than None is active");
}

void DecodeData(HStream& stream) {
    CIxtalPeriodicData data;
    data.EncodeDecode(stream);
    Check(data.m_channelCount <= CIxtalPeriodicData::kMaxChannels, "at most three channels");
    // This covers the whole array, so the counts of channels beyond m_channelCount must stay in
    // range as well.
    for (uint16_t count : data.m_valueCount)
        Check(count <= CIxtalPeriodicData::kMaxValues, "at most 102 values a channel");
    Check(!data.ReadFailed() || data.m_channelCount == 0, "a failed data read keeps no channel");
}

void ReadIxtalMethod(const std::string& packet) {
    const tolk::sim::ModelRequest request = tolk::sim::ReadRequest(packet);
    tolk::rpc::WireReader in(request.payload);
    const std::optional<CIxtalTransmittedMethod> method = tolk::sim::ReadIxtalMethod(in);
    // Ok() is asked after the read, when the reader's state tells whether the payload sufficed. A
    // method from a failed reader breaks this check, and so does no method from a good one.
    Check(method.has_value() == in.Ok(), "a method that ends early is refused");
    if (!method) return;
    CheckText(method->m_solventNameA);
    CheckText(method->m_solventNameB);
    Check(method->m_gradient.Count() <= method->m_gradient.Capacity(), "gradient rows fit");
    Check(method->m_events.Count() <= method->m_events.Capacity(), "event rows fit");
}

void ReadRivokMethod(const std::string& packet) {
    const tolk::sim::ModelRequest request = tolk::sim::ReadRequest(packet);
    tolk::rpc::WireReader in(request.payload);
    const std::optional<CRivokMethod> method = tolk::sim::ReadRivokMethod(in);
    Check(method.has_value() == in.Ok(), "a method that ends early is refused");
    if (method) Check(method->m_eventCount <= method->Capacity(), "event rows fit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const size_t record = input.Choice(7);
    // Records 5 and 6 take the rest of the input as the raw request, so they must return before
    // ReceivePacket draws on the same input.
    if (record == 5) {
        ReadIxtalMethod(input.RestAsText());
        return 0;
    }
    if (record == 6) {
        ReadRivokMethod(input.RestAsText());
        return 0;
    }
    // The stream is a reference obtained from message, which therefore stays in scope until the
    // last check.
    CInstrMsg message;
    HStream& stream = message.GetStream();
    ReceivePacket(input, stream);
    // Taken before any decoding, because it is the upper bound for the final check.
    const unsigned int payload = stream.BytesLeft();
    switch (record) {
        case 0: {
            CIxtalPeriodicStatus status;
            status.EncodeDecode(stream);
            Check(status.ReadFailed() == stream.Failed(), "a short status is a failed read");
            break;
        }
        case 1:
            DecodeAlarm<CIxtalAlarmData>(stream);
            break;
        case 2:
            DecodeData(stream);
            break;
        case 3: {
            CRivokPeriodicStatus status;
            status.EncodeDecode(stream);
            // Any nonzero byte must raise the flag, and zero must leave it clear.
            Check(status.HaveErrors() == (status.m_status.m_remoteAlarms != 0),
                  "the error flag is the remote-alarms byte");
            break;
        }
        default:
            DecodeAlarm<CRivokAlarmData>(stream);
            break;
    }
    // The sign is tested first because the cast would turn -1 into a huge unsigned number. With a
    // payload of 20, a count of 20 passes and 21 fails.
    Check(stream.BytesEncoded() >= 0 && static_cast<unsigned int>(stream.BytesEncoded()) <= payload,
          "more payload decoded than was received");
    return 0;
}
