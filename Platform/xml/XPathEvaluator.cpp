#include "Platform/xml/XPathEvaluator.h"

#include <libxml/xpathInternals.h>

#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string_view>

#include "Platform/xml/XmlLibrary.h"

namespace tolk::detail {

namespace {

void IgnoreStructuredError(void* /*context*/, xmlErrorPtr /*error*/) {}

// The names of an expression "//N1/N2/.../Nk" made of plain element names
// (no prefix, predicate, axis or function); empty for any other expression.
std::vector<std::string_view> PlainNamePath(std::string_view expression) {
    std::vector<std::string_view> names;
    if (expression.substr(0, 2) != "//") return {};
    expression.remove_prefix(2);
    for (;;) {
        const size_t end = expression.find('/');
        const std::string_view name = expression.substr(0, end);
        auto isStart = [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        };
        auto isPart = [&](char c) {
            return isStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
        };
        if (name.empty() || !isStart(name.front())) return {};
        for (char c : name) {
            if (!isPart(c)) return {};
        }
        names.push_back(name);
        if (end == std::string_view::npos) return names;
        expression.remove_prefix(end + 1);
    }
}

// The path and the position of an expression "(//N1/.../Nk)[n]" with n a
// whole number from 1 (at most nine digits); nullopt for any other.
std::optional<std::pair<std::string_view, size_t>> NthOfNamePath(std::string_view expression) {
    if (!expression.starts_with("(") || !expression.ends_with("]")) return std::nullopt;
    const size_t close = expression.rfind(")[");
    if (close == std::string_view::npos) return std::nullopt;
    const std::string_view path = expression.substr(1, close - 1);
    const std::string_view digits = expression.substr(close + 2, expression.size() - close - 3);
    if (digits.empty() || digits.size() > 9 || digits.front() == '0') return std::nullopt;
    size_t position = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        position = position * 10 + static_cast<size_t>(c - '0');
    }
    if (PlainNamePath(path).empty()) return std::nullopt;
    return std::make_pair(path, position);
}

bool IsNamed(xmlNodePtr node, std::string_view name) {
    return node != nullptr && node->type == XML_ELEMENT_NODE && node->ns == nullptr &&
           std::strlen(reinterpret_cast<const char*>(node->name)) == name.size() &&
           name.compare(reinterpret_cast<const char*>(node->name)) == 0;
}

// Whether the element ends the path: named as the last name, its parent as
// the one before, and so on up to the first name.
bool EndsPath(xmlNodePtr element, const std::vector<std::string_view>& names) {
    for (size_t i = names.size(); i-- > 0; element = element->parent) {
        if (!IsNamed(element, names[i])) return false;
    }
    return true;
}

// What "//N1/.../Nk" selects in `doc`, found by one walk of the tree in
// document order, as the XPath engine would select it: the elements without
// namespace named Nk whose parent is such an element named Nk-1, and so on.
// False, with `nodes` empty, for a tree that holds a node of a kind the walk
// does not take (entity references and the like): the engine answers then.
bool SelectPlainPath(const std::vector<std::string_view>& names, xmlDocPtr doc, bool firstOnly,
                     SelectedNodes& nodes) {
    xmlNodePtr top = reinterpret_cast<xmlNodePtr>(doc);
    xmlNodePtr node = doc->children;
    while (node != nullptr) {
        bool descend = false;
        switch (node->type) {
            case XML_ELEMENT_NODE:
                if (EndsPath(node, names)) {
                    nodes.push_back(node);
                    if (firstOnly) return true;
                }
                descend = node->children != nullptr;
                break;
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
            case XML_COMMENT_NODE:
            case XML_PI_NODE:
                break;
            default:
                nodes.clear();
                return false;
        }
        if (descend) {
            node = node->children;
            continue;
        }
        while (node != top && node->next == nullptr) node = node->parent;
        node = node == top ? nullptr : node->next;
    }
    return true;
}

}  // namespace

XPathEvaluator& XPathEvaluator::ForThisThread() {
    thread_local XPathEvaluator evaluator;
    return evaluator;
}

XPathEvaluator::XPathEvaluator() : m_context(xmlXPathNewContext(nullptr)) {
    if (m_context == nullptr) throw std::bad_alloc();
    m_context->error = IgnoreStructuredError;
}

XPathEvaluator::~XPathEvaluator() {
    ForgetCompiled();
    xmlXPathFreeContext(m_context);
}

bool XPathEvaluator::Select(const std::string& expression, xmlDocPtr doc, xmlNodePtr node,
                            const Namespaces& namespaces, bool firstOnly, SelectedNodes& nodes) {
    nodes.clear();
    // The queries of document variables ("//Module/Name") are answered by a
    // walk of the tree, without the engine's node sets.
    if (const auto names = PlainNamePath(expression);
        !names.empty() && doc != nullptr && SelectPlainPath(names, doc, firstOnly, nodes)) {
        return true;
    }
    BindNamespaces(namespaces);
    m_context->doc = doc;
    m_context->node = node;
    m_context->contextSize = -1;
    m_context->proximityPosition = -1;
    xmlXPathCompExprPtr compiled = Compiled(expression);
    xmlXPathObjectPtr result =
        compiled != nullptr ? xmlXPathCompiledEval(compiled, m_context) : nullptr;
    m_context->doc = nullptr;
    m_context->node = nullptr;
    const bool selected = result != nullptr && result->type == XPATH_NODESET;
    xmlNodeSetPtr found = selected ? result->nodesetval : nullptr;
    for (int i = 0; found != nullptr && i < found->nodeNr; ++i) {
        if (found->nodeTab[i]->type == XML_NAMESPACE_DECL) continue;
        nodes.push_back(found->nodeTab[i]);
        if (firstOnly) break;
    }
    xmlXPathFreeObject(result);
    return selected;
}

xmlXPathCompExprPtr XPathEvaluator::Compiled(const std::string& expression) {
    if (auto found = m_compiled.find(expression); found != m_compiled.end()) return found->second;
    xmlXPathCompExprPtr compiled = xmlXPathCtxtCompile(m_context, ToXml(expression));
    if (compiled == nullptr) return nullptr;
    if (m_compiled.size() >= kMaxCompiled) ForgetCompiled();
    m_compiled.emplace(expression, compiled);
    return compiled;
}

void XPathEvaluator::BindNamespaces(const Namespaces& namespaces) {
    if (namespaces == m_bound) return;
    xmlXPathRegisteredNsCleanup(m_context);
    for (const auto& [prefix, uri] : namespaces) {
        xmlXPathRegisterNs(m_context, ToXml(prefix), ToXml(uri));
    }
    m_bound = namespaces;
}

void XPathEvaluator::ForgetCompiled() {
    for (auto& [expression, compiled] : m_compiled) xmlXPathFreeCompExpr(compiled);
    m_compiled.clear();
}

bool NamePathSelections::SelectNth(std::string_view expression, xmlDocPtr doc,
                                   SelectedNodes& nodes) {
    nodes.clear();
    const auto nth = NthOfNamePath(expression);
    if (!nth || doc == nullptr) return false;
    const auto& [path, position] = *nth;
    std::lock_guard hold(m_lock);
    auto found = m_selected.find(std::string(path));
    if (found == m_selected.end()) {
        SelectedNodes selected;
        if (!SelectPlainPath(PlainNamePath(path), doc, false, selected)) return false;
        if (m_selected.size() >= kMaxKept) m_selected.clear();
        found = m_selected.emplace(std::string(path), std::move(selected)).first;
    }
    if (position <= found->second.size()) nodes.push_back(found->second[position - 1]);
    return true;
}

void NamePathSelections::Forget() {
    std::lock_guard hold(m_lock);
    m_selected.clear();
}

size_t RememberedQueries::QueryHash::operator()(const Query& query) const {
    const size_t text = std::hash<std::string>()(query.expression);
    const size_t node = std::hash<const void*>()(query.node);
    return text ^ (node + 0x9e3779b97f4a7c15ULL + (text << 6) + (text >> 2)) ^ query.firstOnly;
}

bool RememberedQueries::Find(const Query& query, const Namespaces& namespaces,
                             SelectedNodes& nodes) {
    std::lock_guard hold(m_lock);
    if (namespaces != m_namespaces) return false;
    auto found = m_selected.find(query);
    if (found == m_selected.end()) return false;
    nodes = found->second;
    return true;
}

void RememberedQueries::Keep(const Query& query, const Namespaces& namespaces,
                             const SelectedNodes& nodes) {
    std::lock_guard hold(m_lock);
    if (namespaces != m_namespaces || m_selected.size() >= kMaxKept) {
        m_selected.clear();
        m_namespaces = namespaces;
    }
    m_selected.insert_or_assign(query, nodes);
}

void RememberedQueries::Forget() {
    std::lock_guard hold(m_lock);
    m_selected.clear();
}

}  // namespace tolk::detail
