// The service code of the Rivok diagnostics program: what the service
// engineer types into the Security Check Point dialog to show or hide the
// method buttons.
//
// The program keeps no code. The setting `ServiceCode` below
// "Software\Halvor\Instruments\Rivok" holds a salted, iterated hash of it:
//
//   pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>
//
// (PBKDF2-HMAC-SHA256 of OpenSSL's libcrypto; a 16-byte salt, a 32-byte
// hash). A typed code is hashed the same way and compared in constant time;
// nothing about it is logged. Without a readable setting no code is right.
// A four-digit code falls to ten thousand tries whatever the hash: the
// setting only keeps the code itself out of the program and its sources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rivok {

inline constexpr char kServiceCodeKey[] = "Software\\Halvor\\Instruments\\Rivok";
inline constexpr char kServiceCodeValue[] = "ServiceCode";
inline constexpr int kServiceCodeIterations = 100000;
inline constexpr size_t kServiceCodeSaltBytes = 16;

// Whether `code` is the code whose hash the setting holds.
bool IsServiceCode(const std::string& code);

// Stores the setting of `code` with a fresh random salt. False when no salt
// or hash could be made or the setting not written.
bool StoreServiceCode(const std::string& code);

// The setting text of `code` with `salt` and `iterations`; none when the
// hash cannot be made.
std::optional<std::string> ServiceCodeSetting(const std::string& code,
                                              const std::vector<uint8_t>& salt, int iterations);

}  // namespace rivok
