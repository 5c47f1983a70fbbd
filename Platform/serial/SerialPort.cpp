/*
 * Drives a serial device through a non-blocking descriptor that Open locks, switches to raw mode
 * and keeps; the other operations check that it is open before they touch the device. Read and
 * Write try the descriptor first and wait only when it has nothing to give or no room, so their
 * time limits are applied in those waits. Transfers return a byte count or -1, while calls that
 * change the line return 0 or an errno value. Line errors are found by comparing the driver's
 * running counters with the copy kept from the last look.
 */
#include "Platform/serial/SerialPort.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "Platform/io/FdWait.h"
#include "Platform/serial/SerialTermios.h"

namespace tolk {

namespace {

// Has to take the result straight from the system call, before another call can overwrite errno.
int LastError(int rc) {
    return rc == 0 ? 0 : errno;
}

// Raises or drops the modem control lines in `lines`.
int SetLines(int fd, int lines, bool on) {
    // TIOCMBIS and TIOCMBIC change just the bits given, so raising DTR leaves RTS as it is.
    return LastError(::ioctl(fd, on ? TIOCMBIS : TIOCMBIC, &lines));
}

}  // namespace

int SerialPort::Open(const std::string& path) {
    // Comes first because a second open of the same device would meet this object's own lock and
    // report EBUSY. A failed Open therefore leaves the port closed.
    Close();
    // O_NONBLOCK also keeps the open from waiting for a carrier, and O_NOCTTY keeps the device
    // from becoming the controlling terminal.
    UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd) return errno;
    // The lock is advisory and keeps out only programs that also use flock. LOCK_NB makes a port
    // in use fail at once.
    if (::flock(fd.Get(), LOCK_EX | LOCK_NB) != 0) return errno == EWOULDBLOCK ? EBUSY : errno;
    termios tio{};
    if (::tcgetattr(fd.Get(), &tio) != 0) return errno;
    MakeRaw(tio);
    if (::tcsetattr(fd.Get(), TCSANOW, &tio) != 0) return errno;
    // Only a descriptor that passed every step becomes the member.
    m_fd = std::move(fd);
    m_settings = FromTermios(tio);
    m_errorCounts = {};
    TakeLineErrors();  // errors from before the open are not this user's
    return 0;
}

namespace {

// The driver's error counters; false for a device without them.
bool ReadErrorCounts(int fd, serial_icounter_struct& counts) {
    return ::ioctl(fd, TIOCGICOUNT, &counts) == 0;
}

}  // namespace

int SerialPort::Apply(const SerialSettings& settings) {
    if (!IsOpen()) return EBADF;
    termios tio{};
    if (::tcgetattr(m_fd.Get(), &tio) != 0) return errno;
    if (int error = ToTermios(settings, tio)) return error;
    if (::tcsetattr(m_fd.Get(), TCSANOW, &tio) != 0) return errno;
    // tcsetattr succeeds when any part took; the speed is what must have.
    termios applied{};
    if (::tcgetattr(m_fd.Get(), &applied) != 0) return errno;
    if (cfgetospeed(&applied) != cfgetospeed(&tio)) return EINVAL;
    m_settings = settings;
    // The lines follow their control; a device without modem lines (a
    // pseudo-terminal) simply has none to set.
    SetLines(m_fd.Get(), TIOCM_DTR, settings.dtrControl != LineControl::Off);
    SetLines(m_fd.Get(), TIOCM_RTS, settings.rtsControl != LineControl::Off);
    return 0;
}

// Ends when the buffer is full, the total time is up or the gap after the last byte exceeds the
// interval. With a count of 10, a total of 1 s and an interval of 50 ms, 4 bytes at 200 ms
// followed by silence return 4 at about 250 ms. Running out of time with no bytes gives 0, not -1.
long SerialPort::Read(void* buffer, size_t count, const SerialReadLimits& limits) {
    if (!IsOpen()) return -1;
    auto* out = static_cast<char*>(buffer);
    auto& clock = GetClock();
    const auto end = limits.total ? clock.Now() + *limits.total : DeadlineAfter(kInfinite);
    auto lastByte = clock.Now();
    size_t got = 0;
    while (got < count) {
        // Tried before any wait, so bytes already queued are taken even with a total of zero.
        ssize_t n = ::read(m_fd.Get(), out + got, count - got);
        if (n > 0) {
            got += static_cast<size_t>(n);
            lastByte = clock.Now();
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Only EAGAIN means that nothing is there yet. On end of file or another error, bytes
        // already read are returned rather than lost behind a -1.
        if (n == 0 || errno != EAGAIN) return got > 0 ? static_cast<long>(got) : -1;
        auto deadline = end;
        // The interval counts from the latest byte, so silence before the first one is limited by
        // the total alone.
        if (limits.interval && got > 0) deadline = std::min(deadline, lastByte + *limits.interval);
        WaitResult waited = WaitForFd(m_fd.Get(), POLLIN, deadline);
        if (waited == WaitResult::TimedOut) break;
        if (waited == WaitResult::Failed) return got > 0 ? static_cast<long>(got) : -1;
    }
    return static_cast<long>(got);
}

// Does not wait: 0 means that nothing is queued, -1 that the port is closed, at end of file or
// failing. `count` must be above zero, because a read of 0 bytes is taken for end of file.
long SerialPort::ReadQueued(void* buffer, size_t count) {
    if (!IsOpen()) return -1;
    for (;;) {
        ssize_t n = ::read(m_fd.Get(), buffer, count);
        if (n > 0) return static_cast<long>(n);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return 0;
        return -1;
    }
}

WaitResult SerialPort::WaitForInput(Clock::TimePoint deadline, int wakeFd) const {
    if (!IsOpen()) return WaitResult::Failed;
    pollfd entries[] = {{m_fd.Get(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    // The port stays first in the array, so that a wakeFd of -1 can be left out by shortening the
    // span.
    WaitResult waited = WaitForFds(std::span(entries, wakeFd == -1 ? 1 : 2), deadline);
    // Here only wakeFd became ready, and Failed tells the caller that there is no input. A hang-up
    // or error on the port sets its revents and counts as Obtained.
    if (waited == WaitResult::Obtained && entries[0].revents == 0) return WaitResult::Failed;
    return waited;
}

// Counts the bytes the driver accepted, which may not have left the line yet; OutputQueued tells
// how many still wait. When time runs out, the count so far is returned, possibly 0.
long SerialPort::Write(const void* buffer, size_t count, std::optional<Clock::Duration> total) {
    if (!IsOpen()) return -1;
    const auto* in = static_cast<const char*>(buffer);
    const auto end = total ? GetClock().Now() + *total : DeadlineAfter(kInfinite);
    size_t sent = 0;
    while (sent < count) {
        ssize_t n = ::write(m_fd.Get(), in + sent, count - sent);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) return sent > 0 ? static_cast<long>(sent) : -1;
        WaitResult waited = WaitForFd(m_fd.Get(), POLLOUT, end);
        if (waited == WaitResult::TimedOut) break;
        if (waited == WaitResult::Failed) return sent > 0 ? static_cast<long>(sent) : -1;
    }
    return static_cast<long>(sent);
}

int SerialPort::Purge(bool input, bool output) {
    if (!IsOpen()) return EBADF;
    if (!input && !output) return 0;
    int queue = input && output ? TCIOFLUSH : (input ? TCIFLUSH : TCOFLUSH);
    return LastError(::tcflush(m_fd.Get(), queue));
}

long SerialPort::InputQueued() const {
    int n = 0;
    return IsOpen() && ::ioctl(m_fd.Get(), FIONREAD, &n) == 0 ? n : -1;
}

long SerialPort::OutputQueued() const {
    int n = 0;
    return IsOpen() && ::ioctl(m_fd.Get(), TIOCOUTQ, &n) == 0 ? n : -1;
}

int SerialPort::SetDtr(bool on) {
    return IsOpen() ? SetLines(m_fd.Get(), TIOCM_DTR, on) : EBADF;
}

int SerialPort::SetRts(bool on) {
    return IsOpen() ? SetLines(m_fd.Get(), TIOCM_RTS, on) : EBADF;
}

int SerialPort::ModemLines() const {
    int lines = 0;
    if (!IsOpen() || ::ioctl(m_fd.Get(), TIOCMGET, &lines) != 0) return -1;
    return ((lines & TIOCM_CTS) ? kModemCts : 0) | ((lines & TIOCM_DSR) ? kModemDsr : 0) |
           ((lines & TIOCM_RNG) ? kModemRing : 0) | ((lines & TIOCM_CAR) ? kModemCarrier : 0);
}

unsigned SerialPort::TakeLineErrors() {
    serial_icounter_struct counts{};
    // A device without counters reports no errors, and the remembered counts stay as they are.
    if (!IsOpen() || !ReadErrorCounts(m_fd.Get(), counts)) return 0;
    ErrorCounts now{counts.buf_overrun, counts.overrun, counts.parity, counts.frame, counts.brk};
    // Tested for any difference rather than growth, so a counter that wraps still shows. Parity
    // going from 5 to 7 sets its flag once, and the next call reports it again only if the counter
    // has moved.
    unsigned errors = (now.overflow != m_errorCounts.overflow ? kLineErrorInputOverflow : 0) |
                      (now.overrun != m_errorCounts.overrun ? kLineErrorOverrun : 0) |
                      (now.parity != m_errorCounts.parity ? kLineErrorParity : 0) |
                      (now.frame != m_errorCounts.frame ? kLineErrorFrame : 0) |
                      (now.brk != m_errorCounts.brk ? kLineErrorBreak : 0);
    m_errorCounts = now;
    return errors;
}

int SerialPort::SendXoff() {
    // TCIOFF sends the STOP character to the other side; it does not suspend this side's own
    // output.
    return IsOpen() ? LastError(::tcflow(m_fd.Get(), TCIOFF)) : EBADF;
}

int SerialPort::SendXon() {
    return IsOpen() ? LastError(::tcflow(m_fd.Get(), TCION)) : EBADF;
}

int SerialPort::SendBreak(Clock::Duration length) {
    if (!IsOpen()) return EBADF;
    if (::ioctl(m_fd.Get(), TIOCSBRK) != 0) return errno;
    // Blocks the calling thread for the whole break, since the line stays in break until TIOCCBRK
    // ends it.
    GetClock().SleepFor(length);
    return LastError(::ioctl(m_fd.Get(), TIOCCBRK));
}

}  // namespace tolk
