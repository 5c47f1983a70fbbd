// The main job's method as SetupMethod checks and loads it, varied as a host
// (or a stored older method) may vary it: its version, an element the
// schema does not know placed before any element, and one value. A method
// that the check passes is loaded into the system method of the main job's
// system; then every record a module would receive must be within the
// shipped schema's bounds: the Ixtal and Tamber tables within their
// capacity, compositions of 0 to 100 % that add up to at most 100 %, flows,
// pressure limits and the heater's temperatures within their types' ranges.
//
// Input: one byte that picks the version (none, "1", "2", "3", "4"), a
// 16-bit number that picks the element before which "<Unknown/>" goes (0:
// none), a 16-bit number that picks the value that changes, then the
// value's new text.
#include <cctype>
#include <string>
#include <vector>

#include "Platform/files/Files.h"
#include "Platform/paths/Paths.h"
#include "Platform/registry/RegistryImport.h"
#include "Platform/text/Utf.h"
#include "TolkInstr/method/MethodCheck.h"
#include "TolkInstr/method/ZolanSystemMethod.h"
#include "TolkXML/InstalledData.h"
#include "fuzz/ZolanSystem.h"

namespace {

using tolk::fuzz::Check;

// The main job's method and its system, read once.
const std::string& MainJobMethod() {
    static const std::string method = [] {
        tolk::fuzz::UsePrivateHome();
        SetInstrumentModelID("Zolan");
        std::string text;
        std::string why;
        Check(tolk::ReadWholeFile(TOLK_MAINJOB_FOLDER "/system.reg", text) &&
                  tolk::ImportRegistryText(text, &why) == tolk::RegistryStatus::Ok &&
                  ProvideInstalledData() &&
                  tolk::ReadWholeFile(TOLK_MAINJOB_FOLDER "/method.xml", text),
              "the main job's system and method are in place");
        return text;
    }();
    return method;
}

// The start of every element (its '<') in document order.
std::vector<size_t> ElementStarts(const std::string& text) {
    std::vector<size_t> starts;
    for (size_t at = text.find('<'); at != std::string::npos; at = text.find('<', at + 1)) {
        if (at + 1 < text.size() && std::isalpha(static_cast<unsigned char>(text[at + 1])))
            starts.push_back(at);
    }
    return starts;
}

// The content of every element that holds text only, as (start, length).
std::vector<std::pair<size_t, size_t>> Values(const std::string& text) {
    std::vector<std::pair<size_t, size_t>> values;
    for (const size_t start : ElementStarts(text)) {
        const size_t close = text.find('>', start);
        if (close == std::string::npos || text[close - 1] == '/') continue;
        const size_t next = text.find('<', close);
        if (next == std::string::npos || text.compare(next, 2, "</") != 0) continue;
        values.emplace_back(close + 1, next - close - 1);
    }
    return values;
}

std::string Escaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '<')
            escaped += "&lt;";
        else if (c == '&')
            escaped += "&amp;";
        else
            escaped += c;
    }
    return escaped;
}

// The shipped schema's bounds of the values checked below.
constexpr double kMaxPercent = 100.0;
constexpr double kMaxIxtalFlow = 150.0;
constexpr double kMaxTamberFlow = 10.0;
constexpr double kMaxPressure = 6000.0;
constexpr double kMaxHeaterTemperature = 90.0;

void CheckWithin(double value, double highest, const char* what) {
    Check(value >= 0.0 && value <= highest, what);
}

void CheckRecords(const CZolanSystemMethod& method) {
    for (const CIxtalTransmittedMethod& ixtal : method.m_ixtal) {
        const IxtalGradientTable& gradient = ixtal.m_gradient;
        Check(gradient.Count() <= gradient.Capacity(), "an Ixtal table within its capacity");
        for (int row = 0; row < gradient.Count(); ++row) {
            CheckWithin(gradient[row].m_compositionB, kMaxPercent, "an Ixtal composition");
            CheckWithin(gradient[row].m_flow, kMaxIxtalFlow, "an Ixtal flow");
        }
        CheckWithin(ixtal.m_lowPressureLimit, kMaxPressure, "an Ixtal low pressure limit");
        CheckWithin(ixtal.m_highPressureLimit, kMaxPressure, "an Ixtal high pressure limit");
    }
    for (const CTamberTransmittedMethod& tamber : method.m_tamber) {
        const CTamberMethod& record = tamber.m_Method;
        Check(record.GradientRowCount() <= CTamberMethod::kMaxRows &&
                  record.EventRowCount() <= CTamberMethod::kMaxRows,
              "Tamber tables within their capacity");
        for (int row = 0; row < record.GradientRowCount(); ++row) {
            int sum = 0;
            for (const int percent : record.m_Gradient[row].m_nPercent) {
                CheckWithin(percent, kMaxPercent, "a Tamber composition");
                sum += percent;
            }
            CheckWithin(sum, kMaxPercent, "Tamber compositions that add up to at most 100 %");
            CheckWithin(record.m_Gradient[row].m_fFlow, kMaxTamberFlow, "a Tamber flow");
        }
        CheckWithin(record.m_fHighPressureLimit, kMaxPressure, "a Tamber high pressure limit");
    }
    const CCorrinMethod& corrin = method.m_corrin.m_Method;
    CheckWithin(corrin.m_fSetPoint, kMaxHeaterTemperature, "the Corrin set point");
    CheckWithin(corrin.m_fLowerLimit, kMaxHeaterTemperature, "the Corrin lower limit");
    CheckWithin(corrin.m_fUpperLimit, kMaxHeaterTemperature, "the Corrin upper limit");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string schema =
        tolk::JoinPath(InstalledDataFolder(), ZolanMethod::kSchemaFileName);
    std::string text = MainJobMethod();
    tolk::fuzz::FuzzInput input(data, size);
    static const char* const kVersions[] = {nullptr, "1", "2", "3", "4"};
    const char* version = kVersions[input.Choice(std::size(kVersions))];
    const size_t unknownBefore = input.Word();
    const size_t valueIndex = input.Word();
    const std::string value = input.RestAsText();

    const std::vector<std::pair<size_t, size_t>> values = Values(text);
    const auto [start, length] = values[valueIndex % values.size()];
    text.replace(start, length, Escaped(value));
    if (unknownBefore != 0) {
        const std::vector<size_t> starts = ElementStarts(text);
        // Not before the root element.
        const size_t at = starts[1 + (unknownBefore - 1) % (starts.size() - 1)];
        text.insert(at, "<Unknown/>");
    }
    const size_t attribute = text.find("version=\"3\"");
    text.replace(attribute, std::string("version=\"3\"").size(),
                 version ? std::string("version=\"") + version + "\"" : std::string());

    if (!FindMethodProblem(tolk::Utf8ToUtf16(text), schema).empty()) return 0;
    CZolanSystemMethod method("Vordel_1");
    if (!method.LoadFromXML(CComBSTR(tolk::Utf8ToUtf16(text)).m_str)) return 0;
    CheckRecords(method);
    return 0;
}
