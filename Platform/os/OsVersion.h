// The operating-system version as the suite's design reads it (family, major
// and minor version, service pack) to choose between facilities. On Linux the
// system offers everything those choices ask for, so the version given
// describes a current system; tests install other versions.
#pragma once

#include <cstdint>
#include <optional>

namespace tolk {

struct OsVersion {
    bool ntFamily = true;
    uint32_t major = 10;
    uint32_t minor = 0;
    uint32_t servicePack = 0;
};

class OsVersionProvider {
public:
    virtual ~OsVersionProvider() = default;
    // Nothing when the version cannot be read.
    virtual std::optional<OsVersion> Version() const = 0;
};

// The provider in force: a current system unless one is installed.
const OsVersionProvider& GetOsVersionProvider();

// Installs a provider for the whole process while it lives (tests).
class ScopedOsVersionProvider {
public:
    explicit ScopedOsVersionProvider(const OsVersionProvider& provider);
    ~ScopedOsVersionProvider();
    ScopedOsVersionProvider(const ScopedOsVersionProvider&) = delete;
    ScopedOsVersionProvider& operator=(const ScopedOsVersionProvider&) = delete;

private:
    const OsVersionProvider* m_previous;
};

// A provider that answers a fixed version, or none.
class FixedOsVersionProvider final : public OsVersionProvider {
public:
    explicit FixedOsVersionProvider(std::optional<OsVersion> version) : m_version(version) {}
    std::optional<OsVersion> Version() const override { return m_version; }

private:
    std::optional<OsVersion> m_version;
};

}  // namespace tolk
