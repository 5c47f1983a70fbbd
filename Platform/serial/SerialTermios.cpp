/*
 * Translates between SerialSettings and termios in both directions and switches a termios to raw
 * mode. One speed table serves both directions, so a rate missing from it can be neither set nor
 * reported. The functions change only the structure they are handed and make no system call, so
 * nothing reaches a device until the caller applies the result. The way back loses detail, because
 * termios has fewer states than the settings have.
 */
#include "Platform/serial/SerialTermios.h"

#include <cerrno>
#include <optional>
#include <utility>

namespace tolk {

namespace {

constexpr std::pair<uint32_t, speed_t> kSpeeds[] = {
    {50, B50},       {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},     {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600},
};

std::optional<speed_t> SpeedOf(uint32_t baudRate) {
    for (auto [rate, speed] : kSpeeds) {
        if (rate == baudRate) return speed;
    }
    return std::nullopt;
}

// Gives 0 for a speed outside the table, such as B0. ToTermios() refuses 0, so settings read from
// such a port need a new baud rate before they can be applied.
uint32_t BaudOf(speed_t speed) {
    for (auto [rate, known] : kSpeeds) {
        if (known == speed) return rate;
    }
    return 0;
}

std::optional<tcflag_t> CharacterSize(uint8_t dataBits) {
    switch (dataBits) {
        case 5:
            return CS5;
        case 6:
            return CS6;
        case 7:
            return CS7;
        case 8:
            return CS8;
        default:
            return std::nullopt;
    }
}

tcflag_t ParityFlags(SerialParity parity) {
    switch (parity) {
        case SerialParity::None:
            return 0;
        case SerialParity::Odd:
            return PARENB | PARODD;
        case SerialParity::Even:
            return PARENB;
        case SerialParity::Mark:
            // CMSPAR fixes the parity bit instead of computing it: with PARODD it is constantly 1
            // (mark), without it 0 (space).
            return PARENB | PARODD | CMSPAR;
        case SerialParity::Space:
            return PARENB | CMSPAR;
    }
    return 0;
}

SerialParity ParityOf(tcflag_t cflag) {
    if (!(cflag & PARENB)) return SerialParity::None;
    bool odd = cflag & PARODD;
    if (cflag & CMSPAR) return odd ? SerialParity::Mark : SerialParity::Space;
    return odd ? SerialParity::Odd : SerialParity::Even;
}

void SetFlag(tcflag_t& flags, tcflag_t flag, bool on) {
    flags = on ? (flags | flag) : (flags & ~flag);
}

}  // namespace

int ToTermios(const SerialSettings& settings, termios& tio) {
    auto speed = SpeedOf(settings.baudRate);
    auto size = CharacterSize(settings.dataBits);
    // Both lookups are checked before the first write, so on EINVAL `tio` is unchanged.
    if (!speed || !size) return EINVAL;
    cfsetispeed(&tio, *speed);
    cfsetospeed(&tio, *speed);
    // The old bits must be cleared first: CS7 or-ed onto CS8 would still read as CS8.
    tio.c_cflag =
        (tio.c_cflag & ~(CSIZE | PARENB | PARODD | CMSPAR)) | *size | ParityFlags(settings.parity);
    SetFlag(tio.c_iflag, INPCK, settings.parity != SerialParity::None);
    // One and a half stop bits do not exist here: two are the nearest.
    SetFlag(tio.c_cflag, CSTOPB, settings.stopBits != SerialStopBits::One);
    // CRTSCTS is one flag for both directions, so either setting turns it on, and FromTermios()
    // then reports both.
    SetFlag(tio.c_cflag, CRTSCTS,
            settings.ctsOutputFlow || settings.rtsControl == LineControl::Handshake);
    SetFlag(tio.c_iflag, IXON, settings.xonXoffOutput);
    SetFlag(tio.c_iflag, IXOFF, settings.xonXoffInput);
    tio.c_cc[VSTART] = static_cast<cc_t>(settings.xonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(settings.xoffChar);
    return 0;
}

SerialSettings FromTermios(const termios& tio) {
    SerialSettings settings;
    settings.baudRate = BaudOf(cfgetospeed(&tio));
    switch (tio.c_cflag & CSIZE) {
        case CS5:
            settings.dataBits = 5;
            break;
        case CS6:
            settings.dataBits = 6;
            break;
        case CS7:
            settings.dataBits = 7;
            break;
        default:
            settings.dataBits = 8;
            break;
    }
    settings.parity = ParityOf(tio.c_cflag);
    // OnePointFive was stored as two stop bits, so it comes back as Two.
    settings.stopBits = (tio.c_cflag & CSTOPB) ? SerialStopBits::Two : SerialStopBits::One;
    settings.ctsOutputFlow = tio.c_cflag & CRTSCTS;
    settings.rtsControl = settings.ctsOutputFlow ? LineControl::Handshake : LineControl::On;
    settings.xonXoffOutput = tio.c_iflag & IXON;
    settings.xonXoffInput = tio.c_iflag & IXOFF;
    settings.xonChar = static_cast<char>(tio.c_cc[VSTART]);
    settings.xoffChar = static_cast<char>(tio.c_cc[VSTOP]);
    return settings;
}

void MakeRaw(termios& tio) {
    // IXON and IXOFF are not in this mask: flow control is a line setting, which ToTermios()
    // decides.
    tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IUCLC | IMAXBEL);
    tio.c_oflag &= ~OPOST;
    tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    // CLOCAL ignores the modem control lines, and CREAD enables the receiver.
    tio.c_cflag |= CLOCAL | CREAD;
    // With the descriptor non-blocking, an empty queue reads as EAGAIN and a
    // read of 0 means the line hung up.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
}

}  // namespace tolk
