#include "Platform/os/OsVersion.h"

#include <atomic>

namespace tolk {

namespace {

const FixedOsVersionProvider g_currentSystem{OsVersion{}};
std::atomic<const OsVersionProvider*> g_provider{&g_currentSystem};

}  // namespace

const OsVersionProvider& GetOsVersionProvider() {
    return *g_provider.load();
}

ScopedOsVersionProvider::ScopedOsVersionProvider(const OsVersionProvider& provider)
    : m_previous(g_provider.exchange(&provider)) {}

ScopedOsVersionProvider::~ScopedOsVersionProvider() {
    g_provider.store(m_previous);
}

}  // namespace tolk
