/*
 * Checks how serial status codes become texts and how a port with no driver behind it answers.
 * Lookups go first through an optional hook in the shared library settings, then through the
 * built-in texts.
 */
#include "Platform/testsupport/TolkTest.h"
#include "TolkRemote/serial/SerialErrors.h"
#include "TolkRemote/serial/SerialLibrarySettings.h"
#include "TolkRemote/serial/SerialPort.h"

namespace {

using SerialErrorsTest = tolk::testing::TolkTest;

TEST_F(SerialErrorsTest, TextsAreTheLibrarysOwn) {
    struct Case {
        int code;
        const char* text;
    };
    // The texts are compared byte for byte, spelling included. Codes without a text of their own,
    // such as -43, -700 and the positive 1, share the text of -29.
    const Case cases[] = {
        {0, "Success"},
        {-8, "Buffer empty"},
        {-14, "No 8250 present"},
        {-22, "Modem didn't send OK"},
        {-24, "Function not supported"},
        {-27, "Ilegal word length"},
        {-29, "Unknown error code"},
        {-42, "Compiler packing error"},
        {-43, "Unknown error code"},
        {-618, "Lost carrier during transfer"},
        {-621, "CompuServe B+ packet sequence err"},
        {-623, "File engine failed"},
        {-700, "Unknown error code"},
        {1, "Unknown error code"},
    };
    for (const Case& c : cases) EXPECT_STREQ(SerialErrorText(c.code), c.text) << c.code;
}

TEST_F(SerialErrorsTest, TextHookIsAskedFirst) {
    // The hook may return null for a code it does not know; -9 then gets its built-in text.
    GetSerialLibrarySettings().errorText = [](int code) {
        return code == -8 ? "Nothing here" : nullptr;
    };
    EXPECT_STREQ(SerialErrorText(-8), "Nothing here");
    EXPECT_STREQ(SerialErrorText(-9), "Buffer full");
    // The settings live outside this test, so the hook is taken out again before other lookups
    // run.
    GetSerialLibrarySettings().errorText = nullptr;
}

TEST_F(SerialErrorsTest, PortWithoutDriverSupportsNothing) {
    SerialPort port(0);
    std::vector<std::string> printed;
    // The dump still prints through the callback, a message and an empty line, although it returns
    // -24 (not supported).
    EXPECT_EQ(port.DumpPort([&](const char* line) { printed.emplace_back(line); }), -24);
    EXPECT_EQ(printed, (std::vector<std::string>{"Port dump not supported for this driver", ""}));
    EXPECT_EQ(port.Status(), -24);
    EXPECT_EQ(port.ClearError(), 0);
    char byte = 0;
    EXPECT_EQ(ReadTimed(port, &byte, 1, 10), -24);
    EXPECT_EQ(WriteTimed(port, &byte, 1, 10), -24);
    // The successful ClearError does not leave the port at 0 here: after the two refused transfers
    // the status is -24.
    EXPECT_EQ(port.Status(), -24);
}

}  // namespace
