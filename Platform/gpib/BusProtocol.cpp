/*
 * Turns requests and replies into the bytes of a message body and back again. The encoders write
 * fixed one-byte and four-byte fields, then each variable part behind its own length. The decoders
 * read the same fields in the same order through a Reader, so a change on one side needs its match
 * on the other. A body that is cut short, has bytes left over or holds an unknown op or outcome
 * decodes to nothing. Frame and FrameLength deal with the outer length word, which the body
 * functions leave out.
 */
#include "Platform/gpib/BusProtocol.h"

namespace tolk::gpibwire {

namespace {

void PutU32(std::string& out, uint32_t v) {
    // Shifting gives the same bytes on any host: 0x0102 goes out as 02 01 00 00.
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A length word, then the bytes.
void PutCounted(std::string& out, std::string_view bytes) {
    PutU32(out, static_cast<uint32_t>(bytes.size()));
    out.append(bytes);
}

// Reads fields front to back; any read past the end marks the reader failed.
class Reader {
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}

    uint8_t U8() {
        if (m_pos + 1 > m_bytes.size()) return Fail();
        return static_cast<uint8_t>(m_bytes[m_pos++]);
    }
    uint32_t U32() {
        if (m_pos + 4 > m_bytes.size()) return Fail();
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= uint32_t{static_cast<uint8_t>(m_bytes[m_pos++])} << (8 * i);
        return v;
    }
    std::string_view Bytes(uint32_t n) {
        // m_pos never passes the end, so this subtraction cannot wrap. The view returned points
        // into the body, so the decoders copy it.
        if (n > m_bytes.size() - m_pos) {
            Fail();
            return {};
        }
        auto part = m_bytes.substr(m_pos, n);
        m_pos += n;
        return part;
    }
    // True when every field was there and nothing is left over.
    bool Complete() const { return m_ok && m_pos == m_bytes.size(); }

private:
    // Moving to the end makes later reads of missing bytes fail as well, and m_ok is not set back.
    // A decoder can thus read all its fields without checks in between and ask Complete() once.
    uint8_t Fail() {
        m_ok = false;
        m_pos = m_bytes.size();
        return 0;
    }

    std::string_view m_bytes;
    size_t m_pos = 0;
    bool m_ok = true;
};

bool ValidSecondary(int secondary) {
    return secondary == kNoSecondary || secondary == kAnySecondary ||
           (secondary >= 0 && secondary <= kMaxAddress);
}

}  // namespace

// The fixed fields of a body: a request's op, addresses, end mark and
// count, and a reply's outcome, end mark and delay; then each counted field.
constexpr size_t kRequestFixedBytes = 4 + 4;
constexpr size_t kReplyFixedBytes = 2 + 4;
constexpr size_t kCountBytes = 4;

std::string EncodeRequest(const Request& request) {
    std::string out;
    out.reserve(kRequestFixedBytes + 2 * kCountBytes + request.addresses.size() +
                request.data.size());
    out.push_back(static_cast<char>(request.op));
    out.push_back(static_cast<char>(request.primary));
    // Secondary -1 or -2 travels as 0xFF or 0xFE; the int8_t cast in DecodeRequest restores the
    // sign.
    out.push_back(static_cast<char>(static_cast<int8_t>(request.secondary)));
    out.push_back(request.end ? 1 : 0);
    PutU32(out, request.count);
    PutCounted(out, std::string_view(reinterpret_cast<const char*>(request.addresses.data()),
                                     request.addresses.size()));
    PutCounted(out, request.data);
    return out;
}

std::optional<Request> DecodeRequest(std::string_view body) {
    Reader in(body);
    Request request;
    uint8_t op = in.U8();
    request.primary = in.U8();
    request.secondary = static_cast<int8_t>(in.U8());
    request.end = in.U8() != 0;
    request.count = in.U32();
    auto addresses = in.Bytes(in.U32());
    request.addresses.assign(addresses.begin(), addresses.end());
    request.data = std::string(in.Bytes(in.U32()));
    if (!in.Complete()) return std::nullopt;
    // The op is checked as a raw byte, before the cast, so that a decoded Request holds only a
    // listed Op.
    if (op < static_cast<uint8_t>(Op::Ping) || op > static_cast<uint8_t>(Op::Close)) {
        return std::nullopt;
    }
    request.op = static_cast<Op>(op);
    if (request.primary > kMaxAddress || !ValidSecondary(request.secondary)) return std::nullopt;
    for (uint8_t address : request.addresses) {
        if (address > kMaxAddress) return std::nullopt;
    }
    if (request.count > kMaxData || request.data.size() > kMaxData) return std::nullopt;
    return request;
}

std::string EncodeReply(const Reply& reply) {
    std::string out;
    out.reserve(kReplyFixedBytes + kCountBytes + reply.data.size());
    out.push_back(static_cast<char>(reply.outcome));
    out.push_back(reply.end ? 1 : 0);
    PutU32(out, reply.delayMs);
    PutCounted(out, reply.data);
    return out;
}

std::optional<Reply> DecodeReply(std::string_view body) {
    Reader in(body);
    Reply reply;
    uint8_t outcome = in.U8();
    reply.end = in.U8() != 0;
    reply.delayMs = in.U32();
    reply.data = std::string(in.Bytes(in.U32()));
    // The data length is not compared with the count that was asked for; ReadFrom cuts the data to
    // the caller's buffer.
    if (!in.Complete() || outcome > static_cast<uint8_t>(Outcome::BadRequest)) return std::nullopt;
    reply.outcome = static_cast<Outcome>(outcome);
    return reply;
}

std::string Frame(const std::string& body) {
    std::string out;
    out.reserve(kCountBytes + body.size());
    PutU32(out, static_cast<uint32_t>(body.size()));
    out.append(body);
    return out;
}

uint32_t FrameLength(const char header[4]) {
    uint32_t v = 0;
    // Going through uint8_t keeps a byte of 0x80 or more from spreading its sign over the higher
    // bits where char is signed.
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(header[i])} << (8 * i);
    return v;
}

}  // namespace tolk::gpibwire
