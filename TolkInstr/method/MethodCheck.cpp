#include "TolkInstr/method/MethodCheck.h"

#include <charconv>
#include <vector>

#include "Platform/text/Format.h"
#include "Platform/xml/XmlDom.h"
#include "Platform/xml/XmlSchemaValidator.h"
#include "TolkXML/ZolanMethod.h"

namespace {

constexpr double kFullComposition = 100.0;
// A sum within this of 100 % is taken as 100 % (one-decimal values).
constexpr double kFullCompositionTolerance = 1e-6;

std::string Problem(int line, const std::string& reason) {
    return line > 0 ? tolk::Format("Invalid method (line %d): %s", line, reason.c_str())
                    : "Invalid method: " + reason;
}

int VersionOf(const tolk::XmlNode& root) {
    for (const tolk::XmlNode& attribute : root.Attributes()) {
        if (attribute.Name() != "version") continue;
        int version = 0;
        const std::string text = attribute.Text();
        std::from_chars(text.data(), text.data() + text.size(), version);
        return version;
    }
    return 0;
}

bool StartsWith(const std::string& text, std::string_view prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The first gradient row whose compositions add up to more than 100 %.
std::string CompositionProblem(const tolk::XmlDocument& document) {
    for (const tolk::XmlNode& row : document.SelectNodes("//GradientRow")) {
        double sum = 0;
        for (const tolk::XmlNode& child : row.Children()) {
            if (child.Type() != tolk::XmlNodeType::Element) continue;
            const std::string name = child.Name();
            if (!StartsWith(name, "Composition")) continue;
            const std::string text = Trimmed(child.Text());
            double value = 0;
            const auto [end, error] =
                std::from_chars(text.data(), text.data() + text.size(), value);
            if (error != std::errc() || end != text.data() + text.size()) {
                return Problem(0, tolk::Format("Element '%s': '%s' is not a number", name.c_str(),
                                               text.c_str()));
            }
            sum += value;
        }
        if (sum <= kFullComposition + kFullCompositionTolerance) continue;
        const tolk::XmlNode table = row.Parent();
        const tolk::XmlNode module = table ? table.Parent() : tolk::XmlNode();
        int number = 1;
        for (const tolk::XmlNode& sibling : table.Children()) {
            if (sibling == row) break;
            if (sibling.Type() == tolk::XmlNodeType::Element) ++number;
        }
        return Problem(0, tolk::Format("Element 'GradientRow' (%s, row %d): the compositions add "
                                       "up to %.1f %%, more than 100 %%",
                                       module ? module.Name().c_str() : "?", number, sum));
    }
    return {};
}

}  // namespace

std::string FindMethodProblem(std::u16string_view method, const std::string& schemaPath) {
    tolk::XmlSchemaValidator validator;
    if (!validator.Load(schemaPath))
        return "The method schema cannot be read: " + validator.Error();
    tolk::XmlDocument document = tolk::XmlDocument::Create();
    if (!document.LoadXml(method)) {
        const tolk::XmlParseError& error = document.ParseError();
        return Problem(error.line, "not well-formed XML: " + error.reason);
    }
    const bool schemaVersion = VersionOf(document.DocumentElement()) == ZolanMethod::kSchemaVersion;
    for (const tolk::XmlSchemaProblem& problem : validator.Validate(method)) {
        if (schemaVersion || problem.kind != tolk::XmlSchemaProblem::Kind::Structure)
            return Problem(problem.line, problem.message);
    }
    return CompositionProblem(document);
}
