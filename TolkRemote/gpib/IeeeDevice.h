// One instrument on the IEEE-488 bus.
//
// Every transaction is one exchange of the bus port (TolkCommon/bus), which
// holds the bus for its whole length (retries and the pauses between them
// included), so that all processes of the suite take turns on the bus. Its
// policy: writes and write-then-read transactions are tried up to six times,
// one second apart, waiting at most the lock time-out for the bus; each failed
// attempt can be written to the retry log, a text file named by the registry
// value RetryLogFile under Software\Halvor\Instruments (none when the value is
// missing or empty).
//
// Failures are results, retry-log lines and diagnostic-log lines; nothing is
// thrown to the caller. A device whose open failed talks to nothing: each
// transaction first tries to open it again and fails without touching the bus
// when it still cannot.
#pragma once

#include <functional>

#include "TolkCommon/bus/BusPort.h"

enum IeeeEventType {
    IeeeLockFailed = 0,
    IeeeException = 1,
    IeeeWriteFailed = 2,
    IeeeReadFailed = 3,
    IeeeByteCountFailed = 4,
    IeeeWrongResponse = 5,
};

class IeeeDevice {
public:
    static constexpr int kDefaultLockTimeoutMs = 10000;

    // Opens the device at primary `address` on board 0 in one exchange on
    // the bus (waiting at most the lock time-out; 10000 ms when 0 or below).
    IeeeDevice(int address, bool useSecondary, int lockTimeoutMs);
    // Takes the device offline (its descriptor goes back to the bus), then
    // lets go of the port.
    ~IeeeDevice();
    IeeeDevice(const IeeeDevice&) = delete;
    IeeeDevice& operator=(const IeeeDevice&) = delete;

    int GetAddress() const { return m_address; }

    // Writes `length` command bytes, with secondary address 0x60 + `secondary`
    // when secondary addressing is on. True when an attempt wrote them all.
    bool WriteData(const void* command, int length, int secondary);
    // Writes the command and reads the reply into `reply`, which holds
    // *replyLength bytes plus one for the NUL stored after the reply. On
    // return *replyLength is the number of bytes received. The reply must
    // echo the command and, with `expectedLength` above 0, be that long.
    bool ReadWriteData(const void* command, int length, void* reply, int* replyLength,
                       int secondary, int expectedLength);
    // Interface clear on board 0, then 2000 ms with the bus still held.
    // False when the driver reports ERR or TIMO, or the bus was not obtained.
    bool SendInterfaceClear();
    // Device trigger to this device.
    void Trigger();
    // One group trigger to the primary addresses listed (ended by -1, at most
    // 31 taken); null means every address 0 to 30.
    void TriggerAll(const int* addresses);

    // The driver's last status word has no ERR bit.
    bool IsOk() const;
    // The driver's last status word shows this board controller in charge.
    bool IsControllerInCharge() const;

    // Appends one line for the event to the retry log, when one is set.
    void LogIeeeEvent(IeeeEventType type, const char* command, int retries, int expectedLength,
                      int receivedLength, const char* reply);

protected:
    // The port of this device's exchanges; a driver opens its polls on it.
    BusPort& Port() { return m_bus; }

private:
    // One attempt of a transaction: the command as text and the retries so
    // far; true when it passed.
    using Attempt = std::function<bool(const char* commandText, int retries)>;

    // One exchange under the transaction policy: up to six attempts, one
    // second apart, until one passes. Fails without an attempt when the bus
    // is not obtained or the device cannot be opened.
    bool Transaction(const void* command, int length, const Attempt& attempt);
    // Runs `action` as one exchange of one try: "LOCK FAILED" under
    // `lockCategory` when the bus is not obtained; an exception is logged
    // with `operation`'s name and not passed on. False in both cases.
    bool HoldingBus(const char* lockCategory, const char* operation,
                    const std::function<bool()>& action);
    // Inside an exchange: true when the device is open or opens now.
    bool EnsureOpen();
    // One attempt of a write-then-read; true when it passed every check.
    bool WriteReadAttempt(const unsigned char* command, int length, unsigned char* reply,
                          int replySize, int* received, int expectedLength, const char* commandText,
                          int retries);
    bool WriteCommand(const void* command, int length);

    bool m_useSecondary;
    int m_address;
    int m_secondary = 0;
    // The driver's descriptor, -1 while the device is not open.
    int m_descriptor;
    BusPort m_bus;
    // A transaction: six attempts, one second apart; an operation: one try.
    BusPolicy m_transactionPolicy;
    BusPolicy m_operationPolicy;
};
