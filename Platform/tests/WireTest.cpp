// The local-server wire from byte tables: each value's exact bytes, the
// frames, and what a reader refuses.
#include <gtest/gtest.h>

#include <functional>

#include "Platform/com/CComVariant.h"
#include "Platform/rpc/Frames.h"
#include "Platform/rpc/Wire.h"
#include "Platform/tests/helpers/RpcProbe.h"

namespace tolk::rpc {
namespace {

// Appends byte by byte, so zeros in the list stay in the text instead of ending it. Values above
// 127 keep their bit pattern in the cast to char.
std::string Bytes(std::initializer_list<int> bytes) {
    std::string text;
    for (int byte : bytes) text += static_cast<char>(byte);
    return text;
}

// The next VARIANT of the reader, owned.
CComVariant ReadVariant(WireReader& reader) {
    // The reader returns a raw VARIANT, whose text would belong to the caller. Attach hands it to
    // an owner that frees it, also when the read is one expected to fail.
    VARIANT read = reader.Variant();
    CComVariant owned;
    owned.Attach(&read);
    return owned;
}

TEST(WireTest, ValuesHaveFixedLittleEndianBytes) {
    // Real BSTRs are needed because the length written comes from the allocation and not from a
    // terminator.
    BSTR empty = SysAllocString(u"");
    BSTR text = SysAllocString(u"A\u00E9");
    // Only the address of this variable counts; its value 0 shows that presence is about the
    // pointer and not about what it points to.
    const int present = 0;
    struct Case {
        const char* what;
        std::function<void(WireWriter&)> write;
        std::string bytes;
    };
    // A BSTR is one presence byte, a 32-bit count of UTF-16 units and then the units, so null is a
    // single 0 and empty is 1 with a zero count. A text has no presence byte and counts bytes. A
    // VARIANT starts with its type in two bytes: 3 for VT_I4, 8 for VT_BSTR, 11 for VT_BOOL.
    const Case cases[] = {
        {"uint32", [](WireWriter& w) { w.UInt32(0x01020304); }, Bytes({4, 3, 2, 1})},
        {"int32", [](WireWriter& w) { w.Int32(-2); }, Bytes({0xFE, 0xFF, 0xFF, 0xFF})},
        {"float", [](WireWriter& w) { w.Float(1.0f); }, Bytes({0, 0, 0x80, 0x3F})},
        {"bool", [](WireWriter& w) { w.Bool(true); }, Bytes({1})},
        {"null BSTR", [](WireWriter& w) { w.Bstr(nullptr); }, Bytes({0})},
        {"empty BSTR", [&](WireWriter& w) { w.Bstr(empty); }, Bytes({1, 0, 0, 0, 0})},
        {"BSTR", [&](WireWriter& w) { w.Bstr(text); }, Bytes({1, 2, 0, 0, 0, 0x41, 0, 0xE9, 0})},
        {"GUID",
         [](WireWriter& w) {
             // The first three fields are written as little-endian numbers and so appear reversed;
             // the last eight bytes keep their order.
             w.Guid({0x00112233, 0x4455, 0x6677, {0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF}});
         },
         Bytes({0x33, 0x22, 0x11, 0x00, 0x55, 0x44, 0x77, 0x66, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD,
                0xEE, 0xFF})},
        {"presence",
         [&](WireWriter& w) {
             // One bit per pointer, lowest first: bits 0 and 2 are set and bit 1 is clear, which
             // gives 5.
             w.Presence({&present, nullptr, &present});
         },
         Bytes({5, 0, 0, 0})},
        {"text", [](WireWriter& w) { w.Text("ok"); }, Bytes({2, 0, 0, 0, 'o', 'k'})},
        {"VARIANT I4", [](WireWriter& w) { w.Variant(CComVariant(-2)); },
         Bytes({3, 0, 0xFE, 0xFF, 0xFF, 0xFF})},
        {"VARIANT BOOL", [](WireWriter& w) { w.Variant(CComVariant(true)); }, Bytes({11, 0, 1})},
        {"VARIANT null BSTR",
         [](WireWriter& w) {
             VARIANT value;
             VariantInit(&value);
             value.vt = VT_BSTR;
             value.bstrVal = nullptr;
             w.Variant(value);
         },
         Bytes({8, 0, 0})},
        {"VARIANT reference travels as EMPTY",
         [](WireWriter& w) {
             LONG variable = 5;
             VARIANT value;
             VariantInit(&value);
             // An address in this process means nothing to the process that reads the bytes, so
             // only an empty type is written.
             value.vt = VT_BYREF | VT_I4;
             value.plVal = &variable;
             w.Variant(value);
         },
         Bytes({0, 0})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WireWriter writer;
        c.write(writer);
        EXPECT_EQ(writer.Bytes(), c.bytes);
    }
    // Three BSTRs in a row: 9 bytes of text, 1 byte for null and 5 bytes for an empty one. Reading
    // them in order has to end exactly after the fifteenth byte.
    const std::string received = Bytes({1, 2, 0, 0, 0, 0x41, 0, 0xE9, 0, 0, 1, 0, 0, 0, 0});
    WireReader reader(received);
    BSTR read = reader.Bstr();
    BSTR none = reader.Bstr();
    BSTR blank = reader.Bstr();
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(BstrView(read), u"A\u00E9");
    EXPECT_EQ(none, nullptr);
    // Null and empty stay distinct across the wire. The check stops the test here because the next
    // line needs a text that exists.
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(SysStringLen(blank), 0u);
    for (BSTR s : {empty, text, read, blank}) SysFreeString(s);
}

TEST(WireTest, VariantsOfEveryCrossingTypeReadBack) {
    const CComVariant values[] = {
        CComVariant(),       CComVariant(SHORT{-7}), CComVariant(1 << 30), CComVariant(2.5f),
        CComVariant(-1e300), CComVariant(false),     CComVariant("Säule"), CComVariant("")};
    // All values go into one writer with nothing between them, so a type that reads too many or
    // too few bytes also spoils the values after it.
    WireWriter writer;
    for (const CComVariant& value : values) writer.Variant(value);
    VARIANT null;
    VariantInit(&null);
    null.vt = VT_NULL;
    writer.Variant(null);
    WireReader reader(writer.Bytes());
    for (const CComVariant& value : values) {
        CComVariant read = ReadVariant(reader);
        EXPECT_EQ(read.vt, value.vt);
        EXPECT_EQ(read, value);
    }
    EXPECT_EQ(ReadVariant(reader).vt, VT_NULL);
    EXPECT_TRUE(reader.AtEnd());
}

TEST(WireTest, ReaderRefusesWhatDoesNotFit) {
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(WireReader&)> read;
    };
    // Each row breaks one rule. The count 0x00100001 is 1048577, one more than the limit of
    // 1048576, and Count(0) asks for no bytes per element, so only that limit can refuse it. With
    // Count(1), 3 elements need 3 bytes and 2 are left. A BSTR of 3 units needs 6 bytes where 2
    // follow. Type 13 is VT_UNKNOWN, which does not cross the wire.
    const Case cases[] = {
        {"short integer", Bytes({1, 2, 3}), [](WireReader& r) { r.UInt32(); }},
        {"bool other than 0 or 1", Bytes({2}), [](WireReader& r) { r.Bool(); }},
        {"BSTR longer than the bytes", Bytes({1, 3, 0, 0, 0, 'a', 0}),
         [](WireReader& r) { SysFreeString(r.Bstr()); }},
        {"BSTR presence byte 2", Bytes({2}), [](WireReader& r) { SysFreeString(r.Bstr()); }},
        {"count over the limit", Bytes({0x01, 0x00, 0x10, 0x00}),
         [](WireReader& r) { r.Count(0); }},
        {"count over the bytes left", Bytes({3, 0, 0, 0, 1, 2}), [](WireReader& r) { r.Count(1); }},
        {"text longer than the bytes", Bytes({5, 0, 0, 0, 'a'}), [](WireReader& r) { r.Text(); }},
        {"VARIANT of an interface", Bytes({13, 0, 0, 0, 0, 0, 0, 0, 0, 0}),
         [](WireReader& r) { ReadVariant(r); }},
        {"VARIANT BSTR cut short", Bytes({8, 0, 1, 4, 0, 0, 0, 'a', 0}),
         [](WireReader& r) { ReadVariant(r); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WireReader reader(c.bytes);
        c.read(reader);
        EXPECT_FALSE(reader.Ok());
        // Reads after a failure return zero, even where bytes are left, so a caller can read a
        // whole record and ask Ok() once.
        EXPECT_EQ(reader.UInt32(), 0u);  // a failed reader stays failed
    }
}

// Records whose names are allocated before the array breaks off are freed
// again (the sanitizer run checks that nothing leaks).
TEST(WireTest, TaskArrayBrokenPartWayIsFreed) {
    BSTR name = SysAllocString(u"first");
    // Both records borrow the same name. Writing only reads it, so it is freed once, at the end of
    // the test.
    const ProbeRecord records[] = {{1, name, 1.0f}, {2, name, 2.0f}};
    WireWriter writer;
    WriteArray(writer, records, 2, [](WireWriter& w, const ProbeRecord& r) {
        w.Int32(r.id);
        w.Bstr(r.name);
        w.Float(r.value);
    });
    std::string cut = writer.Take();
    // Removes 3 of the 4 bytes of the last float. By then both names have been read and allocated,
    // so the failure comes when there is the most to free.
    cut.resize(cut.size() - 3);
    WireReader reader(cut);
    // The outputs start with values that are neither null nor zero, so the checks below prove that
    // a failed read resets them.
    ProbeRecord* read = reinterpret_cast<ProbeRecord*>(1);
    uint32_t count = 7;
    // The 9 matches the smallest record: 4 bytes for the id, 1 for a null name and 4 for the
    // value. The last function frees what one record owns and is needed for the records read
    // before the break.
    EXPECT_FALSE(ReadTaskArray(
        reader, 9, &read, &count,
        [](WireReader& r, ProbeRecord& record) {
            record.id = r.Int32();
            record.name = r.Bstr();
            record.value = r.Float();
        },
        [](ProbeRecord& record) { SysFreeString(record.name); }));
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(count, 0u);
    SysFreeString(name);
}

// Values the other side could not read are named with their size and the
// bound they pass, before anything is sent.
TEST(WireTest, ValuesBeyondTheBoundsAreNamed) {
    // One element over the bound; substr(1) drops one and gives a text of exactly the allowed
    // length.
    const std::string units(size_t{kMaxCount} + 1, 'x');
    const struct {
        const char* name;
        std::function<void(WireWriter&)> write;
        // An empty text stands for a writer that stayed within the bounds.
        std::string beyond;
    } cases[] = {
        {"within", [&](WireWriter& out) { out.Text(units.substr(1)); }, ""},
        {"a text of one element more", [&](WireWriter& out) { out.Text(units); },
         "a value of 1048577 elements passes the bound of 1048576"},
        {"an array of one element more", [](WireWriter& out) { out.Count(size_t{kMaxCount} + 1); },
         "a value of 1048577 elements passes the bound of 1048576"},
        {"more bytes than a frame carries",
         [&](WireWriter& out) {
             // Each text is allowed by itself, so only the total can be refused: a 4-byte count
             // and 1048576 bytes make 1048580, and 16 of those make 16777280.
             for (int i = 0; i < 16; ++i) out.Text(units.substr(1));
         },
         "values of 16777280 bytes pass the bound of 16777203"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WireWriter out;
        c.write(out);
        EXPECT_EQ(BeyondBounds(out), c.beyond);
    }
}

TEST(FramesTest, FramesCarryTheirFieldsAndStopAtTheLimit) {
    Message release;
    release.kind = Kind::Release;
    release.object = 7;
    // The first four bytes give the length of the body and do not count themselves: 1 byte for the
    // kind and 4 for the object make 5.
    EXPECT_EQ(EncodeFrame(release), Bytes({5, 0, 0, 0, 5, 7, 0, 0, 0}));

    Message call;
    call.kind = Kind::Call;
    call.callId = 3;
    call.object = 9;
    call.method = 2;
    call.payload = "args";
    Message reply;
    reply.kind = Kind::Reply;
    reply.callId = 3;
    reply.hr = E_NOINTERFACE;
    reply.payload = "results";
    FrameBuffer buffer;
    const std::string both = EncodeFrame(call) + EncodeFrame(reply);
    // Two frames arriving in pieces of three bytes.
    std::vector<Message> decoded;
    std::string body;
    // Pieces of three bytes split even the 4-byte length, so the buffer has to keep an unfinished
    // header as well as an unfinished body. Take is repeated after each piece until it has no
    // whole body left to give.
    for (size_t at = 0; at < both.size(); at += 3) {
        buffer.Append(std::string_view(both).substr(at, 3));
        while (buffer.Take(body) == FrameBuffer::Next::Body) decoded.push_back(*DecodeBody(body));
    }
    // Has to stop the test on failure, since the lines below index both messages.
    ASSERT_EQ(decoded.size(), 2u);
    EXPECT_EQ(decoded[0].kind, Kind::Call);
    EXPECT_EQ(decoded[0].callId, 3u);
    EXPECT_EQ(decoded[0].object, 9u);
    EXPECT_EQ(decoded[0].method, 2u);
    EXPECT_EQ(decoded[0].payload, "args");
    EXPECT_EQ(decoded[1].hr, E_NOINTERFACE);
    EXPECT_EQ(decoded[1].payload, "results");

    FrameBuffer large;
    WireWriter header;
    // Only the length is sent. A frame over the limit is refused from its header, without waiting
    // for its body.
    header.UInt32(kMaxFrame + 1);
    large.Append(header.Bytes());
    EXPECT_EQ(large.Take(body), FrameBuffer::Next::TooLarge);
    // A body with bytes after its last field, and one of no known kind.
    EXPECT_FALSE(DecodeBody(Bytes({5, 7, 0, 0, 0, 0})));
    EXPECT_FALSE(DecodeBody(Bytes({0x7F})));
    // An empty body lacks even the byte that gives the kind.
    EXPECT_FALSE(DecodeBody(""));
}

}  // namespace
}  // namespace tolk::rpc
