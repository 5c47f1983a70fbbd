#include "Platform/xml/XPathEvaluator.h"

#include <libxml/xpathInternals.h>

#include <functional>
#include <new>

#include "Platform/xml/XmlLibrary.h"

namespace tolk::detail {

namespace {

void IgnoreStructuredError(void* /*context*/, xmlErrorPtr /*error*/) {}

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
