// The records of the host interfaces on the local-server wire: the least a
// record takes, which bounds the count a client accepts; the reply of
// GetFunctions as the stub writes it and the proxy reads it; and a reply with
// an array out, which the caller walks by the count out before it, so the
// records must match that count.
#include "TolkCommon/instrument/HostWire.h"

#include <gtest/gtest.h>

#include <vector>

#include "Platform/com/Bstr.h"
#include "Platform/com/TaskMemory.h"

namespace tolk::host_wire {
namespace {

// The bytes of a record with every text null: the least it takes.
template <class T>
size_t LeastBytes() {
    WireWriter out;
    WriteRecord(out, T{});
    return out.Bytes().size();
}

TEST(HostWireTest, TheLeastRecordSizeIsWhatARecordWithNullTextsTakes) {
    EXPECT_EQ(kRecordBytes<_InstrErrorInfo>, LeastBytes<_InstrErrorInfo>());
    EXPECT_EQ(kRecordBytes<_InstrFunction>, LeastBytes<_InstrFunction>());
    EXPECT_EQ(kRecordBytes<_InstrChannelInfo>, LeastBytes<_InstrChannelInfo>());
    EXPECT_EQ(kRecordBytes<IID>, LeastBytes<IID>());
    EXPECT_EQ(kRecordBytes<BSTR>, LeastBytes<BSTR>());
}

TEST(HostWireTest, AFunctionsReplyOfFunctionsWithoutNameOrXmlReadsBack) {
    // The stub's side: the count, then the array the object handed out.
    Codec<LONG*> countOut;
    Codec<_InstrFunction**> functionsOut;
    countOut.value = 3;
    functionsOut.count = &countOut.value;
    functionsOut.value = static_cast<_InstrFunction*>(CoTaskMemAlloc(3 * sizeof(_InstrFunction)));
    ASSERT_NE(functionsOut.value, nullptr);
    functionsOut.value[0] = {7, nullptr, nullptr, {true, false}};
    functionsOut.value[1] = {8, nullptr, nullptr, {false, true}};
    functionsOut.value[2] = {9, nullptr, tolk::BstrFromUtf8("<On/>"), {false, false}};
    WireWriter reply;
    countOut.Answer(reply);
    functionsOut.Answer(reply);

    // The proxy's side.
    WireReader in(reply.Bytes());
    LONG count = 0;
    _InstrFunction* functions = nullptr;
    TakeReply(in, &count, &functions);
    ASSERT_TRUE(in.AtEnd());
    ASSERT_EQ(count, 3);
    ASSERT_NE(functions, nullptr);
    EXPECT_EQ(functions[0].id, 7);
    EXPECT_EQ(functions[0].name, nullptr);
    EXPECT_EQ(functions[0].functionXml, nullptr);
    EXPECT_TRUE(functions[0].flags[0]);
    EXPECT_TRUE(functions[1].flags[1]);
    EXPECT_EQ(tolk::BstrToUtf8(functions[2].functionXml), "<On/>");
    FreeArray(functions, static_cast<uint32_t>(count));
}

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
