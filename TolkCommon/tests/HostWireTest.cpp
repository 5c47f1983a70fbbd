// The records of the host interfaces on the local-server wire: the least a
// record takes, which bounds the count a client accepts, and the reply of
// GetFunctions as the stub writes it and the proxy reads it.
#include <gtest/gtest.h>

#include "Platform/com/Bstr.h"
#include "Platform/com/TaskMemory.h"
#include "TolkCommon/instrument/HostWire.h"

namespace {

using namespace tolk::host_wire;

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

}  // namespace
