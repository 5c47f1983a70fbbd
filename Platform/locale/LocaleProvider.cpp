#include "Platform/locale/LocaleProvider.h"

#include <atomic>
#include <clocale>
#include <cstdlib>
#include <locale>

namespace tolk {

namespace {

// Reads the user's locale from the environment without touching the
// process-wide locale: a std::locale object is built and only queried.
class EnvironmentLocaleProvider final : public LocaleProvider {
public:
    NumberFormat UserNumberFormat() const override {
        NumberFormat format;
        std::string name = UserLocaleName();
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

private:
    static std::string UserLocaleName() {
        for (const char* var : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
            const char* value = std::getenv(var);
            if (value && *value) return value;
        }
        return {};
    }
};

EnvironmentLocaleProvider g_environmentProvider;
std::atomic<const LocaleProvider*> g_provider{&g_environmentProvider};

}  // namespace

const LocaleProvider& GetLocaleProvider() {
    return *g_provider.load();
}

ScopedLocaleProvider::ScopedLocaleProvider(const LocaleProvider& provider)
    : m_previous(g_provider.exchange(&provider)) {}

ScopedLocaleProvider::~ScopedLocaleProvider() {
    g_provider.store(m_previous);
}

}  // namespace tolk
