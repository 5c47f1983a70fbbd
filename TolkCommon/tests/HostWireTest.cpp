// A proxy's reading of a reply with an array out: the caller walks the
// array by the count out before it, so the records must match that count.
#include "TolkCommon/instrument/HostWire.h"

#include <gtest/gtest.h>

#include <vector>

namespace tolk::host_wire {
namespace {

// A reply of GetErrorInfo: the count out, then `records` error entries.
std::string ErrorInfoReply(int32_t count, uint32_t records) {
    WireWriter out;
    out.Int32(count);
    std::vector<_InstrErrorInfo> entries(records);
    for (_InstrErrorInfo& entry : entries) entry = {eInstrAlarmError, 7, nullptr};
    rpc::WriteArray(out, entries.data(), records,
                    [](WireWriter& w, const _InstrErrorInfo& e) { WriteRecord(w, e); });
    return out.Take();
}

TEST(HostWireTest, ArrayRecordsMustMatchTheCountBeforeThem) {
    struct Case {
        int32_t count;
        uint32_t records;
        bool decodes;
    };
    const Case cases[] = {
        {2, 2, true},   // as a stub writes it
        {3, 0, true},   // the object gave a count and no array
        {-1, 0, true},  // a negative count and no array
        {3, 1, false},  // the caller would walk past the array
        {0, 2, false},  // records the caller would never free
        {1, 2, false},
    };
    for (const Case& c : cases) {
        const std::string bytes = ErrorInfoReply(c.count, c.records);
        WireReader reply(bytes);
        LONG count = 0;
        _InstrErrorInfo* entries = nullptr;
        TakeReply(reply, &count, &entries);
        EXPECT_EQ(reply.AtEnd(), c.decodes) << c.count << " " << c.records;
        EXPECT_EQ(entries != nullptr, c.decodes && c.records > 0) << c.count << " " << c.records;
        FreeArray(entries, c.decodes ? c.records : 0);
    }
}

TEST(HostWireTest, ArrayWithoutItsCountTakesTheRecordsAsTheyCome) {
    const std::string bytes = ErrorInfoReply(5, 2).substr(4);
    WireReader reply(bytes);
    _InstrErrorInfo* entries = nullptr;
    TakeReply(reply, static_cast<LONG*>(nullptr), &entries);
    EXPECT_TRUE(reply.AtEnd());
    EXPECT_NE(entries, nullptr);
    FreeArray(entries, 2);
}

}  // namespace
}  // namespace tolk::host_wire
