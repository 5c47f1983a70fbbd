/*
 * Runs ParseSerialMode over both forms of a mode text: pairs such as baud=1200 and the positional
 * list such as 9600,n,8,1. Each accepted text is parsed over prepared settings and the result is
 * compared as a whole, so fields the text doesn't name must keep their values. Refused texts must
 * return false and leave the settings as they were.
 */
#include "Platform/serial/SerialModeText.h"

#include <functional>

#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using SerialModeTextTest = testing::TolkTest;

TEST_F(SerialModeTextTest, BothFormsSetTheFieldsTheyName) {
    using Change = std::function<void(SerialSettings&)>;
    struct Case {
        const char* mode;
        // Makes on a copy of the starting settings just the changes the text should cause.
        Change expected;
    };
    // Short rates stand for full ones: 96 gives 9600 and 19 gives 19200. A COM prefix, upper case
    // and blanks after commas are accepted, and to=on changes no field.
    const Case cases[] = {
        {"baud=1200 parity=E data=7 stop=2",
         [](SerialSettings& s) {
             s.baudRate = 1200;
             s.parity = SerialParity::Even;
             s.dataBits = 7;
             s.stopBits = SerialStopBits::Two;
         }},
        {"COM3: BAUD=96 stop=1.5 to=on",
         [](SerialSettings& s) {
             s.baudRate = 9600;
             s.stopBits = SerialStopBits::OnePointFive;
         }},
        {"xon=on odsr=on octs=on idsr=on dtr=hs rts=tg",
         [](SerialSettings& s) {
             s.xonXoffInput = s.xonXoffOutput = true;
             s.dsrOutputFlow = s.ctsOutputFlow = s.dsrSensitivity = true;
             s.dtrControl = LineControl::Handshake;
             s.rtsControl = LineControl::Toggle;
         }},
        {"19,m,5,1",
         [](SerialSettings& s) {
             s.baudRate = 19200;
             s.parity = SerialParity::Mark;
             s.dataBits = 5;
         }},
        {"com1:38400, s, 8, 2, p",
         [](SerialSettings& s) {
             s.baudRate = 38400;
             s.parity = SerialParity::Space;
             s.stopBits = SerialStopBits::Two;
             // The closing p turns on both output checks and both handshake lines, as x in the
             // next case turns on XON/XOFF in both directions.
             s.ctsOutputFlow = s.dsrOutputFlow = true;
             s.dtrControl = s.rtsControl = LineControl::Handshake;
         }},
        {"9600,n,8,1,x",
         [](SerialSettings& s) {
             s.baudRate = 9600;
             s.xonXoffInput = s.xonXoffOutput = true;
         }},
    };
    for (const Case& c : cases) {
        SerialSettings before;
        // No case sets 4800, so a parser that starts from default settings instead of the given
        // ones is caught.
        before.baudRate = 4800;
        before.xonXoffInput = false;
        SerialSettings expected = before;
        c.expected(expected);
        SerialSettings parsed = before;
        EXPECT_TRUE(ParseSerialMode(c.mode, parsed)) << c.mode;
        EXPECT_EQ(parsed, expected) << c.mode;
    }
}

TEST_F(SerialModeTextTest, TextsThatAreNoModeChangeNothing) {
    // "baud=9600 garbage" starts with a good pair, so the parser mustn't store anything before the
    // whole text has proved valid.
    const char* const rejected[] = {
        "",
        "   ",
        "baud",
        "baud=fast",
        "parity=x",
        "data=9",
        "data=4",
        "stop=3",
        "dtr=tg",  // toggling is for RTS only
        "xon=maybe",
        "speed=9600",
        "9600,n,8",
        "9600,n,8,1,q",
        "9600,n,8,1,x,1",
        "COM: baud=9600",
        "baud=9600 garbage",
    };
    for (const char* mode : rejected) {
        SerialSettings settings;
        settings.baudRate = 4800;
        SerialSettings before = settings;
        EXPECT_FALSE(ParseSerialMode(mode, settings)) << '"' << mode << '"';
        EXPECT_EQ(settings, before) << mode;
    }
}

}  // namespace
}  // namespace tolk
