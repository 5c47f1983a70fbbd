/*
 * Supplies the building blocks of the HTTP instrument exchange and keeps no state between calls.
 * Registry text is turned into a checked address, from which the mutex name and the referrer are
 * built, and the first two bytes of a request packet give the upload its file name. For a fetched
 * reply the status check comes first and the length check second, because the first may let a 404
 * through. The simulated path skips all of that and fills the reply stream from the canned
 * replies.
 */
#include "TolkCommon/connections/EthernetProtocol.h"

#include <cstring>

#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryKey.h"
#include "Platform/text/Format.h"
#include "TolkCommon/connections/IpAddress.h"
#include "TolkCommon/connections/SimulatedReplies.h"
#include "TolkCommon/packets/HStream.h"
#include "TolkCommon/packets/InstrMsg.h"
#include "TolkCommon/services/DiagnosticLog.h"
#include "TolkCommon/services/RegistryAccess.h"
#include "TolkCommon/services/SecurityAttrib.h"

namespace ethernet {

// The packet must hold at least two bytes. Copying them avoids an unaligned read and keeps the
// machine's own byte order, so on a little-endian machine the bytes 0x34 0x12 give 0x1234.
uint16_t CommandWordOf(const void* packet) {
    uint16_t command = 0;
    std::memcpy(&command, packet, sizeof command);
    return command;
}

std::string FileNameOf(const void* packet) {
    return tolk::Format("%u", static_cast<unsigned>(CommandWordOf(packet)));
}

std::string DispositionHeader(const std::string& fileName) {
    return "Content-Disposition: attachment; filename=\"" + fileName + "\"\r\n";
}

std::string ReferrerOf(const std::string& address) {
    return "http://" + address + "/";
}

std::string EthernetMutexName(const std::string& address) {
    return tolk::Format("%s(%s)", "HALVORETHERNETMUTEX", address.c_str());
}

std::unique_ptr<tolk::NamedMutex> OpenEthernetMutex(const std::string& address) {
    // The attributes are obtained from this object, which therefore stays in scope until Open
    // returns.
    CSecurityAttrib security;
    return tolk::NamedMutex::Open(EthernetMutexName(address), *security.GetFullAccessAttributes());
}

bool ReplyDue(const HStream& request) {
    return request.IsBlockCommand() || request.ResponseExpected();
}

InstrumentAddress ReadInstrumentAddress(const std::string& typeName,
                                        const std::string& configuration) {
    using Outcome = InstrumentAddress::Outcome;
    InstrumentAddress found;
    found.keyPath =
        tolk::Format("%s\\%s\\Configurations", kInstrumentsRegistryKey, typeName.c_str());
    if (!tolk::IsSafeName(typeName)) return found;
    tolk::RegistryKey configurations;
    if (tolk::RegistryKey::Create(found.keyPath, configurations) != tolk::RegistryStatus::Ok) {
        return found;
    }
    // Set before the second key is tried, so an unsafe configuration name and a failed open both
    // come back as NoSubKey.
    found.outcome = Outcome::NoSubKey;
    tolk::RegistryKey key;
    if (!tolk::IsSafeName(configuration) ||
        tolk::RegistryKey::Create(found.keyPath + "\\" + configuration, key) !=
            tolk::RegistryStatus::Ok) {
        return found;
    }
    tolk::RegistryValue value;
    tolk::RegistryStatus status = key.QueryValue("URL", value, 2048);
    // A value too long for the 2048 limit counts as invalid and is left as stored, whereas any
    // other failure is treated as missing and stores an empty string.
    if (status == tolk::RegistryStatus::MoreData) {
        found.outcome = Outcome::Invalid;
        return found;
    }
    if (status != tolk::RegistryStatus::Ok) {
        found.outcome = Outcome::Missing;
        key.SetValue("URL", tolk::RegistryValue::FromString(""));
        return found;
    }
    found.read = value.Text();
    if (found.read.empty()) {
        found.outcome = Outcome::Empty;
    } else if (!IsValidIPAddress(found.read)) {
        // The rejected text stays in read for the log while address remains empty.
        found.outcome = Outcome::Invalid;
    } else {
        found.outcome = Outcome::Read;
        found.address = found.read;
    }
    return found;
}

bool AcceptReplyStatus(const tolk::HttpRequest* request, const std::function<bool()>& sendAgain,
                       const char* category) {
    int status = request ? request->Status() : 0;
    if (status == kStatusNotFound) {
        if (!sendAgain()) {
            DiagnosticLog(DiagError, category, "read: SendRequest retry failed");
            return false;
        }
        // The retry brought a new answer, so the status is read afresh. The request cannot be null
        // here, since a null one reads as 0 and does not enter this branch. A second 404 passes
        // and leaves the verdict to the length check: 404 then 404 is accepted, 404 then 500 is
        // not.
        status = request->Status();
        if (status == kStatusOk || status == kStatusNotFound) return true;
        DiagnosticLog(DiagError, category, "read: status code retry is %d", status);
        return false;
    }
    if (status == kStatusOk) return true;
    DiagnosticLog(DiagError, category, "read: status code is %d", status);
    return false;
}

bool IsWholePacket(size_t received, const char* category) {
    if (received >= static_cast<size_t>(kMinimumPacketBytes)) return true;
    DiagnosticLog(DiagError, category, "read: reply of %d bytes is no packet",
                  static_cast<int>(received));
    return false;
}

void LogAddressProblem(const InstrumentAddress& found, const std::string& configuration,
                       const char* category) {
    using Outcome = InstrumentAddress::Outcome;
    const char* format = nullptr;
    switch (found.outcome) {
        case Outcome::Empty:
            format = "Empty URL found for %s. Setting default.";
            break;
        case Outcome::Invalid:
            format = "Invalid URL found for %s. Setting default.";
            break;
        case Outcome::Missing:
            format = "URL not found for %s. Setting default.";
            break;
        // NoKey, NoSubKey and Read have nothing to report here.
        default:
            return;
    }
    DiagnosticLog(DiagError, category, format, configuration.c_str());
}

int SimulatedExchange(const InstrumentCommands* commands, uint32_t& simulatedCommand,
                      CInstrMsg* request, CInstrMsg* reply) {
    // Noted before the reply check, so the command is recorded even when no reply is due.
    simulatedCommand = CommandWordOf(request->GetBufferPtr());
    if (!ReplyDue(request->GetStream())) return 0;
    HStream& stream = reply->GetStream();
    int count = CopySimulatedReply(commands, simulatedCommand, stream.GetBufferPtr(),
                                   static_cast<int>(stream.Capacity()));
    stream.InterpretPacket(static_cast<unsigned int>(count));
    return 0;
}

}  // namespace ethernet
