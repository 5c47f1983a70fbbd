/*
 * Turns an XML schema into two things: a tree of declarations that tells which elements a parent
 * takes, and a validator for the same schema with one extra root element for checking single
 * values. Load walks the parsed schema through Declare and CollectDeclarations, and on the way
 * ValueElementOf names an element for each value type met; the extra root can be written and the
 * validator compiled only after that. FirstValueProblem then puts values into a small document,
 * one per line, and leads the line of the first problem back to its value. Lookups and checks need
 * a successful Load first.
 */
#include "TolkInstr/method/MethodSchema.h"

#include <charconv>
#include <climits>

#include "Platform/text/Utf.h"

namespace {

// The root element of the value schema's documents; one child per value.
constexpr const char* kValuesRoot = "MethodValues";
// The value document's first value is on this line.
constexpr int kFirstValueLine = 2;

std::string LocalName(const std::string& name) {
    const size_t colon = name.find(':');
    return colon == std::string::npos ? name : name.substr(colon + 1);
}

// A missing attribute and an empty one both give an empty string, and the callers treat the two
// alike.
std::string AttributeOf(const tolk::XmlNode& element, std::string_view name) {
    for (const tolk::XmlNode& attribute : element.Attributes()) {
        if (attribute.Name() == name) return attribute.Text();
    }
    return {};
}

// Without the attribute the count is 1, the default of XML Schema. A text that from_chars can't
// read leaves the 1 in place as well.
int MaxOccursOf(const tolk::XmlNode& element) {
    const std::string text = AttributeOf(element, "maxOccurs");
    if (text.empty()) return 1;
    if (text == "unbounded") return INT_MAX;
    int count = 1;
    std::from_chars(text.data(), text.data() + text.size(), count);
    return count;
}

// A value as element content that keeps every character, line breaks
// included, on one line.
std::string OnOneLine(const std::string& text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            // A raw line break would push every later value down a line and break the line
            // arithmetic in FirstValueProblem. The parser turns the reference back into the
            // character, so the type still sees the value unchanged: "a", break, "b" travels as
            // "a&#10;b".
            case '\n':
                escaped += "&#10;";
                break;
            case '\r':
                escaped += "&#13;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

}  // namespace

bool MethodSchema::Load(std::string text, const std::string& path) {
    tolk::XmlDocument schema = tolk::XmlDocument::Create();
    if (!schema.LoadFileBytes(text, path)) {
        m_error = path + ", line " + std::to_string(schema.ParseError().line) + ": " +
                  schema.ParseError().reason;
        return false;
    }
    const tolk::XmlNode root = schema.DocumentElement();
    const std::string rootName = root.Name();
    // The added declarations must use the schema's own prefix. "xs:schema" has 9 characters and
    // its local name 6, so the first 3, "xs:", are kept; a root without a prefix gives an empty
    // one.
    m_prefix = rootName.substr(0, rootName.size() - LocalName(rootName).size());
    for (const tolk::XmlNode& child : root.Children()) {
        if (child.Type() != tolk::XmlNodeType::Element) continue;
        if (LocalName(child.Name()) == "complexType")
            m_complexTypes[AttributeOf(child, "name")] = child;
    }
    // This needs a pass of its own after the types: Declare takes a type name that is not in
    // m_complexTypes for a value type, so an element standing before its complex type would be
    // misread.
    for (const tolk::XmlNode& child : root.Children()) {
        if (child.Type() != tolk::XmlNodeType::Element) continue;
        if (LocalName(child.Name()) == "element")
            m_roots[AttributeOf(child, "name")] = Declare(child);
    }

    // The unbounded choice lets the value document hold any number of values, in any order and
    // with repeats.
    std::string values = "<" + m_prefix + "element name=\"" + kValuesRoot + "\"><" + m_prefix +
                         "complexType><" + m_prefix +
                         "choice minOccurs=\"0\" maxOccurs=\"unbounded\">";
    for (const auto& [type, element] : m_valueElements) {
        values += "<" + m_prefix + "element name=\"" + element + "\" type=\"" + type + "\"/>";
    }
    values += "</" + m_prefix + "choice></" + m_prefix + "complexType></" + m_prefix + "element>";
    // The last closing tag of the root is the insertion point, which makes the new element a
    // top-level declaration. A root without a closing tag ends in the error.
    const size_t end = text.rfind("</" + rootName);
    if (end == std::string::npos) {
        m_error = "the schema '" + path + "' has no end";
        return false;
    }
    text.insert(end, values);
    m_complexTypes.clear();  // they hold the schema's document
    if (!m_validator.LoadText(text, path)) {
        m_error = m_validator.Error();
        return false;
    }
    return true;
}

const MethodSchema::Declaration* MethodSchema::Root(const std::string& name) const {
    const auto found = m_roots.find(name);
    return found == m_roots.end() ? nullptr : &found->second;
}

// A named complex type gives shared content, any other named type a value element, and an unnamed
// complexType child content of its own. With none of these, valueElement stays empty and content
// null.
MethodSchema::Declaration MethodSchema::Declare(const tolk::XmlNode& element) {
    Declaration declaration;
    declaration.maxOccurs = MaxOccursOf(element);
    const std::string type = AttributeOf(element, "type");
    if (!type.empty()) {
        const auto complex = m_complexTypes.find(type);
        if (complex == m_complexTypes.end()) {
            declaration.valueElement = ValueElementOf(type);
        } else {
            // The entry is made before its type is walked, so a type that contains itself finds
            // the entry and the recursion ends. Map nodes do not move, which keeps the content
            // pointers valid while more types are added.
            const auto [made, isNew] = m_namedContents.try_emplace(type);
            if (isNew) CollectDeclarations(complex->second, made->second);
            declaration.content = &made->second;
        }
        return declaration;
    }
    for (const tolk::XmlNode& child : element.Children()) {
        if (child.Type() != tolk::XmlNodeType::Element || LocalName(child.Name()) != "complexType")
            continue;
        // Walking the content can append further entries to this vector; the unique_ptr keeps the
        // address stable when the vector grows.
        Content* content = m_anonymousContents.emplace_back(std::make_unique<Content>()).get();
        CollectDeclarations(child, *content);
        declaration.content = content;
    }
    return declaration;
}

void MethodSchema::CollectDeclarations(const tolk::XmlNode& group, Content& content) {
    for (const tolk::XmlNode& child : group.Children()) {
        if (child.Type() != tolk::XmlNodeType::Element) continue;
        const std::string kind = LocalName(child.Name());
        if (kind == "element") {
            content.children[AttributeOf(child, "name")] = Declare(child);
        } else if (kind == "sequence" || kind == "choice" || kind == "all") {
            // Nested groups are flattened into the same Content, so a child is found by its name
            // whatever group it stands in. A name declared twice keeps the later declaration.
            CollectDeclarations(child, content);
        }
    }
}

std::string MethodSchema::ValueElementOf(const std::string& type) {
    const auto [made, isNew] = m_valueElements.try_emplace(type);
    // The size already counts the new entry, so the first type becomes "v1" and the second "v2".
    // Declarations of the same type share one element.
    if (isNew) made->second = "v" + std::to_string(m_valueElements.size());
    return made->second;
}

MethodSchema::ValueProblem MethodSchema::FirstValueProblem(const std::vector<Value>& values) const {
    if (values.empty()) return {};
    std::string document = std::string("<") + kValuesRoot + ">\n";
    for (const Value& value : values) {
        document += "<" + *value.valueElement + ">" + OnOneLine(value.text) + "</" +
                    *value.valueElement + ">\n";
    }
    document += std::string("</") + kValuesRoot + ">\n";
    const std::vector<tolk::XmlSchemaProblem> problems =
        m_validator.Validate(tolk::Utf8ToUtf16(document));
    if (problems.empty()) return {};
    const tolk::XmlSchemaProblem& first = problems.front();
    const int index = first.line - kFirstValueLine;
    if (index < 0 || index >= static_cast<int>(values.size())) return {nullptr, first.message};
    const Value& value = values[static_cast<size_t>(index)];
    std::string message = first.message;
    const std::string shown = "Element '" + *value.valueElement + "'";
    // The closing quote is part of the comparison, so 'v1' does not match a message about 'v12'.
    if (message.compare(0, shown.size(), shown) == 0)
        message.replace(0, shown.size(), "Element '" + value.element + "'");
    return {&value, message};
}
