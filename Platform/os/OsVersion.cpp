/*
 * Keeps the provider in force as one atomic pointer without owning it: a provider must outlive its
 * ScopedOsVersionProvider, and nested scopes must end in reverse order to restore correctly.
 */
#include "Platform/os/OsVersion.h"

#include <atomic>

namespace tolk {

namespace {

const FixedOsVersionProvider g_currentSystem{OsVersion{}};
std::atomic<const OsVersionProvider*> g_osVersionProvider{&g_currentSystem};

}  // namespace

const OsVersionProvider& GetOsVersionProvider() {
    return *g_osVersionProvider.load();
}

ScopedOsVersionProvider::ScopedOsVersionProvider(const OsVersionProvider& provider)
    : m_previous(g_osVersionProvider.exchange(&provider)) {}

ScopedOsVersionProvider::~ScopedOsVersionProvider() {
    g_osVersionProvider.store(m_previous);
}

}  // namespace tolk
