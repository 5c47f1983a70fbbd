// What the bus clients and the bus program say to each other over the bus
// socket. Each message is one frame: a 32-bit little-endian body length, then
// the body. A client sends one request and reads one reply.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolk::gpibwire {

// Most bytes one transfer carries, and the largest body either side accepts.
constexpr uint32_t kMaxData = 1 << 20;
constexpr uint32_t kMaxBody = kMaxData + 64;
// Highest primary and secondary address on the bus.
constexpr int kMaxAddress = 30;
// Secondary address in a request: none, or any (listener check only).
constexpr int kNoSecondary = -1;
constexpr int kAnySecondary = -2;

enum class Op : uint8_t {
    Ping = 1,            // is the bus there
    InterfaceClear = 2,  // IFC
    Listen = 3,          // is there a listener at primary/secondary
    Write = 4,           // data to primary/secondary, END with the last byte when `end`
    Read = 5,            // up to `count` bytes from primary/secondary
    Clear = 6,           // selected device clear of primary
    Trigger = 7,         // one group trigger to `addresses`
    Open = 8,            // a device descriptor for primary was opened
    Close = 9,           // a device descriptor for primary was given back
};

struct Request {
    Op op = Op::Ping;
    int primary = 0;
    int secondary = kNoSecondary;
    bool end = false;
    uint32_t count = 0;
    std::vector<uint8_t> addresses;
    std::string data;
};

enum class Outcome : uint8_t {
    Done = 0,        // carried out; a Listen found a listener
    NoListener = 1,  // nobody at the address
    NoAnswer = 2,    // a read that the device does not answer
    Refused = 3,     // a write that the device does not take
    BadRequest = 4,  // the request made no sense to the bus
};

struct Reply {
    Outcome outcome = Outcome::Done;
    bool end = false;      // a read's last byte came with END
    uint32_t delayMs = 0;  // how long the device took to answer a read
    std::string data;      // the bytes read
};

// Bodies (without the length word).
std::string EncodeRequest(const Request& request);
std::optional<Request> DecodeRequest(std::string_view body);
std::string EncodeReply(const Reply& reply);
std::optional<Reply> DecodeReply(std::string_view body);

// A body with its length word in front.
std::string Frame(const std::string& body);
// The body length announced by a 4-byte frame header.
uint32_t FrameLength(const char header[4]);

}  // namespace tolk::gpibwire
