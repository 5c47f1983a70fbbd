// Installs a user locale with ',' as its decimal separator (and '.' as the
// thousands separator) while it lives.
#pragma once

#include "Platform/locale/LocaleProvider.h"

class CommaLocale {
public:
    CommaLocale() : m_provider(Format()), m_installed(m_provider) {}

private:
    static tolk::NumberFormat Format() {
        tolk::NumberFormat format;
        format.decimalSeparator = ",";
        format.thousandsSeparator = ".";
        return format;
    }
    tolk::FixedLocaleProvider m_provider;
    tolk::ScopedLocaleProvider m_installed;
};
