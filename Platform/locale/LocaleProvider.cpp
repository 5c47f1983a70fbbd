#include "Platform/locale/LocaleProvider.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <locale>
#include <mutex>
#include <string>

namespace tolk {

namespace {

// Reads the user's locale from the environment without touching the
// process-wide locale: a std::locale object is built and only queried. Making
// one reads the locale's files, so the format is kept for the locale name
// last seen.
class EnvironmentLocaleProvider final : public LocaleProvider {
public:
    NumberFormat UserNumberFormat() const override {
        std::string name = UserLocaleName();
        std::lock_guard lock(m_lock);
        if (!m_known || name != m_knownName) {
            m_knownFormat = FormatOf(name);
            m_knownName = std::move(name);
            m_known = true;
        }
        return m_knownFormat;
    }

private:
    static std::string UserLocaleName() {
        for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* value = std::getenv(var);
            if (value && *value) return value;
        }
        return {};
    }

    static NumberFormat FormatOf(const std::string& name) {
        NumberFormat format;
        if (name.empty() || name == "C" || name == "POSIX") return format;
        try {
            std::locale user(name);
            const auto& punct = std::use_facet<std::numpunct<char>>(user);
            format.decimalSeparator = std::string(1, punct.decimal_point());
            format.thousandsSeparator = std::string(1, punct.thousands_sep());
            std::string grouping = punct.grouping();
            if (!grouping.empty() && grouping[0] > 0) format.grouping = grouping[0];
        } catch (const std::runtime_error&) {
            // An unknown locale name: keep the defaults.
        }
        return format;
    }

    mutable std::mutex m_lock;
    mutable bool m_known = false;
    mutable std::string m_knownName;
    mutable NumberFormat m_knownFormat;
};

EnvironmentLocaleProvider g_environmentProvider;
std::atomic<const LocaleProvider*> g_localeProvider{&g_environmentProvider};

}  // namespace

const LocaleProvider& GetLocaleProvider() {
    return *g_localeProvider.load();
}

ScopedLocaleProvider::ScopedLocaleProvider(const LocaleProvider& provider)
    : m_previous(g_localeProvider.exchange(&provider)) {}

ScopedLocaleProvider::~ScopedLocaleProvider() {
    g_localeProvider.store(m_previous);
}

}  // namespace tolk
