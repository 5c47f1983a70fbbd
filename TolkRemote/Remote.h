// The remote library's connection to one instrument. It carries Stream
// packets over HTTP to an Ethernet instrument, over a serial COM port (framed,
// serial/SerialFrame.h) or over the IEEE-488 bus, and plain ASCII text over
// the serial port and the bus. The same class keeps the process-wide table of
// found instruments and the instrument search settings.
//
// Calling order: construct; SetCommunicationType; SetAddress (the text for
// Ethernet; for serial SetBaudRate first, then the COM port number; the
// primary address for the bus); any number of exchanges; GetLastErrorCode
// after a failed one; Close; destroy.
//
// HTTP goes one of two ways, fixed at construction by
// CConnection::OsSupportsWinHttp: the WinHTTP way (a session with 15 s
// time-outs; a sent request counts 1; a failing step shows "<step>: <code>")
// or the Internet-session way (the client's default time-outs; a sent request
// counts its HTTP status; the reply body is read as far as its
// Content-Length; a failing step shows the error's text). Both speak the
// instruments' protocol over the suite's HTTP client and keep one connection
// to the instrument open between requests.
//
// Failures are results: 0 from every exchange that did not complete, and the
// instrument's error code (a reply's non-zero command word) kept for
// GetLastErrorCode. A failing HTTP step and a COM port that cannot be opened
// also show a message box (Platform/ui). Nothing is thrown to the caller.
//
// A Remote has no lock of its own: one thread uses one object at a time.
// Every exchange on the bus is one exchange of the bus port (TolkCommon/bus,
// one try); one made inside a caller's exchange (an ASCII controller's query,
// a driver's binding) runs within the caller's turn on the bus.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "TolkCommon/connections/HalvorWinHttp.h"
#include "TolkRemote/InstrumentInfo.h"

class BusPort;
class DhcpSocket;
class SerialPort;
class Streamable;
struct bootp_s;

namespace tolk {
class HttpRequest;
class NamedMutex;
}  // namespace tolk

class Remote {
public:
    // The outcome of an instrument search.
    enum eUserAction : int32_t {
        UserActionNone = 0,
        UserActionOK = 2,
        UserActionCancel = 3,
    };

    static constexpr int kMaxInstruments = 100;
    static constexpr int kDefaultBaudRate = 38400;
    // The longest reply a transport takes in.
    static constexpr int kReplyBufferSize = 10000;

    // Asks CConnection::OsSupportsWinHttp which HTTP way this Remote takes.
    Remote();
    // Remote() and SetCommunicationType, then SetAddress.
    Remote(CommunicationType type, int address);
    Remote(CommunicationType type, const std::string& address);
    // Ends the HTTP session and the DHCP responder and closes the serial port.
    virtual ~Remote();
    Remote(const Remote&) = delete;
    Remote& operator=(const Remote&) = delete;

    void SetCommunicationType(CommunicationType type) { m_type = type; }
    CommunicationType GetCommunicationType() const { return m_type; }
    // Used by the next serial SetAddress(int).
    void SetBaudRate(int baudRate) { m_baudRate = baudRate; }

    // True when HTTP goes the WinHTTP way; fixed at construction.
    bool UsesWinHttp() const { return m_useWinHttp; }

    // Stores the address text ("a.b.c.d", a host name, either with ":port";
    // instruments listen on 80). Ethernet: names the Ethernet mutex and
    // starts the HTTP session (the Internet way keeps a session it has) and
    // its connection; 1 when they stand (a server that cannot be reached
    // shows at the first exchange). 0 for every other type.
    int SetAddress(const std::string& address);
    // Stores the number. Bus: the first call opens the device at that primary
    // address and clears the interface; every call then waits 2000 ms for
    // the devices to settle, except a later call while the bus is lost once
    // another module waited within that loss (BusLoss.h); 0 when the bus
    // mutex was not obtained. Serial: opens COM port `address` at the
    // baud rate, 8 data bits, no parity, 1 stop bit, handshakes off; 0 (and a
    // message box) when it cannot be opened. 1 otherwise.
    int SetAddress(int address);
    const std::string& GetAddress() const { return m_address; }
    int GetGpibAddress() const { return m_gpibAddress; }

    // Creates the named mutex "HALVORETHERNETMUTEX(<address>)" and keeps it
    // until destruction; does not wait on it.
    void LockEthernet();
    // Ethernet: ends the HTTP session; serial: closes the port.
    void Close();

    // Encodes `payload` (an empty packet when null), completes the packet
    // with `command` and sends it. Not 0 when it went out: 1, or over HTTP
    // the Internet way the upload's HTTP status (whatever it is); 0
    // otherwise, also when the payload did not fit its packet. A payload
    // serves one request.
    int Send(int command, Streamable* payload);
    // Takes the reply into `payload` (an empty packet, which drops the
    // payload, when null) and decodes it. The payload's byte count (the
    // reply's length plus the bytes decoded) when the reply arrived with
    // command word 0; 0 when none arrived, it was shorter than 6 bytes, or it
    // carried an error code (kept for GetLastErrorCode).
    int Receive(Streamable* payload);
    // The exchanges: Send, a pause of `ms` milliseconds, Receive. Each is 0
    // when the request did not go out (no reply is read then), else the
    // Receive result. SendData sends `payload` and drops the reply's payload;
    // ReceiveData sends no payload and decodes the reply into `payload`.
    int SendData(int command, Streamable* payload, unsigned int ms);
    int ReceiveData(int command, Streamable* payload, unsigned int ms);
    int SendAndReceiveData(int command, Streamable* request, Streamable* reply, unsigned int ms);
    // SendData with an empty packet and a 25 ms pause.
    int SendCommand(int command);
    // The error code of the last reply that carried one, 0 when none; reset
    // to 0 by the call.
    int GetLastErrorCode();

    // Serial and bus only (0 for the other types). Serial: writes the bytes
    // within 250 ms; bus: sends them with END on the last. 1 when all went.
    int SendASCII(const char* text, int length);
    // Serial: reads exactly `length` bytes within 250 ms. Bus: reads up to
    // `length` bytes (at most 10000), stopping at END. The bytes read are
    // followed by a NUL, so `buffer` holds `length` + 1 bytes. 1 when they
    // arrived (on the bus: at least one), 0 otherwise.
    int ReceiveASCII(char* buffer, int length);
    // Serial: drops what arrives until 100 ms pass without a byte.
    void ClearTheRxBuffer();

    // The serial framing (serial/SerialFrame.h) on caller's areas. Encode
    // writes the frame of `length` packet bytes, the final 00 included, into
    // `frame`, which holds 2 x length + 1 bytes; returns the frame's length.
    // Decode writes the bytes of `length` frame bytes (the frame end decodes
    // to a trailing 0) into `packet`, which holds 10000 bytes or the decoded
    // length; returns the count written, at most 10000. Both answer 0 for a
    // missing area or a negative length.
    static int Encode(unsigned char* packet, unsigned char* frame, int length);
    static int Decode(unsigned char* frame, unsigned char* packet, int length);

    // --- Instrument search ---------------------------------------------
    // The search dialog: runs modally on the calling thread, lists the table
    // as it fills, sets the user action of `remote` and answers the table
    // index the user chose (-1 for none).
    using SearchDialog = std::function<int(Remote& remote, int autoClose, int wantUserSelection)>;
    // Installs the process's search dialog (the dialog library does it, see
    // InitRemoteDLLResources); an empty one goes back to searching without a
    // dialog. Returns the one it replaced.
    static SearchDialog SetSearchDialog(SearchDialog dialog);

    // Scan 0: the number of instruments in the table. Otherwise the bus scan
    // of an earlier search is stopped, the table is emptied and filled with
    // the Ethernet instruments the instrument-scan service finds, and the bus
    // scan starts on its own thread (ScanThread); then, with `showDialog` and
    // a search dialog installed, the dialog runs with this Remote's settings
    // and its answer becomes the selection. Without a dialog the call returns
    // while the bus scan goes on. 0 is returned.
    int FindInstruments(int scan, int showDialog);
    int GetInstrumentCount() const;
    // The entry at `index`; an empty entry when there is none.
    const InstrumentInfo& GetInstrument(int index) const;
    // The table index the user chose, -1 when none.
    int GetSelection() const { return m_selection; }
    void SetSelection(int selection) { m_selection = selection; }
    eUserAction GetUserActionFromScan() const { return m_userAction; }
    void SetUserAction(eUserAction action) { m_userAction = action; }
    // Settings of the search dialog.
    void AutoCloseScanningDialog(int on) { m_autoClose = on; }
    void WantUserSelection(int on) { m_wantUserSelection = on; }
    void ShowMortekInstrumentsOnly(int on) { m_showMortekOnly = on; }
    // Makes this Remote reach the entry: the defaults of Remote(), the
    // entry's type, and the address (the primary address for the bus, the
    // text for Ethernet; none for serial).
    void Connect(const InstrumentInfo& instrument);

    // The process-wide table of found instruments. An entry is complete
    // before the count includes it.
    static InstrumentInfo instruments[kMaxInstruments];
    static std::atomic<int> instrumentCount;

protected:
    // 1 when the reply's command word is 0; otherwise keeps it as the last
    // error code and answers 0.
    int CheckReturnCode(Streamable* payload);
    // Copies `instrument` into the next free entry; without `force` an entry
    // with the same address text keeps it out. Instruments beyond the table
    // are dropped.
    static void AddInstrument(const InstrumentInfo& instrument, bool force);
    // Lists every instrument the instrument-scan service answers, each one
    // (same addresses included); the user action becomes OK when the table
    // then holds any. Without the service nothing is listed.
    void ScanEthernet();

    // --- Bus scan (RemoteBusScan.cpp) -------------------------------------
    // The bus scan thread's function: clears the interface, then probes each
    // primary address 1 to 30 where a listener answers and lists what it
    // identifies (a Pexin module with pumps A and B only a second time, as
    // the Fennick pump). The interface clear and each listener check hold the
    // bus mutex (10000 ms at most); when it is not obtained the scan logs
    // "LOCK FAILED" and ends. `starter` is the Remote that started the scan;
    // it is not used, as it may be gone before the scan ends. Returns 0.
    static int ScanThread(void* starter);
    // Stops the process's bus scan (it ends before its next address) and
    // waits for its thread to end; nothing when none runs.
    static void StopBusScan();
    // Whether a bus scan is under way: its thread is at work and has not been
    // asked to stop.
    static bool BusScanRunning();

    // --- DHCP responder (dhcp/) ------------------------------------------
    // One local IPv4 address of this computer.
    struct LocalIpAddress {
        std::string interfaceName;
        std::string address;  // dotted
    };
    // Reads the number of network interfaces and the table of local IPv4
    // addresses; 0 (and a message box) when they cannot be read.
    int FindNICs();
    // One accepted request: answers it, then lists the instrument from the
    // options it carries (not again when its address is listed).
    void ProcessMulticastData(unsigned int length, const bootp_s& packet);
    // Sends the acknowledgement of `request` to its client.
    void InfoResponse(const bootp_s& request);
    // The acknowledgement: the request turned into a reply from this
    // responder, 240 bytes and the options.
    std::vector<uint8_t> InfoResponsePacket(const bootp_s& request) const;
    // Reads the vendor class (60) and the vendor sub-options (43) of an
    // option area into `identity`; nothing outside the area or an option's
    // own length is read, and texts keep at most 83 characters.
    static void GetOptions(const uint8_t* area, int length, FlashHeader& identity);
    // Writes the acknowledgement's options: the subnet mask, the router when
    // there is one, and (when 60 bytes are left for them) the message type
    // and the server identifier; then the end option. The number of bytes
    // written.
    int SetOptions(uint8_t* area, int length, uint8_t messageType) const;
    // Starts the stand-alone Halvor DHCP server named by the value "HDHCP" of
    // the Run key, when it is not running, without a shell and without
    // waiting for it.
    void FindDHCP();

    std::string m_dhcpServerAddress;  // the responder's own address, dotted
    uint32_t m_subnetMask = 0;        // host order
    bool m_routerFlag = false;
    uint32_t m_routerAddress = 0;  // host order
    std::unique_ptr<DhcpSocket> m_dhcpSocket;
    std::vector<LocalIpAddress> m_ipAddressTable;
    int m_interfaceCount = 0;

private:
    friend class DhcpSocket;

    void SetDefaults();
    // Starts ScanThread on the process's one bus scan thread.
    static void StartBusScan(Remote* starter);
    // The transport of this Remote's type: what Send answers, and the reply
    // bytes (none when no reply came).
    int SendPacket(std::span<const uint8_t> packet);
    std::optional<std::vector<uint8_t>> ReceivePacket();
    void Pause(unsigned int ms);

    // HTTP (RemoteHttp.cpp). Each failing step shows its box. The WinHTTP
    // way: 1 or 0, and one read of at most 10000 body bytes. The Internet
    // way: the upload's status or 0, and the body as far as its
    // Content-Length, at most 10000 bytes. A reply comes with 200, or with
    // 404 after the fetch was asked once more.
    int OpenWinHttpSession();
    int OpenInternetSession();
    int SendWinHTTP(std::span<const uint8_t> packet);
    int SendHTTP(std::span<const uint8_t> packet);
    std::optional<std::vector<uint8_t>> ReceiveWinHTTP();
    std::optional<std::vector<uint8_t>> ReceiveHTTP();
    // PUT "/Upload" of the packet; the answered request, or null.
    std::unique_ptr<tolk::HttpRequest> Upload(std::span<const uint8_t> packet);
    // GET "/Respond" (once more after a 404); the request when it answered
    // with a reply, or null.
    std::unique_ptr<tolk::HttpRequest> FetchReply();
    // At most `most` body bytes of the answered request in one read; a
    // failing read shows `step`.
    std::optional<std::vector<uint8_t>> ReadReplyBody(tolk::HttpRequest* request, size_t most,
                                                      const char* step);
    std::unique_ptr<tolk::HttpRequest> OpenHttpRequest(const char* verb, const char* path);
    bool AddHttpHeaders(tolk::HttpRequest* request, const char* headers);
    // Sends the request with the further header lines and the body, and
    // waits for the response.
    bool ExchangeHttp(tolk::HttpRequest* request, const std::string& headers,
                      std::span<const uint8_t> body);
    // The box of the way taken ("<step>: <code>", or the error's text), the
    // reason in the log.
    void ShowHttpFailure(const char* step);

    // Serial (RemoteSerial.cpp).
    int OpenSerial(int comPort);
    bool SendSerial(std::span<const uint8_t> packet);
    std::optional<std::vector<uint8_t>> ReceiveSerial();
    int SendSerialASCII(const char* text, int length);
    int ReceiveSerialASCII(char* buffer, int length);

    // IEEE-488 (RemoteGpib.cpp).
    int OpenGpib(int primary);
    bool SendGPIB(std::span<const uint8_t> packet);
    std::optional<std::vector<uint8_t>> ReceiveGPIB();
    int SendGpibASCII(const char* text, int length);
    int ReceiveGpibASCII(char* buffer, int length);
    // Runs `exchange` and answers its result (0 for a failure). For a bus
    // Remote it is one exchange on the bus port (one try, at most 10000 ms of
    // waiting for the bus; 0, logged, when the bus was not obtained); the
    // other transports need nothing.
    int OnBus(const std::function<int()>& exchange);

    CommunicationType m_type = CommunicationType::Ethernet;
    std::string m_address;
    int m_gpibAddress = 0;
    int m_baudRate = kDefaultBaudRate;
    int m_lastErrorCode = 0;

    // The HTTP client, loaded at construction; the session and connection
    // live from SetAddress to Close.
    bool m_useWinHttp;
    CHalvorWinHttp m_winHttp;
    std::unique_ptr<CHalvorWinHttp::Session> m_httpSession;
    std::unique_ptr<CHalvorWinHttp::Connection> m_httpConnection;
    std::unique_ptr<SerialPort> m_serialPort;
    bool m_gpibOpened = false;
    std::unique_ptr<BusPort> m_busPort;  // opened by the first exchange on the bus
    std::string m_ethernetMutexName;
    std::unique_ptr<tolk::NamedMutex> m_ethernetMutex;

    int m_selection = -1;
    eUserAction m_userAction = UserActionNone;
    int m_autoClose = 0;
    int m_wantUserSelection = 1;
    int m_showMortekOnly = 1;  // kept for the dialog; nothing consults it
};
