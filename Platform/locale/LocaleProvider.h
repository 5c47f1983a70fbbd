// The user's number-format items. Documents, registry texts and instrument
// messages always use '.'; only text shown to the user follows these items.
// The process-wide C locale is never switched.
#pragma once

#include <string>

namespace tolk {

struct NumberFormat {
    std::string decimalSeparator = ".";
    std::string thousandsSeparator = ",";
    // Digits per group, as the user's settings give them ("3;0" style: 3).
    int grouping = 3;
    std::string negativeSign = "-";
    // Digits shown after the separator by default.
    int fractionDigits = 2;
    // Whether a value below 1 is shown with a leading zero ("0.5", not ".5").
    bool leadingZero = true;
};

class LocaleProvider {
public:
    virtual ~LocaleProvider() = default;
    virtual NumberFormat UserNumberFormat() const = 0;
};

// The provider in force: one that reads the user's environment (LC_NUMERIC,
// LC_ALL, LANG) unless one is installed.
const LocaleProvider& GetLocaleProvider();

// Installs a provider for the whole process while it lives (tests).
class ScopedLocaleProvider {
public:
    explicit ScopedLocaleProvider(const LocaleProvider& provider);
    ~ScopedLocaleProvider();
    ScopedLocaleProvider(const ScopedLocaleProvider&) = delete;
    ScopedLocaleProvider& operator=(const ScopedLocaleProvider&) = delete;

private:
    const LocaleProvider* m_previous;
};

// A provider that answers a fixed format.
class FixedLocaleProvider final : public LocaleProvider {
public:
    explicit FixedLocaleProvider(NumberFormat format) : m_format(std::move(format)) {}
    NumberFormat UserNumberFormat() const override { return m_format; }

private:
    NumberFormat m_format;
};

}  // namespace tolk
