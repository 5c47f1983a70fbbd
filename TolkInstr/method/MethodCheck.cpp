/*
 * Finds the first reason to refuse a method text and returns it as a message, or an empty string
 * when there is none. The schema stays compiled between calls while its file text is the same. One
 * walk of the parsed document, steered by the schema's declarations, collects values, gradient
 * rows and the first overfull table, and the checks then run over that collection. The collection
 * points into the compiled schema, which therefore has to outlive it. Validation against the whole
 * schema comes last, and only for a method whose version equals kSchemaVersion.
 */
#include "TolkInstr/method/MethodCheck.h"

#include <charconv>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "Platform/files/Files.h"
#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"
#include "Platform/xml/XmlDom.h"
#include "TolkInstr/method/MethodSchema.h"
#include "TolkXML/ZolanMethod.h"

namespace {

constexpr double kFullComposition = 100.0;
// A sum within this of 100 % is taken as 100 % (one-decimal values).
constexpr double kFullCompositionTolerance = 1e-6;

// A line of 0 means the position is unknown, and the message then leaves it out.
std::string Problem(int line, const std::string& reason) {
    return line > 0 ? tolk::Format("Invalid method (line %d): %s", line, reason.c_str())
                    : "Invalid method: " + reason;
}

int VersionOf(const tolk::XmlNode& root) {
    for (const tolk::XmlNode& attribute : root.Attributes()) {
        if (attribute.Name() != "version") continue;
        int version = 0;
        const std::string text = attribute.Text();
        // Parsing stops at the first character that is not a digit and leaves 0 when no number
        // starts the text, so "2.1" gives 2 and "v2" gives 0.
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

// An xsd:decimal text ("+40.0", " 5 ") as a number.
std::optional<double> DecimalOf(const std::string& text) {
    std::string digits = Trimmed(text);
    // std::from_chars takes a leading minus but not a plus.
    if (StartsWith(digits, "+")) digits.erase(0, 1);
    double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text has to be consumed: "40.0" is a number, "40x" is not.
    if (error != std::errc() || end != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
    return value;
}

// A gradient row of a module the method check reads.
struct GradientRow {
    tolk::XmlNode node;
    // Points into the compiled schema, which FindMethodProblem keeps alive through its shared
    // pointer.
    const MethodSchema::Content* content;
    std::string module;
    int number;  // within its table, from 1
};

// What the walk of a method finds in the elements that the schema declares.
struct MethodContent {
    std::vector<MethodSchema::Value> values;
    std::vector<GradientRow> rows;
    std::string tableProblem;  // the first table with more rows than it holds
};

// Follows the elements and their declarations down together. A declaration with a value element is
// a leaf whose text is recorded; otherwise the declared children are counted by name, then
// numbered and walked. The module name is empty for the root alone, so the name of the root's
// child is passed down to everything below it.
void Walk(const tolk::XmlNode& element, const MethodSchema::Declaration& declaration,
          const std::string& module, MethodContent& found) {
    if (!declaration.valueElement.empty()) {
        found.values.push_back(
            {&declaration.valueElement, element.Name(), element.Text(), element.Line()});
        return;
    }
    if (!declaration.content) return;
    std::vector<std::pair<tolk::XmlNode, const MethodSchema::Declaration*>> children;
    // The totals are needed before the second loop, because the message about an overfull table
    // gives the full count while standing at the first row too many.
    std::map<std::string, int> counts;
    for (const tolk::XmlNode& child : element.Children()) {
        if (child.Type() != tolk::XmlNodeType::Element) continue;
        const std::string name = child.Name();
        const auto declared = declaration.content->children.find(name);
        // An element the schema does not declare here is not read; the
        // whole validation of the schema's version refuses it.
        if (declared == declaration.content->children.end()) continue;
        children.emplace_back(child, &declared->second);
        ++counts[name];
    }
    std::map<std::string, int> numbers;
    for (const auto& [child, childDeclaration] : children) {
        const std::string name = child.Name();
        const std::string& within = module.empty() ? name : module;
        const int number = ++numbers[name];
        const int held = childDeclaration->maxOccurs;
        // Testing for equality reports a table once, at its first excess row: with 25 held and 27
        // present, row 26 gives the line and the text says 27 rows. An earlier table's problem is
        // kept.
        if (held > 1 && number == held + 1 && found.tableProblem.empty()) {
            found.tableProblem = Problem(
                child.Line(), tolk::Format("Element '%s' (%s): %d rows, more than the %d that "
                                           "its table holds",
                                           name.c_str(), within.c_str(), counts[name], held));
        }
        if (name == "GradientRow")
            found.rows.push_back({child, childDeclaration->content, within, number});
        Walk(child, *childDeclaration, within, found);
    }
}

// The first gradient row whose compositions add up to more than 100 %.
std::string CompositionProblem(const std::vector<GradientRow>& rows) {
    for (const GradientRow& row : rows) {
        double sum = 0;
        for (const tolk::XmlNode& child : row.node.Children()) {
            if (child.Type() != tolk::XmlNodeType::Element) continue;
            const std::string name = child.Name();
            if (!StartsWith(name, "Composition") || !row.content ||
                !row.content->children.contains(name))
                continue;
            const std::optional<double> value = DecimalOf(child.Text());
            if (!value) {
                return Problem(child.Line(), tolk::Format("Element '%s': '%s' is not a number",
                                                          name.c_str(), child.Text().c_str()));
            }
            sum += *value;
        }
        // Sums below 100 % pass too: 60.0 and 40.0 are accepted, 60.0 and 40.1 are reported as
        // 100.1. The tolerance absorbs the binary rounding of decimal fractions.
        if (sum <= kFullComposition + kFullCompositionTolerance) continue;
        return Problem(row.node.Line(),
                       tolk::Format("Element 'GradientRow' (%s, row %d): the compositions add "
                                    "up to %.1f %%, more than 100 %%",
                                    row.module.c_str(), row.number, sum));
    }
    return {};
}

// The schema compiled from the text last read from its file, kept while
// the file holds the same text.
struct CompiledSchema {
    std::string text;
    std::shared_ptr<const MethodSchema> schema;
};
std::mutex g_compiledLock;
std::map<std::string, CompiledSchema> g_compiled;
const tolk::ProcessStateReset g_forgetCompiled([] {
    std::lock_guard lock(g_compiledLock);
    g_compiled.clear();
});

// The schema of the file `path`; null, with `error`, when it does not load.
std::shared_ptr<const MethodSchema> SchemaOf(const std::string& path, std::string* error) {
    std::string text;
    if (!tolk::ReadWholeFile(path, text)) {
        *error = "cannot read the schema '" + path + "'";
        return nullptr;
    }
    // The file is read before the lock is taken, but compiling happens under it, so a second
    // caller with the same text waits and then finds the finished schema.
    std::lock_guard lock(g_compiledLock);
    CompiledSchema& compiled = g_compiled[path];
    if (compiled.schema && compiled.text == text) return compiled.schema;
    auto schema = std::make_shared<MethodSchema>();
    if (!schema->Load(text, path)) {
        *error = schema->Error();
        // The lookup above has already made an entry for this path; removing it leaves neither an
        // empty nor an outdated schema behind.
        g_compiled.erase(path);
        return nullptr;
    }
    // Replacing the entry does not disturb a caller still using the older schema, since that
    // caller holds its own shared pointer.
    compiled = {std::move(text), schema};
    return schema;
}

}  // namespace

std::string FindMethodProblem(std::u16string_view method, const std::string& schemaPath) {
    std::string why;
    const std::shared_ptr<const MethodSchema> compiled = SchemaOf(schemaPath, &why);
    if (!compiled) return "The method schema cannot be read: " + why;
    const MethodSchema& schema = *compiled;
    tolk::XmlDocument document = tolk::XmlDocument::Create();
    if (!document.LoadXml(method)) {
        const tolk::XmlParseError& error = document.ParseError();
        return Problem(error.line, "not well-formed XML: " + error.reason);
    }
    const tolk::XmlNode root = document.DocumentElement();
    const MethodSchema::Declaration* declaration = schema.Root(root.Name());
    if (!declaration)
        return Problem(root.Line(),
                       tolk::Format("Element '%s': not a method", root.Name().c_str()));

    MethodContent found;
    Walk(root, *declaration, {}, found);
    // The order decides which problem is reported when there are several: values first, then
    // overfull tables, then composition sums.
    const MethodSchema::ValueProblem value = schema.FirstValueProblem(found.values);
    if (!value.message.empty()) return Problem(value.value ? value.value->line : 0, value.message);
    if (!found.tableProblem.empty()) return found.tableProblem;
    if (std::string problem = CompositionProblem(found.rows); !problem.empty()) return problem;
    // A method of another version is accepted at this point, even with elements that the walk
    // skipped as undeclared; a missing version attribute is compared as 0.
    if (VersionOf(root) != ZolanMethod::kSchemaVersion) return {};
    for (const tolk::XmlSchemaProblem& problem : schema.Validate(method))
        return Problem(problem.line, problem.message);
    return {};
}
