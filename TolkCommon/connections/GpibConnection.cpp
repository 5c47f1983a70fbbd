/*
 * Talks to an instrument on the GPIB bus through a board handle and a device handle.
 * SetIdentification takes the board name and address from the registry, Configure turns them into
 * handles, and the later bus calls use those handles, so this order matters. Bus work runs as a
 * step inside OnBus; write and read take no lock themselves and count on their caller for it. read
 * leaves its byte count in m_nBytesRead, from which Transact and TransactGrits find the end of the
 * reply.
 */
#include "TolkCommon/connections/GpibConnection.h"

#include <algorithm>
#include <exception>

#include "Platform/gpib/Gpib.h"
#include "Platform/text/Format.h"
#include "TolkCommon/connections/ConfigurationKey.h"
#include "TolkCommon/connections/SimulatedReplies.h"
#include "TolkCommon/connections/TransportFactory.h"
#include "TolkCommon/services/DiagnosticLog.h"

namespace {

constexpr const char* kDefaultBoard = "GPIB0";
constexpr int kDefaultAddress = 4;
constexpr size_t kBoardNameBytes = 2048;

// The status word also carries bits that are no error, so a non-zero status alone does not mean
// failure.
bool Failed(int status) {
    return (status & tolk::ERR) != 0;
}

const TransportRegistration kGpibRegistration(
    TransportKind::Gpib, [](InstrumentCommands* commands, const std::string& configuration) {
        return std::make_unique<CGpibConnection>(commands, configuration);
    });

}  // namespace

CGpibConnection::CGpibConnection(InstrumentCommands* commands, const std::string& configuration,
                                 bool custom)
    : CConnection(commands, custom ? CommCustom : CommGpib, configuration),
      m_strDeviceName(tolk::Format("DEV%d", 0)) {}

CGpibConnection::~CGpibConnection() = default;

// Exchange only learns whether the step gave 0; the step's own code is carried out through result.
// A step that returns a status word therefore gives the caller that word, while a lock that was
// not obtained gives -1.
int CGpibConnection::OnBus(const char* lockText, const std::function<int()>& step) {
    int result = -1;
    const BusOutcome outcome = m_busPort.Exchange(BusPort::kSingleTry, [&](int) {
        result = step();
        return result == 0;
    });
    if (outcome != BusOutcome::NotObtained) return result;
    DiagnosticLog(DiagError, "Timeout", "%s", lockText);
    return -1;
}

void CGpibConnection::SetIdentification(const std::string& configuration,
                                        const std::string& typeName, int flags) {
    DiagnosticLog(DiagDebug, "DEBUG", "Gpib SetIdentification - Config Name: %s, Type Name: %s",
                  configuration.c_str(), typeName.c_str());
    CConnection::SetIdentification(configuration, typeName, flags);
    // Defaults go in first, so a missing key or an exception in ReadSettings leaves whatever was
    // not read at GPIB0 and address 4, the latter giving DEV4.
    m_strBoardName = kDefaultBoard;
    m_nAddress = kDefaultAddress;
    try {
        ReadSettings();
    } catch (const std::exception&) {
        DiagnosticLog(DiagDebug, "DEBUG", "SetIdentification EXCEPTION");
    }
    m_strDeviceName = tolk::Format("DEV%d", m_nAddress);
}

void CGpibConnection::ReadSettings() {
    tolk::RegistryKey key;
    if (!OpenConfigurationKey(m_strTypeName, m_strConfigName, key)) return;
    tolk::RegistryValue value;
    // Only a missing name is written back: one of another type or too long
    // for its buffer stays as stored, and the default board is used.
    switch (key.QueryValue("boardName", value, kBoardNameBytes)) {
        case tolk::RegistryStatus::Ok:
            if (value.type == tolk::RegistryType::String ||
                value.type == tolk::RegistryType::ExpandString) {
                m_strBoardName = value.Text();
            }
            break;
        case tolk::RegistryStatus::NotFound:
            key.SetValue("boardName", tolk::RegistryValue::FromString(kDefaultBoard));
            break;
        default:
            break;
    }
    // "Address" wins over "deviceAddress", and the first one that holds a DWORD ends the search; a
    // stored 0 counts too.
    for (const char* name : {"Address", "deviceAddress"}) {
        if (key.QueryValue(name, value) == tolk::RegistryStatus::Ok && value.Dword()) {
            m_nAddress = static_cast<int>(*value.Dword());
            return;
        }
    }
    key.SetValue("Address", tolk::RegistryValue::FromDword(kDefaultAddress));
}

int CGpibConnection::Configure() {
    if (IsSimulated()) {
        m_State = Idle;
        return 0;
    }
    return OnBus("Configure: Failed to get the IEEE lock", [this] {
        // The outcome of ibfind is read from ibsta, which the next GPIB call overwrites, so it is
        // tested at once. The time-out and the interface clear need the board handle and therefore
        // come after it.
        m_nBoard = tolk::ibfind(m_strBoardName.c_str());
        if (Failed(tolk::ibsta())) return tolk::ibsta();
        m_nDevice = tolk::ibfind(m_strDeviceName.c_str());
        if (Failed(tolk::ibsta())) return tolk::ibsta();
        if (Failed(tolk::ibtmo(m_nBoard, tolk::T3s))) return tolk::ibsta();
        if (Failed(tolk::ibsic(m_nBoard))) return tolk::ibsta();
        // When IsReady is false, m_State stays as it was and the result is still 0, so 0 does not
        // by itself mean Idle.
        if (IsReady()) {
            DiagnosticLog(DiagDebug, "DEBUG", "Changing to CConnection::Idle in Connect");
            m_State = Idle;
        }
        return 0;
    });
}

int CGpibConnection::open() {
    if (IsSimulated()) {
        m_State = Idle;
        return 0;
    }
    return OnBus("open: Failed to get the IEEE lock", [this] {
        if (Failed(tolk::ibsic(m_nBoard))) return -1;
        if (IsReady()) {
            DiagnosticLog(DiagDebug, "DEBUG", "Changing to CConnection::Idle in open");
            m_State = Idle;
        }
        return 0;
    });
}

int CGpibConnection::Reset() {
    if (!IsPresent()) return -1;
    return OnBus("Reset: Failed to get the IEEE lock", [this] {
        int status = tolk::ibclr(m_nDevice);
        return Failed(status) ? status : 0;
    });
}

int CGpibConnection::write(int /*unused*/, void* buffer, int size) {
    if (IsSimulated()) {
        const auto* bytes = static_cast<const unsigned char*>(buffer);
        // Low byte first: 0x34 0x12 gives 0x1234, and fewer than two bytes give 0. A later read
        // picks the canned reply by this number.
        m_dwSimulatedCommand = size >= 2 ? static_cast<uint32_t>(bytes[0] | (bytes[1] << 8)) : 0;
        return 0;
    }
    return Failed(tolk::ibwrt(m_nDevice, buffer, size)) ? -1 : 0;
}

int CGpibConnection::read(int /*unused*/, void* buffer, int size) {
    if (IsSimulated()) {
        m_nBytesRead = CopySimulatedReply(m_pCommands, m_dwSimulatedCommand, buffer, size);
        return 0;
    }
    int status = tolk::ibrd(m_nDevice, buffer, size);
    // Taken straight after ibrd, before another call can change it, and also on failure, so that a
    // partial reply has its length.
    m_nBytesRead = static_cast<int>(tolk::ibcntl());
    return Failed(status) ? -1 : 0;
}

int CGpibConnection::Transact(CInstrMsg* request, CInstrMsg* reply) {
    try {
        // Write and read run in one step, so the bus is not given up between a request and its
        // reply. A simulated connection passes through here as well.
        return OnBus("Transact: Failed to get the IEEE lock", [&] {
            int result = write(0, request->GetBufferPtr(), request->GetBufferByteCount());
            if (result != 0) {
                DiagnosticLog(DiagError, "Error", "Transact: write failed, res=%d\n", result);
                return result;
            }
            const HStream& sent = request->GetStream();
            if (!sent.IsBlockCommand() && !sent.ResponseExpected()) return 0;
            result = read(0, reply->GetBufferPtr(), CInstrMsg::kBufferBytes);
            if (result == 0) {
                reply->GetStream().InterpretPacket(static_cast<unsigned>(m_nBytesRead));
            }
            if (result != 0)
                DiagnosticLog(DiagError, "Error", "Transact: read failed, res=%d\n", result);
            return result;
        });
    } catch (const std::exception&) {
        return -1;
    }
}

int CGpibConnection::TransactGrits(const char* command, char* reply, int size) {
    try {
        return OnBus("TransactGrits: Failed to get the IEEE lock", [&] {
            std::string text(command);
            int result = write(0, text.data(), static_cast<int>(text.size()));
            if (result != 0) {
                DiagnosticLog(DiagError, "Error", "TransactGrits: write failed, res=%d\n", result);
                return result;
            }
            if (reply == nullptr || size <= 0) return 0;
            // One byte stays for the NUL that ends the reply.
            result = read(0, reply, size - 1);
            // Done even after a failed read, so the caller gets a terminated string. With size 10,
            // at most 9 bytes are read and the NUL lands at index 9 or below.
            reply[std::clamp(m_nBytesRead, 0, size - 1)] = '\0';
            if (result != 0) {
                DiagnosticLog(DiagError, "Error", "TransactGrits: read failed, res=%d\n", result);
            }
            return result;
        });
    } catch (const std::exception&) {
        return -1;
    }
}

int CGpibConnection::GlobalExecuteTrigger() {
    if (!IsPresent()) return -1;
    // Restarted before the trigger goes out and before the simulated return, so a simulated run
    // restarts it too.
    m_RunTimer.Restart(0);
    if (IsSimulated()) return 0;
    return OnBus("GlobalExecuteTrigger",
                 [this] { return Failed(tolk::ibtrg(m_nDevice)) ? -1 : 0; });
}
