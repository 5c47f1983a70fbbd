/*
 * Makes and checks a salted hash of a code, kept as one text in the registry. Storing draws a
 * salt, has ServiceCodeSetting run Hash and join the four parts, and writes the result. Checking
 * goes the other way: ReadSetting takes the text apart, and Hash runs again on the typed code with
 * the salt and iteration count found there, so a setting written with another count still works.
 * Failures come back as an empty optional or false.
 */
#include "RivokDiagnostics/core/ServiceCode.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>

#include "Platform/registry/RegistryKey.h"
#include "Platform/text/Format.h"

namespace rivok {

namespace {

constexpr char kScheme[] = "pbkdf2-sha256";
// The length of a SHA-256 digest. Hash asks for this many bytes and ReadSetting accepts no other
// length, so the comparison in IsServiceCode stays inside both buffers.
constexpr size_t kHashBytes = 32;
// Bounds a setting's iteration count: a damaged setting must not hold the
// dialog for minutes.
constexpr long kMaxIterations = 10'000'000;

using Bytes = std::vector<uint8_t>;

std::string Hex(const Bytes& bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0xF];
    }
    return text;
}

// Turns two digits at a time into a byte, so "1f07" gives 31 and 7. Empty text, an odd length, or
// a pair that strtol does not read to its end, such as "4g", gives none.
std::optional<Bytes> FromHex(const std::string& text) {
    if (text.empty() || text.size() % 2 != 0) return std::nullopt;
    Bytes bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        char* end = nullptr;
        const std::string pair = text.substr(i, 2);
        const long value = std::strtol(pair.c_str(), &end, 16);
        if (end != pair.c_str() + 2) return std::nullopt;
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return bytes;
}

std::optional<Bytes> Hash(const std::string& code, const Bytes& salt, int iterations) {
    Bytes hash(kHashBytes);
    if (PKCS5_PBKDF2_HMAC(code.data(), static_cast<int>(code.size()), salt.data(),
                          static_cast<int>(salt.size()), iterations, EVP_sha256(),
                          static_cast<int>(hash.size()), hash.data()) != 1) {
        return std::nullopt;
    }
    return hash;
}

struct Setting {
    int iterations = 0;
    Bytes salt;
    Bytes hash;
};

// The setting's parts; none when it is missing or not of the form above.
std::optional<Setting> ReadSetting() {
    tolk::RegistryKey key;
    tolk::RegistryValue value;
    if (tolk::RegistryKey::Open(kServiceCodeKey, key) != tolk::RegistryStatus::Ok ||
        key.QueryValue(kServiceCodeValue, value) != tolk::RegistryStatus::Ok) {
        return std::nullopt;
    }
    // scheme $ iterations $ salt $ hash
    const std::string text = value.Text();
    std::vector<std::string> parts;
    // Without a further '$', end is npos and substr runs to the end of the text. Empty parts are
    // kept, so "a$$b" splits into three parts and is refused by the count below.
    for (size_t start = 0;;) {
        const size_t end = text.find('$', start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (parts.size() != 4) return std::nullopt;
    char* end = nullptr;
    const long iterations = std::strtol(parts[1].c_str(), &end, 10);
    std::optional<Bytes> salt = FromHex(parts[2]);
    std::optional<Bytes> hash = FromHex(parts[3]);
    // An empty count parses as 0 and trailing characters leave *end non-zero, so both are refused.
    // The upper bound also keeps the cast to int below from losing digits.
    if (parts[0] != kScheme || *end != '\0' || iterations < 1 || iterations > kMaxIterations ||
        !salt || !hash || hash->size() != kHashBytes) {
        return std::nullopt;
    }
    return Setting{static_cast<int>(iterations), std::move(*salt), std::move(*hash)};
}

}  // namespace

std::optional<std::string> ServiceCodeSetting(const std::string& code, const Bytes& salt,
                                              int iterations) {
    std::optional<Bytes> hash = Hash(code, salt, iterations);
    if (!hash) return std::nullopt;
    return tolk::Format("%s$%d$%s$%s", kScheme, iterations, Hex(salt).c_str(), Hex(*hash).c_str());
}

bool IsServiceCode(const std::string& code) {
    const std::optional<Setting> setting = ReadSetting();
    if (!setting) return false;
    const std::optional<Bytes> hash = Hash(code, setting->salt, setting->iterations);
    // A failed hash counts as a wrong code.
    return hash && CRYPTO_memcmp(hash->data(), setting->hash.data(), kHashBytes) == 0;
}

bool StoreServiceCode(const std::string& code) {
    Bytes salt(kServiceCodeSaltBytes);
    if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return false;
    const std::optional<std::string> setting =
        ServiceCodeSetting(code, salt, kServiceCodeIterations);
    if (!setting) return false;
    // The registry is touched only after the whole setting text exists, so a failed salt or hash
    // leaves the stored one as it was.
    tolk::RegistryKey key;
    return tolk::RegistryKey::Create(kServiceCodeKey, key) == tolk::RegistryStatus::Ok &&
           key.SetValue(kServiceCodeValue, tolk::RegistryValue::FromString(*setting)) ==
               tolk::RegistryStatus::Ok;
}

}  // namespace rivok
