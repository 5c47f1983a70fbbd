/*
 * Checks periodic records by way of the pump's status, alarm and trigger. Most tests fill a
 * record, let EncodeDecode write it to a stream, hand the packet back through Receive and decode
 * it into a fresh record. The same EncodeDecode serves both directions, and the stream's mode
 * decides which one runs. The remaining checks cover the setters, the length limits of the texts,
 * and copying.
 */
#include "TolkCommon/packets/PeriodicRecords.h"

#include <string>

#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/tests/PacketBytes.h"
#include "TolkCommon/tests/PumpRecords.h"

namespace tolk::testing {
namespace {

using PeriodicRecordsTest = TolkTest;

TEST_F(PeriodicRecordsTest, StatusStartsClearAndDecodesThroughItsClass) {
    PumpStatus status;
    EXPECT_FALSE(status.HaveErrors());
    EXPECT_STREQ(reinterpret_cast<const char*>(status.Text()), "");
    EXPECT_EQ(status.m_fRunElapsedTime, -1.0f);
    EXPECT_FALSE(status.WasRead());

    PumpStatus sent;
    sent.m_fPressure = 12.5f;
    sent.m_wErrorCount = 2;
    std::strcpy(sent.m_szText, "Running");
    HStream stream(true, 256);
    sent.EncodeDecode(stream);
    EXPECT_FALSE(sent.m_bErrors);  // encoding leaves the flag alone

    // Taken out as a separate copy first, because Receive writes into the same stream's buffer and
    // switches it to decoding.
    Bytes packet = PacketOf(stream);
    Receive(stream, packet);
    status.EncodeDecode(stream);
    EXPECT_EQ(status.m_fPressure, 12.5f);
    // The flag is derived while decoding, here from an error count of 2.
    EXPECT_TRUE(status.HaveErrors());
    EXPECT_STREQ(reinterpret_cast<const char*>(status.Text()), "Running");
}

TEST_F(PeriodicRecordsTest, AlarmSetFormsFillTheFields) {
    PumpAlarm alarm;
    alarm.Set(3, 9u, "Leak", "Leck", 1.5f);
    // Without a type argument the type goes back to 0, so the 9 set before is lost.
    alarm.Set(2, "Pressure high", nullptr, 42.0f);  // keeps the native text, type 0
    EXPECT_EQ(alarm.Level(), 2);
    EXPECT_EQ(alarm.Type(), 0u);
    EXPECT_EQ(alarm.Value(), 42.0f);
    EXPECT_STREQ(alarm.Text(), "Pressure high");
    EXPECT_STREQ(alarm.NativeText(), "Leck");

    // This form has no native text and uses the one text for both fields.
    alarm.Set(1, 7u, "Door open", 0.0f);
    EXPECT_EQ(alarm.Type(), 7u);
    EXPECT_STREQ(alarm.Text(), "Door open");
    EXPECT_STREQ(alarm.NativeText(), "Door open");

    alarm.Set(1, 7u, nullptr, 0.0f);
    EXPECT_STREQ(alarm.Text(), "");
    EXPECT_STREQ(alarm.NativeText(), "");

    std::string hundred(100, 'h');
    alarm.SetText(hundred.c_str(), nullptr);
    EXPECT_EQ(std::string(alarm.Text()), hundred.substr(0, 80));
    EXPECT_STREQ(alarm.NativeText(), "");
    std::string accents;
    for (int i = 0; i < 50; ++i) accents += "\xC3\xA9";  // 100 bytes of é
    alarm.Set(1, 1u, accents.c_str(), 0.0f);
    EXPECT_EQ(std::string(alarm.Text()), accents.substr(0, 80));  // 40 whole characters
}

// The comparison with "None" is exact, so "none" still counts as an alarm. The level is 3 in every
// row and therefore does not decide the outcome.
TEST_F(PeriodicRecordsTest, AlarmIsActiveWithATypeAndANativeTextOtherThanNone) {
    struct Case {
        uint32_t type;
        const char* nativeText;
        bool active;
    };
    const Case cases[] = {
        {3, "None", false}, {3, "Leak", true}, {0, "Leak", false},
        {3, "", false},     {3, "none", true},
    };
    for (const Case& c : cases) {
        PumpAlarm sent;
        sent.Set(3, c.type, "Alarm", c.nativeText, 0.0f);
        HStream stream(true, 512);
        sent.EncodeDecode(stream);
        Bytes packet = PacketOf(stream);
        Receive(stream, packet);
        PumpAlarm alarm;
        alarm.EncodeDecode(stream);
        EXPECT_EQ(alarm.IsActive(), c.active) << c.type << " " << c.nativeText;
    }
}

// An instrument may send an alarm text longer than the record's field: it
// arrives cut to the field, and the native text after it still arrives.
TEST_F(PeriodicRecordsTest, AnAlarmTextLongerThanItsFieldArrivesCut) {
    const std::string ninety(90, 'a');
    // Laid out by hand as it travels: level byte, four-byte type, then two texts, each after a
    // two-byte length.
    Bytes payload = {2};    // level
    AppendU32(payload, 7);  // type
    AppendText(payload, ninety);
    AppendText(payload, "Leck");
    HStream stream(false, 512);
    Receive(stream, ReplyWith(payload));
    PumpAlarm alarm;
    alarm.EncodeDecode(stream);
    EXPECT_FALSE(stream.Failed());
    EXPECT_EQ(alarm.Level(), 2);
    EXPECT_EQ(alarm.Type(), 7u);
    // Only 80 bytes are kept, but all 90 must be consumed; otherwise the next length would be read
    // from the leftover letters and the native text would be wrong.
    EXPECT_EQ(std::string(alarm.Text()), ninety.substr(0, 80));
    EXPECT_STREQ(alarm.NativeText(), "Leck");
}

TEST_F(PeriodicRecordsTest, CopiesCarryEveryField) {
    PumpAlarm alarm;
    alarm.Set(2, 5u, "text", "native", 3.0f);
    alarm.m_strExtra = "extra";
    // WasRead() returns a reference, so the mark is set through it, and it travels with the copy.
    alarm.WasRead() = true;
    PumpAlarm copy = alarm;
    EXPECT_TRUE(copy.WasRead());
    EXPECT_EQ(copy.Type(), 5u);
    EXPECT_STREQ(copy.NativeText(), "native");
    EXPECT_EQ(copy.m_strExtra, "extra");

    PumpTrigger trigger;
    EXPECT_EQ(trigger.Trigger(), 0);
    trigger.SetWireTrigger(true);
    EXPECT_EQ(trigger.Trigger(), 1);
    HStream stream(true, 16);
    trigger.EncodeDecode(stream);
    // The trigger's whole payload is a single byte.
    EXPECT_EQ(PayloadOf(stream), Bytes{0x01});
}

}  // namespace
}  // namespace tolk::testing
