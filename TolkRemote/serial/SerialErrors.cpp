/*
 * Turns a serial result code into text for users and logs. SerialErrorText asks the hook in the
 * library settings first and falls back to a fixed table searched by code. It returns a pointer in
 * every case, never null, so callers can print the result directly.
 */
#include "TolkRemote/serial/SerialErrors.h"

#include <algorithm>
#include <iterator>

#include "TolkRemote/serial/SerialLibrarySettings.h"

namespace {

// Pairs a code with its text. The code is stored explicitly because the numbers have gaps, such as
// -29 and the range from -43 to -600, so the table cannot be indexed by code.
struct ErrorText {
    int code;
    const char* text;
};

// The texts are the ones users and logs have always seen, spelling included.
constexpr ErrorText kErrorTexts[] = {
    {0, "Success"},
    {-1, "General error"},
    {-2, "Invalid port"},
    {-3, "In use"},
    {-4, "Invalid buffer size"},
    {-5, "No memory available"},
    {-6, "Not set up"},
    {-7, "Invalid parameter"},
    {-8, "Buffer empty"},
    {-9, "Buffer full"},
    {-10, "Time out"},
    {-11, "CTS is low"},
    {-12, "CD is low"},
    {-13, "DSR is low"},
    {-14, "No 8250 present"},
    {-15, "XMODEM status"},
    {-16, "User abort"},
    {-17, "File I/O error"},
    {-18, "XMODEM status"},
    {-19, "Not wide track"},
    {-20, "Hardware conflict"},
    {-21, "CRC mode"},
    {-22, "Modem didn't send OK"},
    {-23, "No modem response"},
    {-24, "Function not supported"},
    {-25, "Illegal baud rate"},
    {-26, "Illegal parity"},
    {-27, "Ilegal word length"},
    {-28, "Illegal number of stop bits"},
    {-30, "Driver not installed"},
    {-31, "User buffer overflow"},
    {-32, "Failure to connect to port"},
    {-33, "DOS Extender returned an error"},
    {-34, "Illegal board number"},
    {-35, "Board is in use"},
    {-36, "Blocked by handshaking"},
    {-37, "Maximum number of ports exceeded"},
    {-38, "Illegal IRQ line"},
    {-39, "IRQ line in use"},
    {-40, "Thunk setup failed"},
    {-41, "ANSI Error"},
    {-42, "Compiler packing error"},
    {-601, "Can't allocate xfer buffer"},
    {-602, "Can't open xfer file"},
    {-603, "Can't send NAK, buffer full"},
    {-604, "Can't send ACK, buffer full"},
    {-605, "User hit abort key"},
    {-606, "Remote end sent abort code"},
    {-607, "Error during file I/O"},
    {-608, "Timed out waiting for packet"},
    {-609, "Got an invalid packet size"},
    {-610, "Too many errors to continue"},
    {-611, "Internal error"},
    {-612, "Can't send block, buffer full"},
    {-613, "Can't send EOT, buffer full"},
    {-614, "Protocol error"},
    {-615, "Can't send char, buffer full"},
    {-616, "Can't get character"},
    {-617, "Timeout waiting for characters"},
    {-618, "Lost carrier during transfer"},
    {-619, "No files were sent"},
    {-620, "Receiver should send ZSKIP"},
    {-621, "CompuServe B+ packet sequence err"},
    {-622, "CompuServe B+ packet arrived"},
    {-623, "File engine failed"},
};

}  // namespace

// The hook sees every code, including 0 and those in the table, and can thus replace any text. Its
// pointer is passed on without a copy, so the hook's text must stay valid as long as callers use
// it; the built-in texts are literals and last for the whole program.
const char* SerialErrorText(int code) {
    const auto& hook = GetSerialLibrarySettings().errorText;
    if (hook) {
        // A null answer means the hook has no text for this code, and the table is tried next.
        if (const char* text = hook(code)) return text;
    }
    // The first match wins, so a second entry for the same code would have no effect. Code -10
    // gives "Time out", while -29 matches nothing and gives the unknown text. Texts are not
    // unique: -15 and -18 share one, so a text cannot be turned back into its code.
    auto found = std::find_if(std::begin(kErrorTexts), std::end(kErrorTexts),
                              [code](const ErrorText& e) { return e.code == code; });
    return found != std::end(kErrorTexts) ? found->text : "Unknown error code";
}
