/*
 * Exercises an instrument's operations for setting parameters, running diagnostics and reading
 * results, down to the bytes exchanged. A test queues a reply with Answer, calls the operation and
 * then compares the recorded request with an expected payload built from the small byte helpers.
 * The reply has to be queued first, because the whole exchange happens inside the call. Reading
 * operations are also fed malformed replies, after which the caller's variables must be unchanged.
 * The last fixture repeats two exchanges over HTTP, where the complete frame around the payload
 * becomes visible.
 */
#include <functional>
#include <memory>

#include "TolkCommon/instrument/Instrument.h"
#include "TolkCommon/tests/EthernetFixture.h"
#include "TolkCommon/tests/PumpFixture.h"

namespace tolk::testing {
namespace {

class InstrumentServiceTest : public PumpFixture {
protected:
    void SetUp() override {
        PumpFixture::SetUp();
        // The pump works on the fixture's command set through this pointer and not on a copy, so a
        // test can change a command number after connecting and the next call follows it.
        m_pump = std::make_unique<Pump>(&m_commands);
        m_connection = ConnectScripted(*m_pump);
    }
    void TearDown() override {
        // The pump goes before the base fixture is torn down, because it still points to the
        // command set and its connection. From here on m_connection must not be used.
        m_pump.reset();
        PumpFixture::TearDown();
    }
    // The payload of the last request, after checking its command.
    Bytes LastPayload(unsigned command) {
        // EXPECT and not ASSERT, because a fatal assertion needs a function returning void. The
        // explicit return below keeps back() from being called on an empty list, and the test goes
        // on with an empty payload.
        EXPECT_FALSE(m_connection->m_requests.empty());
        if (m_connection->m_requests.empty()) return {};
        const Bytes& request = m_connection->m_requests.back();
        EXPECT_EQ(CommandOf(request), command);
        return RequestPayload(request);
    }
    size_t Sent() const { return m_connection->m_requests.size(); }
    void Answer(const Bytes& payload, uint16_t code = 0) {
        m_connection->QueueReply(ReplyWithCode(code, payload));
    }

    std::unique_ptr<Pump> m_pump;
    // Set by ConnectScripted and only borrowed: the tests use it to queue replies and to read
    // requests, but do not delete it.
    ScriptedConnection* m_connection = nullptr;
};

// The lists are given in the order floats, integers, texts. On the wire the floats come first,
// followed by the integers and texts in pairs, so the k-th integer belongs to the k-th text.
GenericCommand Item(uint16_t id, std::vector<float> floats, std::vector<int32_t> ints = {},
                    std::vector<std::string> strings = {}) {
    GenericCommand item;
    item.m_wId = id;
    item.m_Floats = std::move(floats);
    item.m_Ints = std::move(ints);
    item.m_Strings = std::move(strings);
    return item;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}
Bytes U16(uint16_t value) {
    Bytes bytes;
    AppendU16(bytes, value);
    return bytes;
}
Bytes U32(uint32_t value) {
    Bytes bytes;
    AppendU32(bytes, value);
    return bytes;
}
Bytes F32(float value) {
    Bytes bytes;
    AppendFloat(bytes, value);
    return bytes;
}
Bytes Text(const std::string& text) {
    // A text travels as a 16-bit byte count and its characters, without a terminator: "ab" takes 4
    // bytes and an empty text 2.
    Bytes bytes = U16(static_cast<uint16_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
    return bytes;
}

// The requests of the setting and running operations, byte for byte; each
// is sent once and answers whether it was sent, whatever the reply code.
TEST_F(InstrumentServiceTest, RequestsCarryTheirItemsByteForByte) {
    // A text of 200 characters is longer than SetParameter sends. The expected payload carries the
    // first 131, and both its length prefix and the block length count the shortened text.
    const std::string longText(200, 'x');
    const std::string cut(131, 'x');
    struct Case {
        const char* name;
        std::function<bool(CInstrument&)> call;
        unsigned command;
        Bytes payload;
    };
    const float twoFloats[] = {1.0f, 2.0f};
    const unsigned short ints[] = {5, 0xFFFF};
    const std::string texts[] = {"ab", ""};
    const std::string longTexts[] = {longText};
    const GenericCommand test3 = Item(3, {});
    // The first item has an integer and a text that RunDiagnostic leaves out: its pair count is
    // expected as 0, and its length as 11, which is 7 fixed bytes plus 4 for the float.
    const GenericCommand twoTests[] = {Item(4, {0.5f}, {9}, {"not sent"}), Item(5, {})};
    // 70000 does not fit into the 16 bits an integer has on the wire. The low half is sent, 70000
    // - 65536 = 4464, and the call still succeeds.
    const GenericCommand withPairs = Item(6, {1.0f}, {70000, 2}, {"x", "yz"});
    // In the SetParameter payloads the 16-bit number after the first byte is the payload's own
    // length. Seven bytes are fixed: the first byte, this length, the identifier and two one-byte
    // counts. Two floats make 7 + 8 = 15, or 0x0F. With one float and the pairs (5, "ab") and
    // (0xFFFF, "") it is 7 + 4 + 6 + 4 = 21. RunDiagnosticVer1 instead leaves the one-byte counts
    // at zero and sends 32-bit counts after them.
    const Case cases[] = {
        {"SetParameter floats",
         [&](CInstrument& i) { return i.SetParameter(7, 2, twoFloats); },
         266,
         {0x00, 0x0F, 0x00, 0x07, 0x00, 0x02, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00,
          0x40}},
        {"SetParameter pairs",
         [&](CInstrument& i) { return i.SetParameter(9, 1, twoFloats, 2, ints, texts); }, 266,
         Concat({{0x00},
                 U16(7 + 4 + 6 + 4),
                 U16(9),
                 {0x01, 0x02},
                 F32(1.0f),
                 U16(5),
                 Text("ab"),
                 U16(0xFFFF),
                 Text("")})},
        {"SetParameter text cut to 131 bytes",
         [&](CInstrument& i) { return i.SetParameter(1, 0, nullptr, 1, ints, longTexts); }, 266,
         Concat({{0x00}, U16(7 + 4 + 131), U16(1), {0x00, 0x01}, U16(5), Text(cut)})},
        {"RunDiagnostic one test",
         [&](CInstrument& i) { return i.RunDiagnostic(1, &test3); },
         278,
         {0x00, 0x05, 0x00, 0x01, 0x00, 0x07, 0x00, 0x03, 0x00, 0x00, 0x00}},
        {"RunDiagnostic floats only", [&](CInstrument& i) { return i.RunDiagnostic(2, twoTests); },
         278,
         Concat({{0x00},
                 U16(5),
                 {0x02},
                 {0x00},
                 U16(11),
                 U16(4),
                 {0x01, 0x00},
                 F32(0.5f),
                 {0x00},
                 U16(7),
                 U16(5),
                 {0x00, 0x00}})},
        {"RunDiagnosticVer1", [&](CInstrument& i) { return i.RunDiagnosticVer1(1, &withPairs); },
         278,
         Concat({{0x01},
                 U16(1),
                 {0x01},
                 {0x02},
                 U16(0),
                 U16(6),
                 {0x00, 0x00},
                 U32(1),
                 U32(2),
                 F32(1.0f),
                 U16(70000 & 0xFFFF),
                 Text("x"),
                 U16(2),
                 Text("yz")})},
        {"ResetInstrument", [](CInstrument& i) { return i.ResetInstrument(); }, 269, {}},
    };
    for (const Case& c : cases) {
        // Code 7 must change neither the result nor the bytes. Reading operations differ: there a
        // code other than 0 makes the call fail.
        for (uint16_t code : {uint16_t{0}, uint16_t{7}}) {
            // Comparing with the count before the call shows that one request was sent, with no
            // repetition after a reply that carries an error code.
            const size_t before = Sent();
            Answer({}, code);
            EXPECT_TRUE(c.call(*m_pump)) << c.name;
            EXPECT_EQ(Sent(), before + 1) << c.name;
            EXPECT_EQ(LastPayload(c.command), c.payload) << c.name;
        }
    }

    // Version 2 with the caller's arrays: strings[k] is the k-th text.
    int floatCount = 1, intCount = 2;
    float floats[] = {1.0f};
    // The -1 is expected on the wire as 0xFFFF, its low 16 bits.
    int values[] = {-1, 3};
    std::string first = "a", second = "bc";
    std::string* strings[] = {&first, &second};
    float* floatArray = floats;
    int* intArray = values;
    Answer({});
    ASSERT_TRUE(
        m_pump->SetParameterVer2(3, &floatCount, &intCount, &floatArray, &intArray, strings));
    EXPECT_EQ(LastPayload(266), Concat({{0x02},
                                        U16(1),
                                        U16(3),
                                        {0x00, 0x00},
                                        U32(1),
                                        U32(2),
                                        F32(1.0f),
                                        U16(0xFFFF),
                                        Text("a"),
                                        U16(3),
                                        Text("bc")}));
}

// Arguments the layouts cannot carry fail before anything is sent.
TEST_F(InstrumentServiceTest, UnusableArgumentsSendNothing) {
    // As many items as the call announces, so that the count alone is wrong: a one-byte count ends
    // at 255. The item with 256 floats breaks the same limit one level down.
    std::vector<GenericCommand> many(256);
    const GenericCommand tooManyFloats = Item(1, std::vector<float>(256, 0.0f));
    // The second text has no integer to be paired with, so the layout has no place for it.
    const GenericCommand fewerIntsThanTexts = Item(1, {}, {1}, {"a", "b"});
    // 3000 floats take 12000 bytes. The 32-bit count of this layout could express them, so it is
    // the message size that refuses the item, with a log text of its own.
    const GenericCommand hugeItem = Item(1, std::vector<float>(3000, 0.0f));
    const unsigned short ints[] = {1};
    unsigned short count = 1;
    GenericCommand result;
    struct Case {
        const char* name;
        std::function<bool()> call;
        const char* logged;
    } cases[] = {
        {"null items", [&] { return m_pump->RunDiagnostic(1, nullptr); },
         "Exception in RunDiagnostic"},
        {"256 items", [&] { return m_pump->RunDiagnostic(256, many.data()); },
         "Exception in RunDiagnostic"},
        {"256 floats", [&] { return m_pump->RunDiagnostic(1, &tooManyFloats); },
         "Exception in RunDiagnostic"},
        {"fewer integers than texts",
         [&] { return m_pump->RunDiagnosticVer1(1, &fewerIntsThanTexts); },
         "Exception in RunDiagnosticVer1"},
        {"larger than a message", [&] { return m_pump->RunDiagnosticVer1(1, &hugeItem); },
         "The request does not fit into one message."},
        {"negative count", [&] { return m_pump->SetParameter(1, -1, nullptr); },
         "Exception in SetParameter"},
        {"integers without texts",
         [&] { return m_pump->SetParameter(1, 0, nullptr, 1, ints, nullptr); },
         "Invalid Parameters"},
        {"null count", [&] { return m_pump->GetTestResults(nullptr, &result); },
         "Exception in GetTestResults"},
        {"null results", [&] { return m_pump->GetTestResultsVer1(&count, nullptr); },
         "Exception in GetTestResultsVer1"},
        {"null text", [&] { return m_pump->GetDiagnosticString(nullptr); },
         "Exception in GetDiagnosticString"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(c.call()) << c.name;
        EXPECT_TRUE(LogHas(c.logged)) << c.name;
    }
    // Checked once after all the cases, since the count is never reset: a single request from one
    // of them would show here.
    EXPECT_EQ(Sent(), 0u);
}

TEST_F(InstrumentServiceTest, TestResultsAreAppendedToTheCallersItems) {
    // Two results: the first has identifier 11, one float and one pair, the second identifier 12
    // and no values. The counts are single bytes, and the values follow them directly.
    const Bytes v0Reply = Concat({{0x00},
                                  U16(0),
                                  {0x02},  //
                                  {0x00},
                                  U16(0),
                                  U16(11),
                                  {0x01, 0x01},
                                  F32(2.5f),
                                  U16(4),
                                  Text("ok"),  //
                                  {0x00},
                                  U16(0),
                                  U16(12),
                                  {0x00, 0x00}});
    GenericCommand items[3];
    // A value from before the call shows that results are added to an item's lists and do not
    // replace them: 9 stays in front of the 2.5 received.
    items[0].m_Floats = {9.0f};
    // The count works both ways: it goes in as the room in the array, 3, and comes back as the
    // number of results, 2. After a failed call it keeps the value that went in.
    unsigned short count = 3;
    Answer(v0Reply);
    ASSERT_TRUE(m_pump->GetTestResults(&count, items));
    EXPECT_EQ(LastPayload(277), Bytes{});
    EXPECT_EQ(count, 2);
    EXPECT_EQ(items[0].m_wId, 11);
    EXPECT_EQ(items[0].m_Floats, (std::vector<float>{9.0f, 2.5f}));
    EXPECT_EQ(items[0].m_Ints, std::vector<int32_t>{4});
    EXPECT_EQ(items[0].m_Strings, std::vector<std::string>{"ok"});
    EXPECT_EQ(items[1].m_wId, 12);
    EXPECT_TRUE(items[2].m_Floats.empty());

    // More results than the array holds: nothing is written.
    for (GenericCommand& item : items) m_pump->ClearGenericCommand(&item);
    count = 1;
    Answer(v0Reply);
    EXPECT_FALSE(m_pump->GetTestResults(&count, items));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(items[0].m_wId, 0);
    EXPECT_TRUE(LogHas("The instrument returned 2 test results; the caller has room for 1."));

    count = 3;
    // The payload is the valid one from above, so the reply code 3 alone makes this call fail.
    Answer(v0Reply, 3);
    EXPECT_FALSE(m_pump->GetTestResults(&count, items));
    EXPECT_EQ(items[0].m_wId, 0);
}

TEST_F(InstrumentServiceTest, TestResultsVer1AreCheckedBeforeAnyItemChanges) {
    // Builds one result with identifier 21 and one integer and text pair. The version, the second
    // one-byte count and the float count can be falsified separately, so each bad reply differs
    // from the good one in a single respect.
    auto item = [](uint8_t version, uint8_t reserved, uint32_t floats, Bytes values) {
        return Concat({{version}, U16(0), U16(21), {0x00, reserved}, U32(floats), U32(1), values});
    };
    const Bytes values = Concat({F32(1.5f), U16(8), Text("pass")});
    const Bytes good = Concat({{0x01}, U16(0), {0x01}, item(2, 0, 1, values)});
    // The count 0x40000000 is chosen for its size in bytes: at 4 bytes a float it gives 2^32,
    // which wraps to 0 in 32-bit arithmetic and would pass a careless length check. In the last
    // case the first result is complete and correct, yet it must not reach the caller because the
    // second is absent.
    struct Case {
        const char* name;
        Bytes reply;
        const char* logged;
    } cases[] = {
        {"header version 0", Concat({{0x00}, U16(0), {0x01}, item(2, 0, 1, values)}),
         "Invalid result version. Expecting version 1."},
        {"item version 1", Concat({{0x01}, U16(0), {0x01}, item(1, 0, 1, values)}),
         "Invalid result version. Expecting version 2."},
        {"reserved byte", Concat({{0x01}, U16(0), {0x01}, item(2, 1, 1, values)}),
         "Generic Data contains version 0 or 1 components."},
        {"counts beyond the payload",
         Concat({{0x01}, U16(0), {0x01}, item(2, 0, 0x40000000, values)}),
         "Reply announces more values than it holds."},
        {"text beyond the payload",
         Concat({{0x01}, U16(0), {0x01}, item(2, 0, 1, Concat({F32(1.5f), U16(8), U16(50)}))}),
         "Reply ends inside a text."},
        {"two items announced, one sent", Concat({{0x01}, U16(0), {0x02}, item(2, 0, 1, values)}),
         "Reply ends inside its data."},
    };
    GenericCommand items[2];
    // Shared by all the bad replies and the good one at the end. The text must survive each
    // failure and then stand in front of "pass", so no failed call may have added anything.
    items[0].m_Strings = {"earlier"};
    for (const auto& c : cases) {
        unsigned short count = 2;
        Answer(c.reply);
        EXPECT_FALSE(m_pump->GetTestResultsVer1(&count, items)) << c.name;
        EXPECT_EQ(count, 2) << c.name;
        EXPECT_EQ(items[0].m_Strings, std::vector<std::string>{"earlier"}) << c.name;
        EXPECT_TRUE(LogHas(c.logged)) << c.name;
    }
    EXPECT_TRUE(LogHas("Exception in GetTestResultsVer1"));

    unsigned short count = 2;
    Answer(good);
    ASSERT_TRUE(m_pump->GetTestResultsVer1(&count, items));
    EXPECT_EQ(LastPayload(277), Bytes{});
    EXPECT_EQ(count, 1);
    EXPECT_EQ(items[0].m_wId, 21);
    EXPECT_EQ(items[0].m_Floats, std::vector<float>{1.5f});
    EXPECT_EQ(items[0].m_Ints, std::vector<int32_t>{8});
    EXPECT_EQ(items[0].m_Strings, (std::vector<std::string>{"earlier", "pass"}));
}

// The outputs of a parameter read, owned by the test.
struct ParameterOut {
    // The arrays come from the read operations and belong to the caller, who frees them with
    // delete[]. Null pointers are allowed here, as after a failed read. A copy of this struct
    // would free the arrays twice, so it is passed on by its members.
    ~ParameterOut() {
        delete[] floats;
        delete[] ints;
        delete[] strings;
    }
    // No successful read gives a count of -1, so a test can tell an untouched output from one that
    // was set to 0.
    int floatCount = -1;
    int intCount = -1;
    float* floats = nullptr;
    int* ints = nullptr;
    std::string* strings = nullptr;
};

TEST_F(InstrumentServiceTest, GetParameterReadsTheValuesOfTheAskedIdentifier) {
    ParameterOut out;
    // The reply repeats the identifier 7 and announces two floats and one pair. The integer 65535
    // has all 16 bits set and must come out as 65535, not as -1.
    Answer(Concat(
        {{0x00}, U16(0), U16(7), {0x02, 0x01}, F32(1.0f), F32(-2.0f), U16(65535), Text("max")}));
    ASSERT_TRUE(m_pump->GetParameter(7, &out.floatCount, &out.intCount, &out.floats, &out.ints,
                                     &out.strings));
    EXPECT_EQ(LastPayload(m_commands.m_nGetParameter),
              Concat({{0x00}, U16(1), U16(7), {0x00, 0x00}}));
    ASSERT_EQ(out.floatCount, 2);
    ASSERT_EQ(out.intCount, 1);
    EXPECT_EQ(out.floats[1], -2.0f);
    EXPECT_EQ(out.ints[0], 65535);
    EXPECT_EQ(out.strings[0], "max");

    ParameterOut other;
    // The first reply is well formed but answers for identifier 8 instead of 7. The second
    // announces 3 floats, 12 bytes, and brings only 4.
    const struct {
        Bytes reply;
        const char* logged;
    } failures[] = {
        {Concat({{0x00}, U16(0), U16(8), {0x00, 0x00}}), "GetParameter returns incorrect id."},
        {Concat({{0x00}, U16(0), U16(7), {0x03, 0x00}, F32(1.0f)}),
         "Reply announces more values than it holds."},
    };
    for (const auto& failure : failures) {
        Answer(failure.reply);
        EXPECT_FALSE(m_pump->GetParameter(7, &other.floatCount, &other.intCount, &other.floats,
                                          &other.ints, &other.strings));
        EXPECT_TRUE(LogHas(failure.logged));
        // Counts and pointers must be untouched, so a caller who frees the arrays after a failure
        // frees nothing.
        EXPECT_EQ(other.floatCount, -1);
        EXPECT_EQ(other.floats, nullptr);
    }
}

TEST_F(InstrumentServiceTest, GetParameterVer2TakesTheCountsOfItsLayout) {
    int floatCount = 1, intCount = 1;
    float sentFloats[] = {4.0f};
    int sentInts[] = {2};
    std::string sentText = "q";
    std::string* sentStrings[] = {&sentText};
    // These pointers are inputs and outputs at once. The call sends the values they lead to and
    // then redirects them to new arrays, leaving the local ones alone; the text array is returned
    // through strings[0].
    float* floats = sentFloats;
    int* ints = sentInts;
    std::string** strings = sentStrings;

    Answer(Concat(
        {{0x02}, U16(0), U16(5), {0x00, 0x00}, U32(1), U32(1), F32(3.0f), U16(6), Text("six")}));
    // A failure has to end the test here. The pointers would still lead to local arrays, and the
    // ParameterOut built from them below would call delete[] on those.
    ASSERT_TRUE(m_pump->GetParameterVer2(5, &floatCount, &intCount, &floats, &ints, strings));
    EXPECT_EQ(
        LastPayload(m_commands.m_nGetParameter),
        Concat(
            {{0x02}, U16(1), U16(5), {0x00, 0x00}, U32(1), U32(1), F32(4.0f), U16(2), Text("q")}));
    // Takes over the new arrays so that they are freed when the test ends.
    ParameterOut out{floatCount, intCount, floats, ints, *strings};
    ASSERT_EQ(out.floatCount, 1);
    EXPECT_EQ(out.floats[0], 3.0f);
    EXPECT_EQ(out.ints[0], 6);
    EXPECT_EQ(out.strings[0], "six");

    // A version-1 reply: the byte counts stand, each logged.
    ParameterOut old{0, 0};
    // In this reply the one-byte counts, 1 and 0, are followed directly by the float, without
    // 32-bit counts between them. With no pairs announced, the integer and text arrays stay null.
    Answer(Concat({{0x01}, U16(0), U16(5), {0x01, 0x00}, F32(8.0f)}));
    ASSERT_TRUE(m_pump->GetParameterVer2(5, &old.floatCount, &old.intCount, &old.floats, &old.ints,
                                         &old.strings));
    EXPECT_TRUE(LogHas("GetParameterVer2 Version 2 not returned."));
    EXPECT_TRUE(LogHas("GetParameterVer2 data returned in version 0/1 channel."));
    ASSERT_EQ(old.floatCount, 1);
    EXPECT_EQ(old.floats[0], 8.0f);
    EXPECT_EQ(old.intCount, 0);
    EXPECT_EQ(old.ints, nullptr);
    EXPECT_EQ(old.strings, nullptr);

    // Counts that the payload cannot hold fail, and nothing is handed out.
    ParameterOut refused{0, 0};
    // The first count is the largest a 32-bit field can hold and has no data behind it. The second
    // announces 3 pairs, at least 12 bytes, and brings one pair of 4. The third has consistent
    // counts but the identifier 9 instead of 5.
    for (const Bytes& reply :
         {Concat({{0x02}, U16(0), U16(5), {0x00, 0x00}, U32(0xFFFFFFFF), U32(0)}),
          Concat({{0x02}, U16(0), U16(5), {0x00, 0x00}, U32(0), U32(3), U16(1), Text("")}),
          Concat({{0x02}, U16(0), U16(9), {0x00, 0x00}, U32(0), U32(0)})}) {
        Answer(reply);
        EXPECT_FALSE(m_pump->GetParameterVer2(5, &refused.floatCount, &refused.intCount,
                                              &refused.floats, &refused.ints, &refused.strings));
        EXPECT_EQ(refused.floats, nullptr);
        EXPECT_EQ(refused.floatCount, 0);
    }
    EXPECT_TRUE(LogHas("Reply announces more values than it holds."));
    EXPECT_TRUE(LogHas("GetParameterVer2 returns incorrect id."));
}

TEST_F(InstrumentServiceTest, SerialNumberIsSentOnlyWhenTheCommandSetSwitchesItOn) {
    // In the fixture's command set the operation is off, and the call then answers false without
    // using the connection.
    EXPECT_FALSE(m_pump->SetSerialNumber("SN1"));
    EXPECT_EQ(Sent(), 0u);

    m_commands.m_nSetSerialNumber = 1;
    for (uint16_t code : {uint16_t{0}, uint16_t{4}}) {
        Answer({}, code);
        // Unlike the other setting operations, this one depends on the reply code: the request
        // goes out in both rounds, but code 4 makes the result false.
        EXPECT_EQ(m_pump->SetSerialNumber("SN1"), code == 0);
        EXPECT_EQ(LastPayload(257), Concat({{0x00}, U16(136), Text("SN1")}));
    }
}

TEST_F(InstrumentServiceTest, DiagnosticStringIsAskedForOnce) {
    // The earlier content must be replaced by a good reply, not extended.
    std::string text = "old";
    Answer(Concat({{0x00}, U16(0), Text("Lamp hours 1200")}));
    ASSERT_TRUE(m_pump->GetDiagnosticString(&text));
    EXPECT_EQ(Sent(), 1u);
    EXPECT_EQ(LastPayload(m_commands.m_nGetDiagnosticString), Bytes{});
    EXPECT_EQ(text, "Lamp hours 1200");

    // Announces 20 characters and brings one. The text read before has to remain whole, without a
    // partial result.
    Answer(Concat({{0x00}, U16(0), U16(20), {'a'}}));
    EXPECT_FALSE(m_pump->GetDiagnosticString(&text));
    EXPECT_EQ(text, "Lamp hours 1200");
}

TEST_F(InstrumentServiceTest, SimulatedOrUnconnectedInstruments) {
    Pump simulated(&m_commands, "PumpSim");
    ScriptedConnection* connection =
        ConnectScripted(simulated, "PumpSim", CConnection::kSimulatedFlag);
    const float one[] = {1.0f};
    EXPECT_TRUE(simulated.SetParameter(1, 1, one));
    EXPECT_TRUE(simulated.ResetInstrument());
    // The simulated instrument reports success with no results, so the count must drop from 4 to
    // 0. Left at 4, it would make a caller read items that were not filled.
    unsigned short count = 4;
    GenericCommand items[4];
    EXPECT_TRUE(simulated.GetTestResultsVer1(&count, items));
    EXPECT_EQ(count, 0);
    ParameterOut out;
    EXPECT_TRUE(simulated.GetParameter(1, &out.floatCount, &out.intCount, &out.floats, &out.ints,
                                       &out.strings));
    // The count goes from -1 to 0, so the outputs are set even though nothing was exchanged.
    EXPECT_EQ(out.floatCount, 0);
    EXPECT_EQ(out.floats, nullptr);
    EXPECT_TRUE(connection->m_requests.empty());

    Pump unconnected(&m_commands);
    // Without a connection the same calls fail, while the simulated instrument answered true:
    // simulation is decided by the flag given at connecting.
    EXPECT_FALSE(unconnected.SetParameter(1, 1, one));
    EXPECT_FALSE(unconnected.GetTestResults(&count, items));

    GenericCommand item = Item(3, {1.0f}, {1}, {"a"});
    m_pump->ClearGenericCommand(&item);
    EXPECT_EQ(item.m_wId, 0);
    EXPECT_TRUE(item.m_Floats.empty() && item.m_Ints.empty() && item.m_Strings.empty());
    m_pump->ClearGenericCommand(nullptr);
}

// The same exchanges over HTTP to the fake Ethernet instrument.
class InstrumentServiceEthernetTest : public PumpFixture {
protected:
    void SetUp() override {
        PumpFixture::SetUp();
        // The address has to be in the registry before Connect, which is told only the
        // configuration name Drevin_1 and not where the instrument is.
        PutRegistry(std::string(kConfigurationKey) + "\\Drevin_1", "URL",
                    RegistryValue::FromString(m_instrument.Address()));
        m_pump = std::make_unique<Pump>(&m_commands, "Ixtal");
        // A fatal failure in SetUp keeps the test body from running with an unconnected pump.
        ASSERT_EQ(m_pump->Connect("Drevin_1", CommEthernet, 0), 0);
    }
    void TearDown() override {
        m_pump.reset();
        PumpFixture::TearDown();
    }
    // The body of the upload of `command`.
    Bytes Uploaded(unsigned command) const {
        // The command number appears in decimal as the file name, so 266 is looked up as "266".
        // The first match is returned; a later upload of the same command would not be seen.
        for (const auto& request : m_instrument.Requests()) {
            if (request.method == "PUT" &&
                request.Header("Content-Disposition") ==
                    "attachment; filename=\"" + std::to_string(command) + "\"")
                return Bytes(request.body.begin(), request.body.end());
        }
        return {};
    }

    sim::EthernetInstrument m_instrument;
    std::unique_ptr<Pump> m_pump;
};

TEST_F(InstrumentServiceEthernetTest, ParametersAndTestResultsTravelOverHttp) {
    const float floats[] = {1.0f, 2.0f};
    ASSERT_TRUE(m_pump->SetParameter(7, 2, floats));
    // The whole frame: command 266 as 0x0A 0x01, total length 21, the 15 payload bytes and the sum
    // of all bytes before it. The header adds up to 32 and the payload to 279, together 311, or
    // 0x0137.
    EXPECT_EQ(Uploaded(266),
              (Bytes{0x0A, 0x01, 0x15, 0x00, 0x00, 0x0F, 0x00, 0x07, 0x00, 0x02, 0x00,
                     0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0x40, 0x37, 0x01}));

    const Bytes reply = ReplyWith(Concat({{0x01},
                                          U16(0),
                                          {0x01},
                                          {0x02},
                                          U16(0),
                                          U16(4),
                                          {0x00, 0x00},
                                          U32(1),
                                          U32(0),
                                          F32(0.25f)}));
    // Command 277 gets two answers, a bare 200 and then a 200 whose body is the complete reply
    // frame, the same bytes a scripted connection would return.
    m_instrument.Script(
        277, {sim::EthernetAnswer::Reply(200),
              {sim::EthernetAnswer::Reply(200, std::string(reply.begin(), reply.end()))}});
    // Room for exactly the one result that the reply holds, so the limit itself is accepted.
    unsigned short count = 1;
    GenericCommand result;
    ASSERT_TRUE(m_pump->GetTestResultsVer1(&count, &result));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(result.m_wId, 4);
    EXPECT_EQ(result.m_Floats, std::vector<float>{0.25f});
}

}  // namespace
}  // namespace tolk::testing
