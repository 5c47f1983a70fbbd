// Inside the XML layer: XPath evaluation that keeps what libxml2 would
// otherwise make anew for every query.
//
// XPathEvaluator: each thread has one XPath context (its function table
// built once, its object cache kept) and the compiled form of the
// expressions it evaluated, keyed by their text; the document, the context
// node and the prefixes are set for every evaluation. The compiled
// expressions stay with their thread: libxml2 notes lookups in them while it
// evaluates, so one is never evaluated by two threads at once. At most
// kMaxCompiled are kept; the table is emptied when it is full.
//
// NamePathSelections: the answers of one tree to "(//N1/.../Nk)[n]", the
// n-th element of a path of plain element names (how a table addresses the
// cell of a column in a row). What each such path selects is found by one
// walk of the tree and kept until the tree changes, so a table read row by
// row walks the tree once per column. Guarded by its own lock, so threads
// that share a tree may query it.
//
// RememberedQueries: what the queries from the nodes of one tree selected,
// for a document that is read far more often than changed (a schema). The
// DOM forgets them at every change of the tree; a lookup with other prefixes
// than those the answers were found with forgets them too. Guarded by its
// own lock, so threads that share a tree may query it.
#pragma once

#include <libxml/xpath.h>

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tolk::detail {

using Namespaces = std::vector<std::pair<std::string, std::string>>;  // prefix, uri
// Selected nodes in document order, without namespace nodes.
using SelectedNodes = std::vector<xmlNodePtr>;

class XPathEvaluator {
public:
    // This thread's evaluator; it is freed when the thread ends.
    static XPathEvaluator& ForThisThread();

    ~XPathEvaluator();
    XPathEvaluator(const XPathEvaluator&) = delete;
    XPathEvaluator& operator=(const XPathEvaluator&) = delete;

    // The nodes `expression` selects from `node` of `doc` with `namespaces`
    // bound, only the first when `firstOnly`. False, with `nodes` empty, when
    // the engine rejects the expression or it gives no node set. Errors are
    // not reported.
    bool Select(const std::string& expression, xmlDocPtr doc, xmlNodePtr node,
                const Namespaces& namespaces, bool firstOnly, SelectedNodes& nodes);

    static constexpr size_t kMaxCompiled = 1024;

private:
    XPathEvaluator();
    xmlXPathCompExprPtr Compiled(const std::string& expression);
    void BindNamespaces(const Namespaces& namespaces);
    void ForgetCompiled();

    xmlXPathContextPtr m_context = nullptr;
    Namespaces m_bound;
    std::unordered_map<std::string, xmlXPathCompExprPtr> m_compiled;
};

class NamePathSelections {
public:
    // Answers an expression "(//N1/.../Nk)[n]": true, with `nodes` holding
    // the n-th element the path selects or nothing when it selects fewer.
    // False, with `nodes` empty, for any other expression and for a tree
    // that holds a node the walk does not take (the engine answers then).
    bool SelectNth(std::string_view expression, xmlDocPtr doc, SelectedNodes& nodes);
    void Forget();

    // When this many paths are kept, all are forgotten before the next.
    static constexpr size_t kMaxKept = 256;

private:
    std::mutex m_lock;
    std::unordered_map<std::string, SelectedNodes> m_selected;  // by path
};

class RememberedQueries {
public:
    struct Query {
        xmlNodePtr node;
        bool firstOnly;
        std::string expression;
        bool operator==(const Query&) const = default;
    };

    // The nodes remembered for `query` under `namespaces`; false when none are.
    bool Find(const Query& query, const Namespaces& namespaces, SelectedNodes& nodes);
    // Remembers what `query` selected under `namespaces`.
    void Keep(const Query& query, const Namespaces& namespaces, const SelectedNodes& nodes);
    void Forget();

    // When this many answers are kept, all are forgotten before the next.
    static constexpr size_t kMaxKept = 8192;

private:
    struct QueryHash {
        size_t operator()(const Query& query) const;
    };

    std::mutex m_lock;
    Namespaces m_namespaces;
    std::unordered_map<Query, SelectedNodes, QueryHash> m_selected;
};

}  // namespace tolk::detail
