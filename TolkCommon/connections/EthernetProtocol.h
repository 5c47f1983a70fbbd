// What both Ethernet connections share: the instrument's address from the
// configuration's "URL" value, the per-instrument Ethernet mutex, the header
// lines of the HTTP instrument protocol and the rules for its answers.
//
// The protocol: each request packet goes up with PUT "/Upload" (its command
// word as the attachment's file name) and, when a reply is due, the reply
// packet comes back from GET "/Respond". An upload succeeds only with 200; a
// reply only with 200, or after one retry with 404 when the body is still a
// whole packet.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Platform/http/HttpRequest.h"
#include "Platform/ipc/NamedMutex.h"

class CInstrMsg;
class HStream;
class InstrumentCommands;

namespace ethernet {

inline constexpr int kPort = 80;
inline constexpr int kShortTimeoutMs = 2000;
inline constexpr int kLongTimeoutMs = 10000;
inline constexpr int kStatusOk = 200;
inline constexpr int kStatusNotFound = 404;
// The smallest packet: the reply code, the length word and the checksum.
inline constexpr int kMinimumPacketBytes = 6;

inline constexpr char kContentTypeHeader[] = "Content-Type: application/x-DoCommand\r\n";
inline constexpr char kUserAgentHeader[] = "User-Agent: DuVivozav_Uzozav\r\n";

// The command word at the start of a packet.
uint16_t CommandWordOf(const void* packet);
// The command word as "%u".
std::string FileNameOf(const void* packet);
// "Content-Disposition: attachment; filename=\"<fileName>\"\r\n".
std::string DispositionHeader(const std::string& fileName);
// "http://<address>/".
std::string ReferrerOf(const std::string& address);
// "HALVORETHERNETMUTEX(<address>)".
std::string EthernetMutexName(const std::string& address);
// The Ethernet mutex of the address, made with the suite's access rights.
std::unique_ptr<tolk::NamedMutex> OpenEthernetMutex(const std::string& address);
// A reply is fetched only for a block command or a request that expects one.
bool ReplyDue(const HStream& request);

// The answer rules of GET "/Respond", for the request that got the answer
// (none reads as status 0): 200 goes on; 404 sends the request once more
// with `sendAgain`, which answers whether it went, and then goes on with 200
// or 404. A failure is logged at level 1 under `category`.
bool AcceptReplyStatus(const tolk::HttpRequest* request, const std::function<bool()>& sendAgain,
                       const char* category);
// True when `received` reply bytes can hold a packet; a shorter reply is
// logged at level 1 under `category`.
bool IsWholePacket(size_t received, const char* category);

// What SetIdentification found in the registry.
struct InstrumentAddress {
    enum class Outcome {
        NoKey,     // the type's "Configurations" key could not be opened
        NoSubKey,  // the configuration's key could not be opened
        Read,      // "URL" held a valid address
        Empty,     // "URL" was empty
        Invalid,   // "URL" failed IsValidIPAddress; the address is empty
        Missing,   // "URL" was missing and has been written back empty
    };
    Outcome outcome = Outcome::NoKey;
    std::string keyPath;  // "Software\Halvor\Instruments\<type>\Configurations"
    std::string address;  // empty unless Read
    std::string read;     // the value as read
};
// Reads "URL" below the type's configuration, creating the keys when
// missing. Type and configuration names that could step out of their key
// (separators, "..", control characters) open nothing.
InstrumentAddress ReadInstrumentAddress(const std::string& typeName,
                                        const std::string& configuration);
// Logs an empty, invalid or missing "URL" at level 1 under `category`.
void LogAddressProblem(const InstrumentAddress& found, const std::string& configuration,
                       const char* category);

// The exchange of a simulated instrument: nothing is sent; the request's
// command word is noted in `simulatedCommand` and, when a reply is due, the
// canned reply to it is interpreted in `reply`. Always 0.
int SimulatedExchange(const InstrumentCommands* commands, uint32_t& simulatedCommand,
                      CInstrMsg* request, CInstrMsg* reply);

}  // namespace ethernet
