/*
 * Builds each canned packet as a string of raw bytes and copies the one that fits the command. The
 * fixed replies are built on first use and kept; OtherReply is made anew for each call, since it
 * carries the set's success code.
 */
#include "TolkCommon/connections/SimulatedReplies.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/clock/Clock.h"
#include "TolkCommon/packets/InstrumentCommands.h"

namespace {

const std::string& StatusReply() {
    // The length is passed because the bytes include zeros, at which a plain text would end.
    static const std::string reply(
        "\x00\x00\x1D\x00\x01\x00\x00\x00\x00\x3F\x00\x00\xB4\x42\x00\x00"
        "\x20\x41\x00\x00\x00\x00\x00\x00\xCE\x42\x01\x01\x00\x00\x00",
        31);
    return reply;
}

const std::string& AlarmReply() {
    static const std::string reply("\xFF\x00\x06\x00\x00\x00\x00\x00\x00\x00\x00\x00", 12);
    return reply;
}

// Reply code 0 and the length word 811, then a data payload that begins with
// its header bytes; the points after them are 0.
const std::string& DataReply() {
    static const std::string reply = [] {
        std::string bytes(813, '\0');
        const char head[] = "\x00\x00\x2B\x03\x02\x00\x32\x00\x6F\x12\x83\x3A";
        std::memcpy(bytes.data(), head, sizeof(head) - 1);
        return bytes;
    }();
    return reply;
}

// Two texts of 20 bytes each, blank-padded and NUL-ended, behind their
// 16-bit length 20.
const std::string& ConfigurationReply() {
    static const std::string reply = [] {
        auto field = [](const std::string& text) {
            // A text may have at most 19 characters, or the unsigned subtraction wraps. "version
            // number" has 14, so 5 blanks and the NUL make 20.
            std::string padded = text + std::string(19 - text.size(), ' ') + '\0';
            return std::string("\x14\x00", 2) + padded;
        };
        return std::string("\x00\x00\x31\x00\x01\x01\x00", 7) + field("version number") +
               field("serial number");
    }();
    return reply;
}

std::string OtherReply(uint32_t success) {
    // Low byte first, and bits above the lowest 16 are dropped: 0x1234 gives 0x34, 0x12.
    return {
        static_cast<char>(success & 0xFF), static_cast<char>((success >> 8) & 0xFF), 4, 0, 0, 0};
}

}  // namespace

int CopySimulatedReply(const InstrumentCommands* commands, uint32_t command, void* buffer,
                       int size) {
    std::string reply;
    if (commands == nullptr) {
        reply = OtherReply(0);
    } else if (command == commands->m_nGetStatus) {
        reply = StatusReply();
    } else if (command == commands->m_nGetAlarm &&
               commands->IsSupportedCommand(commands->m_nGetAlarm)) {
        reply = AlarmReply();
    } else if (command == commands->m_nGetData &&
               commands->IsSupportedCommand(commands->m_nGetData)) {
        tolk::GetClock().SleepMs(500);
        reply = DataReply();
    } else if (command == commands->m_nGetConfiguration) {
        reply = ConfigurationReply();
    } else {
        reply = OtherReply(commands->m_nOk);
    }
    // A longer reply is cut without notice, and a negative size counts as 0: with size 4, the
    // 6-byte reply gives 4.
    int count = std::clamp(static_cast<int>(reply.size()), 0, std::max(size, 0));
    std::memcpy(buffer, reply.data(), static_cast<size_t>(count));
    return count;
}
