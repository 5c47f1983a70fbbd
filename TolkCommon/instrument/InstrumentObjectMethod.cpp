// What the host hands the module object besides commands: its context text,
// firmware versions to compare and the method parameters of the next run.
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "Platform/xml/XmlDom.h"
#include "TolkCommon/instrument/InstrumentObjectCommon.h"
#include "TolkCommon/services/XmlFunctions.h"

namespace {

constexpr std::u16string_view kPasswordStart = u"<Password>";
constexpr std::u16string_view kPasswordEnd = u"</Password>";

// The text without any "<Password>...</Password>" element.
std::u16string WithoutPasswords(std::u16string text) {
    // The search resumes at the place an element was cut from, because the following text has
    // moved up to that position. Elements that stand directly behind one another are therefore
    // both found.
    for (size_t start = 0; (start = text.find(kPasswordStart, start)) != std::u16string::npos;) {
        const size_t end = text.find(kPasswordEnd, start + kPasswordStart.size());
        if (end == std::u16string::npos) break;
        // For "a<Password>x</Password>b" the start is 1, the whole element including both tags
        // goes and "ab" remains.
        text.erase(start, end + kPasswordEnd.size() - start);
    }
    return text;
}

// The maintenance functions a method-parameters group may ask for, in the
// order they are looked for.
struct MaintenanceElement {
    const char* name;
    SampleType::Function function;
};
// The order matters when one child holds several of these elements: ParseMethodParameters does not
// stop at the first match, so the later entry wins.
constexpr MaintenanceElement kMaintenanceElements[] = {
    {"PurgeDetector", SampleType::PurgeDetector},
    {"PurgeInjector", SampleType::PurgeInjector},
    {"RefreshSyringe", SampleType::RefreshSyringe},
    {"WashNeedle", SampleType::WashNeedle},
    {"WetPrime", SampleType::WetPrime},
    {"SystemPrep", SampleType::SystemPrep},
};

}  // namespace

// Replaces the stored context, which this object owns and frees here. The filtered text is
// complete before the old string is released. A null context is stored as null.
void InstrumentObjectCommon::SetContext(CComBSTR context) {
    std::u16string text(context.View());
    text = WithoutPasswords(std::move(text));
    SysFreeString(m_bstrContext);
    m_bstrContext =
        context ? SysAllocStringLen(text.data(), static_cast<UINT>(text.size())) : nullptr;
}

CComBSTR InstrumentObjectCommon::GetContext() {
    return CComBSTR(m_bstrContext);
}

// Packs up to three version parts into one number that compares in version order: "2.15.3" gives 2
// * 100000000 + 15 * 10000 + 3 = 200150003. Absent parts count as zero, a fourth part is ignored,
// and null or empty text gives 0. The order holds while the second and third parts stay below
// 10000 and the first is at most 41, so that the sum fits 32 bits.
unsigned int InstrumentObjectCommon::VersionToUnsigned(const char* version) {
    static constexpr unsigned int kScales[] = {100000000u, 10000u, 1u};
    const std::string_view text = version ? version : "";
    unsigned int result = 0;
    size_t position = 0;
    for (unsigned int scale : kScales) {
        // Skips runs of separators as well as leading ones, so "1..5" reads as the parts 1 and 5.
        const size_t start = text.find_first_not_of(". ", position);
        if (start == std::string_view::npos) break;
        // The last part has no separator behind it; npos is the largest size_t, so the minimum
        // becomes the end of the text.
        const size_t end = std::min(text.find_first_of(". ", start), text.size());
        // atoi needs a terminated string, which a view into the middle of the text is not. It
        // stops at the first non-digit, so "7b" counts as 7.
        const std::string token(text.substr(start, end - start));
        result += static_cast<unsigned int>(std::atoi(token.c_str())) * scale;
        position = end;
    }
    return result;
}

// Returns -1, 0 or 1. Versions that differ only after the third part are equal. The values are
// compared and not subtracted, because an unsigned difference would wrap.
int InstrumentObjectCommon::CompareFirmwareVersion(const char* first, const char* second) {
    const unsigned int a = VersionToUnsigned(first);
    const unsigned int b = VersionToUnsigned(second);
    return a == b ? 0 : (a < b ? -1 : 1);
}

// The function is reset first, so null text, text that does not load or parameters of another
// instance leave None and not the function of the previous run. The run time is not reset here.
void InstrumentObjectCommon::ParseMethodParameters(const OLECHAR* xml) {
    m_SampleType.SetFunction(SampleType::None);
    tolk::XmlDocument document = tolk::XmlDocument::Create();
    if (!xml || !document.LoadXml(std::u16string_view(xml))) return;
    const tolk::XmlNode parameters = document.SelectSingleNode("MethodParameters");
    if (!parameters) return;
    // Parameters of another instance are not this module's.
    if (tolk::XmlNode group = FindElementByName(parameters, "Parameters")) {
        std::string instance;
        // Only an instance that is present and different ends the parse; a group without the
        // attribute is accepted.
        if (GetAttribute(group, "instance", instance) && instance != m_strConfigName) return;
    }
    // Every child is tested against every table entry and each match overwrites the one before, so
    // a later child also wins over an earlier one.
    for (const tolk::XmlNode& child : parameters.Children()) {
        for (const MaintenanceElement& element : kMaintenanceElements) {
            const tolk::XmlNode found = child.SelectSingleNode(element.name);
            if (!found) continue;
            if (element.function == SampleType::WetPrime) {
                if (tolk::XmlNode time = found.SelectSingleNode("Time")) {
                    // The time is in minutes, the run time in whole seconds: "1.5" gives 90, and
                    // "0.33" gives 19 because the fraction of 19.8 is dropped.
                    const double minutes = std::strtod(time.Text().c_str(), nullptr);
                    m_SampleType.SetRunTime(static_cast<unsigned int>(minutes * 60));
                }
            }
            m_SampleType.SetFunction(element.function);
        }
    }
}
