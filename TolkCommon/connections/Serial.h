// The connection to an instrument on a serial (COM) port. It has no command
// set and its Transact transfers nothing: users move raw bytes with read and
// write, or with the port operations below. The port settings come from the
// configuration's registry key; COM port N is the device ComPortPath(N)
// names. Linux ports have no one and a half stop bits: the default stop-bits
// setting opens the port with two.
//
// Results follow the port functions the suite was written against: the
// *Port reads and the time-out setters answer 1 for success and 0 for
// failure; WritePort, Reset and the line and flow-control operations answer
// 0 or the error number.
//
// Overlapped mode (Setup's last argument): a read that cannot be had at once
// goes on on a reader thread of its own (SerialOverlappedInput.h), which sets
// the read event when it ends; GetReadResult then takes its bytes. Bytes read
// off the line are delivered in order and never lost: what a cancelled or
// shorter read did not take waits for the next read.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "Platform/serial/SerialPort.h"
#include "Platform/thread/Event.h"
#include "TolkCommon/connections/Connection.h"
#include "TolkCommon/connections/SerialOverlappedInput.h"

// The port status of Status(): the reasons output waits, and the bytes
// queued each way (input held for the next overlapped read included).
// NOLINTNEXTLINE(bugprone-reserved-identifier): the name callers know
struct _COMSTAT {
    uint32_t fCtsHold : 1;   // output waits for CTS
    uint32_t fDsrHold : 1;   // output waits for DSR
    uint32_t fRlsdHold : 1;  // output waits for the carrier (never here)
    uint32_t fXoffHold : 1;  // output waits after an XOFF (not known here)
    uint32_t fXoffSent : 1;  // an XOFF went out (not known here)
    uint32_t fEof : 1;
    uint32_t fTxim : 1;
    uint32_t fReserved : 25;
    uint32_t cbInQue;
    uint32_t cbOutQue;
};

class CSerial : public CConnection {
public:
    // Milliseconds, as the port's time-out record holds them: a read waits at
    // most `readMultiplier` per byte plus `readConstant` in all and
    // `readInterval` between bytes; all 0: a read waits for the full count.
    struct Timeouts {
        uint32_t readInterval = 0;
        uint32_t readMultiplier = 0;
        uint32_t readConstant = 0;
        uint32_t writeMultiplier = 0;
        uint32_t writeConstant = 0;
    };

    // Results of the overlapped reads besides success: the read goes on
    // (ReadPortOverlapped), and it has not ended yet (GetReadResult).
    static constexpr unsigned long kIoPending = 997;
    static constexpr unsigned long kIoIncomplete = 996;

    explicit CSerial(const std::string& configuration);
    ~CSerial() override;

    // Stores the six settings for the next open; true.
    bool Setup(int port, unsigned long baud, unsigned char dataBits, unsigned char parity,
               unsigned char stopBits, bool overlapped);
    int Port() const { return m_nPort; }
    unsigned long BaudRate() const { return m_dwBaudRate; }
    const tolk::SerialSettings& LineSettings() const { return m_port.Settings(); }
    const Timeouts& TimeoutSettings() const { return m_timeouts; }

    bool IsReady() override { return true; }
    // Purges both queues and sets the state Disconnected; 0 or the error.
    int Reset() override;
    // "ComPort", "BaudRate", "DataBits", "Parity", "StopBits" from the
    // registry, each a number or a decimal text; a missing one is written back
    // with its default (ComPort 1, BaudRate 38400, DataBits 8, Parity 0,
    // StopBits 0) and the setting keeps its value. Throws ComError(E_FAIL)
    // when the registry cannot be read.
    void SetIdentification(const std::string& configuration, const std::string& typeName,
                           int flags) override;
    // Opens and configures the port; Idle. 0, the error number of a failed
    // open (6 in overlapped mode) or E_FAIL when the port cannot be set up.
    int open() override;
    // Closes the port; Disconnected.
    int close() override;
    int GlobalExecuteTrigger() override { return 0; }
    int Transact(CInstrMsg*, CInstrMsg*) override { return 0; }
    // Bytes read: plain mode reads up to an LF (counted) with 100 ms for each
    // byte, 0 when one does not come; overlapped mode makes one overlapped
    // read of up to `size` bytes under the time-outs set and counts what it
    // transferred at once or, when it goes on, when its result is asked for
    // once without waiting; a read still going on then is cancelled (its
    // bytes wait for the next read).
    int read(int, void* buffer, int size) override;
    // Bytes written (overlapped mode: within 10 s).
    int write(int, void* buffer, int size) override;

    // Discards the queued input (and the input held for overlapped reads).
    unsigned long PurgeRcvBuffer();
    // Cancels a pending overlapped read; 1 while the port is open.
    unsigned long CancelPendingIO();
    // Reads `count` bytes within the time-outs set; 1 and *read, or 0.
    unsigned long ReadPort(char* buffer, unsigned long count, unsigned long* read, unsigned long);
    // 0 (also on a closed port) or the error number.
    unsigned long WritePort(const char* buffer, unsigned long count, unsigned long* written);
    // Reads until `terminator` (kept and counted) or `count` bytes, each byte
    // within `timeout` ms; 1 and *read, or 0 when a byte did not come.
    unsigned long ReadPort(char* buffer, unsigned long count, unsigned long* read,
                           unsigned long timeout, char terminator);

    // The event set when a pending overlapped read ends.
    tolk::Event* GetReadEvent() { return &m_input.ReadEvent(); }
    // One overlapped read of `count` bytes under the time-outs set: 1 with
    // *read when it completed at once, kIoPending while it goes on (the
    // bytes land in `buffer` at GetReadResult, which `buffer` must outlive),
    // 0 when the port is closed or a read is pending.
    unsigned long ReadPortOverlapped(char* buffer, unsigned long count, unsigned long* read,
                                     unsigned long);
    // Makes `eventChar` the line's event character, waits for it to come
    // (at most `timeout` ms; 0: no limit), then reads what is queued, at
    // most `count` bytes. 1 with *read, or 0 when the character did not come
    // in time (nothing is taken) or the port failed.
    unsigned long ReadPortOverlapped(char* buffer, unsigned long count, unsigned long* read,
                                     unsigned long timeout, char eventChar);
    // The pending overlapped read's outcome without waiting; resets the read
    // event. 0 with *transferred, kIoIncomplete while it goes on, EIO when it
    // failed or none was started.
    unsigned long GetReadResult(unsigned long* transferred);
    // Writes within 10 s; 0 with *written, or the error number (ETIMEDOUT
    // when not everything went out in time).
    unsigned long WritePortOverlapped(const char* buffer, unsigned long count,
                                      unsigned long* written);
    // Applies a mode text ("baud=9600 parity=N data=8 stop=1" or
    // "9600,n,8,1"; Platform/serial/SerialModeText.h) to the open port; 0,
    // EINVAL for a text that is no mode, or the error number.
    unsigned long SetParameters(const char* mode);

    unsigned long SetTimeOut(uint32_t interval, uint32_t readMultiplier, uint32_t readConstant,
                             uint32_t writeMultiplier, uint32_t writeConstant);
    unsigned long SetReadTimeOut(uint32_t interval, uint32_t multiplier, uint32_t constant);
    unsigned long SetWriteTimeOut(uint32_t multiplier, uint32_t constant);
    unsigned long ClearTimeOut();

    unsigned long EnableXonXoff(char xon, char xoff, unsigned short xonLimit,
                                unsigned short xoffLimit);
    unsigned long DisableXonXoff();
    unsigned long EnableCtsRts();
    unsigned long DisableCtsRts();
    unsigned long EnableDtrDsr();
    unsigned long DisableDtrDsr();
    unsigned long EnableErrorChar(char errorChar);
    unsigned long DisableErrorChar();
    unsigned long ErrorAbort(unsigned long flags);
    // The driver's queues have a fixed size here; 0.
    unsigned long SetBufferSize(unsigned long input, unsigned long output);
    unsigned long SetDTR();
    unsigned long ClrDTR();
    unsigned long SetRTS();
    unsigned long ClrRTS();
    unsigned long Xon();
    unsigned long Xoff();
    // Clears and reports the line's error flags (tolk::kLineError... bits)
    // and the queued byte counts; 0 or the error number.
    unsigned long Status(unsigned long* errors, unsigned long* inQueue, unsigned long* outQueue);
    unsigned long Status(unsigned long* errors, _COMSTAT* status);
    unsigned long EnableAgilentProtocol();
    unsigned long EnableAgilentTimeouts();

private:
    int ConfigurePort();
    // Changes the named fields of the port's current settings and applies
    // them; 0 or the error number.
    unsigned long ChangeSettings(const std::function<void(tolk::SerialSettings&)>& change);
    unsigned long StoreTimeouts(const Timeouts& timeouts);
    tolk::SerialReadLimits ReadLimits(unsigned long count) const;
    void ReadSettings();

    int m_nPort = 1;
    tolk::SerialPort m_port;
    Timeouts m_timeouts;
    unsigned long m_dwErrors = 0;
    unsigned long m_dwBaudRate = 19200;
    int m_nDataBits = 8;
    unsigned long m_dwParity = 0;
    unsigned long m_dwStopBits = 0;
    bool m_bOverlapped = false;
    bool m_bSetUp = true;
    bool m_bStopBitsNoted = false;
    SerialOverlappedInput m_input{m_port};
    std::mutex m_lock;
};
