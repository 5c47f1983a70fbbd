// The serial-port library: a port object whose operations a driver fills
// in, timed reads and writes on the suite's clock, and the library's result
// codes (SerialErrors.h).
//
// The base class is the table of operations before a driver is installed:
// every operation stores and returns kSerialNotSupported. A driver derives
// from it. An operation that fails stores its code as the port's status and
// returns it.
#pragma once

#include <functional>
#include <memory>

#include "TolkRemote/serial/SerialErrors.h"

class SerialPort {
public:
    using PrintFunction = std::function<void(const char* line)>;

    // A port without a driver; `index` 0 is COM1.
    explicit SerialPort(int index, int status = kSerialSuccess);
    virtual ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    int Index() const { return m_index; }
    // The last error code of an operation on this port, 0 when none.
    int Status() const { return m_status; }
    // Bytes moved by the last block read or write; the timed operations
    // accumulate it.
    int ByteCount() const { return m_byteCount; }
    // Sets the status to 0.
    int ClearError();

    // One byte read, or a negative code.
    virtual int ReadChar();
    virtual int PeekChar();
    virtual int WriteChar(unsigned char c);
    // Drops DTR and RTS and closes the device; later operations fail.
    virtual int ClosePort();
    // Baud rate up to 115200, parity letter E, M, N, O or S in either case,
    // data bits, 1 or 2 stop bits.
    virtual int SetSettings(long baudRate, char parity, int dataBits, int stopBits);
    virtual int UseXonXoff(bool on);
    virtual int UseRtsCts(bool on);
    virtual int UseDtrDsr(bool on);
    virtual int SetDtr(bool on);
    virtual int SetRts(bool on);
    virtual int TxFree();
    virtual int TxUsed();
    virtual int RxFree();
    virtual int RxUsed();
    virtual int ClearTx();
    // Writes what the transmit queue takes: 0 when all `n` went, else
    // kSerialBufferFull; ByteCount() is what was written.
    virtual int WriteBuffer(const void* data, int n);
    // Reads what is queued, at most `n`: kSerialBufferEmpty when nothing is.
    virtual int ReadBuffer(void* data, int n);
    virtual int DumpPort(const PrintFunction& print);
    virtual int SendBreak(int ms);
    // CTS 0x10, DSR 0x20, RI 0x40, CD 0x80.
    virtual int ModemStatus();
    // Overrun, parity, frame and break bits (mask 0x1E) since the last clear.
    virtual int LineStatus();
    virtual int ClearLineStatus();

protected:
    // Stores `code` as the status and returns it.
    int Fail(int code) { return m_status = code; }
    int Unsupported() { return Fail(kSerialNotSupported); }
    void SetByteCount(int count) { m_byteCount = count; }

private:
    friend int WriteTimed(SerialPort&, const void*, int, int);
    friend int ReadTimed(SerialPort&, void*, int, int);

    int m_index;
    int m_status;
    int m_byteCount = 0;
};

// Opens COM port `index` + 1 and applies the settings. Always returns a port:
// its Status() is 0 when the open succeeded, otherwise why not (the port then
// has no driver).
std::unique_ptr<SerialPort> OpenSerialPort(int index, long baudRate, char parity, int dataBits,
                                           int stopBits);

// 0 when all `length` bytes were written within `ms` milliseconds (-1: no
// limit), otherwise the code.
int WriteTimed(SerialPort& port, const void* data, int length, int ms);
// 0 when all `length` bytes were read within `ms` milliseconds (-1: no
// limit); kSerialBufferEmpty when time ran out first.
int ReadTimed(SerialPort& port, void* data, int length, int ms);
