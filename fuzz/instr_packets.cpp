// What an Ixtal pump or the Rivok organizer sends back in a packet, as the
// pump-system server's records read it: the organizer's status record, or
// an Ixtal gradient or event table of a capacity the input chooses.
//
// Input: one byte that picks the record, one byte of table capacity (0 to
// 40), then the packet as received (header, payload, checksum).

#include "TolkCommon/packets/HStream.h"
#include "TolkInstr/ixtal/IxtalTables.h"
#include "TolkInstr/rivok/RivokStatus.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/PacketInput.h"

namespace {

using tolk::fuzz::Check;
using tolk::fuzz::FuzzInput;

template <class Table>
void DecodeTable(HStream& stream, int capacity) {
    Table table;
    table.Resize(capacity);
    table.EncodeDecode(stream);
    Check(table.Count() <= table.Capacity(), "a decoded count fits its table");
    Check(capacity > 0 || table.Count() == 0, "a table without rows reads none");
    // What was read encodes again within the rows it holds.
    HStream out(true, 4096);
    table.EncodeDecode(out);
    Check(out.BytesEncoded() == (capacity > 0 ? 2 + 13 * table.Count() : 0),
          "a table encodes its count and its rows");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput input(data, size);
    const size_t record = input.Choice(3);
    const int capacity = static_cast<int>(input.Choice(41));
    HStream stream(false, 1024);
    ReceivePacket(input, stream);
    const unsigned int payload = stream.BytesLeft();
    switch (record) {
        case 0: {
            CRivokStatus status;
            status.EncodeDecode(stream);
            break;
        }
        case 1:
            DecodeTable<IxtalGradientTable>(stream, capacity);
            break;
        default:
            DecodeTable<IxtalEventTable>(stream, capacity);
            break;
    }
    Check(stream.BytesEncoded() >= 0 && static_cast<unsigned int>(stream.BytesEncoded()) <= payload,
          "more payload decoded than was received");
    return 0;
}
