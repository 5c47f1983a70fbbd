/*
 * Compiles an XML Schema with libxml2 and checks UTF-16 texts against it. Loading parses the
 * schema into a document, compiles that and keeps both until the next load or the destructor.
 * Validation parses the text into a document of its own and runs it against the compiled schema,
 * while a callback turns libxml2's errors into problems. A failed load leaves no schema to
 * validate with, and the reason is in m_error.
 */
#include "Platform/xml/XmlSchemaValidator.h"

#include <libxml/xmlerror.h>
#include <libxml/xmlschemas.h>

#include <bit>
#include <memory>

#include "Platform/files/Files.h"
#include "Platform/xml/XmlLibrary.h"

namespace tolk {

namespace {

// libxml2's message without its closing line break.
std::string MessageOf(const xmlError& error) {
    std::string text = error.message ? error.message : "invalid";
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}

// The codes of a value that its simple type does not take: the datatype
// itself and each of its facets (length, range, digits, pattern, choices).
bool IsValueProblem(int code) {
    // Relies on the numeric order of libxml2's error codes; both ends belong to the range.
    return code >= XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1 &&
           code <= XML_SCHEMAV_CVC_ENUMERATION_VALID;
}

// libxml2 calls this for each finding, with the vector that Validate registered. Warnings are
// dropped, as they do not make a document invalid.
void CollectSchemaError(void* problems, xmlErrorPtr error) {
    if (error == nullptr || error->level < XML_ERR_ERROR) return;
    auto& list = *static_cast<std::vector<XmlSchemaProblem>*>(problems);
    list.push_back({IsValueProblem(error->code) ? XmlSchemaProblem::Kind::Value
                                                : XmlSchemaProblem::Kind::Structure,
                    error->line, MessageOf(*error)});
}

void CollectCompileError(void* message, xmlErrorPtr error) {
    auto& text = *static_cast<std::string*>(message);
    // Keeps only the first message, as later ones are often consequences of it. The text must
    // therefore be empty before compiling starts.
    if (error != nullptr && text.empty()) text = MessageOf(*error);
}

}  // namespace

XmlSchemaValidator::~XmlSchemaValidator() {
    Free();
}

void XmlSchemaValidator::Free() {
    // The schema goes first because it may point into the document. Clearing the pointers lets
    // Free run again, as it does when a load is followed by the destructor.
    if (m_schema) xmlSchemaFree(m_schema);
    if (m_document) xmlFreeDoc(m_document);
    m_schema = nullptr;
    m_document = nullptr;
}

bool XmlSchemaValidator::Load(const std::string& path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        // Drops an earlier schema, so a failed read does not leave the old one answering under a
        // new path.
        Free();
        m_error = "cannot read the schema '" + path + "'";
        return false;
    }
    return LoadText(bytes, path);
}

bool XmlSchemaValidator::LoadText(std::string_view bytes, const std::string& path) {
    detail::XmlLibraryScope library;
    Free();
    m_error.clear();
    XmlParseError error;
    // The compiled schema may point into its document: both live as long.
    m_document = detail::ParseSafely({.bytes = bytes, .url = path.c_str()}, error);
    if (!m_document) {
        m_error = path + ", line " + std::to_string(error.line) + ": " + error.reason;
        return false;
    }
    std::unique_ptr<xmlSchemaParserCtxt, decltype(&xmlSchemaFreeParserCtxt)> parser(
        xmlSchemaNewDocParserCtxt(m_document), xmlSchemaFreeParserCtxt);
    if (!parser) {
        m_error = "out of memory";
        return false;
    }
    // Errors go straight into m_error, which was cleared above.
    xmlSchemaSetParserStructuredErrors(parser.get(), CollectCompileError, &m_error);
    {
        // Compiling may parse further documents the schema refers to, and libxml2 does that itself
        // rather than through ParseSafely.
        detail::NoExternalLoadsScope noExternalLoads;
        m_schema = xmlSchemaParse(parser.get());
    }
    if (!m_schema && m_error.empty()) m_error = "the schema '" + path + "' does not compile";
    return m_schema != nullptr;
}

std::vector<XmlSchemaProblem> XmlSchemaValidator::Validate(std::u16string_view text) const {
    if (!m_schema) return {{XmlSchemaProblem::Kind::Structure, 0, "no schema is loaded"}};
    detail::XmlLibraryScope library;
    // With the encoding forced below, the byte order mark would be read as a character before the
    // root element.
    if (!text.empty() && text.front() == u'\xFEFF') text.remove_prefix(1);
    XmlParseError error;
    // The units are passed as raw bytes in the machine's order, so 10 units make 20 bytes. Forcing
    // the encoding overrides a declaration such as encoding="utf-8", which no longer fits the text
    // in memory.
    const detail::ParseRequest request{
        .bytes = {reinterpret_cast<const char*>(text.data()), text.size() * sizeof(char16_t)},
        .encoding = std::endian::native == std::endian::little ? "UTF-16LE" : "UTF-16BE"};
    std::unique_ptr<xmlDoc, decltype(&xmlFreeDoc)> document(detail::ParseSafely(request, error),
                                                            xmlFreeDoc);
    if (!document) return {{XmlSchemaProblem::Kind::Parse, error.line, error.reason}};
    // Declared before the validator, which holds a pointer to it, and so destroyed after it.
    std::vector<XmlSchemaProblem> problems;
    std::unique_ptr<xmlSchemaValidCtxt, decltype(&xmlSchemaFreeValidCtxt)> validator(
        xmlSchemaNewValidCtxt(m_schema), xmlSchemaFreeValidCtxt);
    if (!validator) return {{XmlSchemaProblem::Kind::Structure, 0, "out of memory"}};
    xmlSchemaSetValidStructuredErrors(validator.get(), CollectSchemaError, &problems);
    const int result = xmlSchemaValidateDoc(validator.get(), document.get());
    // A result other than 0 can also be an internal failure without a message; without this entry
    // the empty list would mean valid.
    if (result != 0 && problems.empty())
        problems.push_back({XmlSchemaProblem::Kind::Structure, 0, "the document is not valid"});
    return problems;
}

}  // namespace tolk
