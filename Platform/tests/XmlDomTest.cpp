/*
 * Checks the XML document and node classes: parsing, writing out, editing the tree, XPath queries
 * and files. Most tests parse a short text, change the tree through node handles and compare what
 * Xml() writes. Where an answer may come from a short cut or from memory, a second route to the
 * same answer serves as the measure: the spelled-out form of a path, or a twin document that
 * remembers nothing. Handles stay usable when their node leaves the tree and when the document is
 * gone, and several tests rely on this. Refusals come in two forms: loading, saving and setting
 * properties return false, while wrong tree changes and bad queries throw XmlError.
 */
#include <filesystem>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/files/Files.h"
#include "Platform/testsupport/TolkTest.h"
#include "Platform/text/Utf.h"
#include "Platform/xml/XmlDom.h"

namespace tolk {
namespace {

using XmlDomTest = testing::TolkTest;

// A text that does not parse is reported with the parser's reason but does not stop the test,
// which then goes on with an empty document.
XmlDocument Parse(std::string_view text) {
    XmlDocument doc = XmlDocument::Create();
    EXPECT_TRUE(doc.LoadXml(text)) << doc.ParseError().reason;
    return doc;
}

// Keeps document order, so a comparison with the result checks the order of nodes as well as their
// names.
std::vector<std::string> Names(const XmlNodeList& nodes) {
    std::vector<std::string> names;
    for (const XmlNode& node : nodes) names.push_back(node.Name());
    return names;
}

// Copies the units in the byte order of the machine. The file test puts the mark FF FE in front,
// which fits only a little-endian one.
std::string Utf16Bytes(std::u16string_view text) {
    return std::string(reinterpret_cast<const char*>(text.data()), text.size() * 2);
}

// Each input is parsed and its root written out again, so a row shows the parser's choices and the
// writer's together. In the last xml:space row the blank inside B goes because B returns to the
// default, while the tab after B stays because it belongs to R, which preserves.
TEST(XmlDom, SerialisesElementsAsTheDocumentsExpect) {
    struct Case {
        const char* input;
        const char* rootXml;
    } cases[] = {
        // Empty elements close themselves; attributes come out in double quotes.
        {"<R a='1'><X></X><Y>t</Y></R>", R"(<R a="1"><X/><Y>t</Y></R>)"},
        {R"(<R q='say "hi"'/>)", R"(<R q="say &quot;hi&quot;"/>)"},
        {"<R>a &lt; b &amp; c</R>", "<R>a &lt; b &amp; c</R>"},
        // Whitespace-only text is dropped, other text keeps its blanks.
        {"<R>\n\t<A> </A>\n\t<B> x </B>\n</R>", "<R><A/><B> x </B></R>"},
        // ... unless xml:space asks to keep it, for the element and below.
        {"<R>\n<B xml:space='preserve'> <C> </C> </B>\n</R>",
         R"(<R><B xml:space="preserve"> <C> </C> </B></R>)"},
        {"<R xml:space='preserve'><B xml:space='default'> </B>\t</R>",
         R"(<R xml:space="preserve"><B xml:space="default"/>	</R>)"},
        {"<R>caf\xC3\xA9</R>", "<R>caf\xC3\xA9</R>"},
    };
    for (const Case& c : cases) {
        XmlDocument doc = Parse(c.input);
        EXPECT_EQ(doc.DocumentElement().Xml(), c.rootXml) << c.input;
    }
}

TEST(XmlDom, DocumentTextCarriesADeclarationAndElementTextNone) {
    XmlDocument doc = Parse("<?xml version='1.0' encoding='UTF-16'?><!--c--><R/>");
    // The encoding in the input is neither followed nor repeated. Each node at the top level ends
    // its own line, so the text ends with a line feed.
    EXPECT_EQ(doc.Xml(), "<?xml version=\"1.0\"?>\n<!--c-->\n<R/>\n");
    EXPECT_EQ(doc.DocumentElement().Xml(), "<R/>");
}

TEST(XmlDom, NodeNamesAreQualifiedAndNamespaceDeclarationsAreAttributes) {
    XmlDocument doc = Parse(
        "<xsd:schema xmlns:xsd='http://www.w3.org/2001/XMLSchema' a='1'>"
        "<!--note--><xsd:element name='E'/>text<![CDATA[c]]></xsd:schema>");
    XmlNode root = doc.DocumentElement();
    EXPECT_EQ(root.Name(), "xsd:schema");
    EXPECT_EQ(Names(root.Attributes()), (std::vector<std::string>{"xmlns:xsd", "a"}));
    EXPECT_EQ(root.Attributes()[0].Text(), "http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(root.Attributes()[0].Type(), XmlNodeType::Attribute);
    // Children that are not elements answer with the fixed names of the DOM, starting with '#'.
    EXPECT_EQ(Names(root.Children()),
              (std::vector<std::string>{"#comment", "xsd:element", "#text", "#cdata-section"}));
    EXPECT_EQ(doc.AsNode().Name(), "#document");
    EXPECT_EQ(root.Children()[1].Attributes()[0].Name(), "name");
    // Text() joins the text and the CDATA section, "text" and "c", and leaves out the comment.
    EXPECT_EQ(root.Text(), "textc");
}

TEST(XmlDom, TextIsReadAndReplaced) {
    XmlDocument doc = Parse("<R a='1'><X>old<Y>inner</Y></X></R>");
    XmlNode x = doc.SelectSingleNode("//X");
    XmlNode inner = doc.SelectSingleNode("//Y");
    EXPECT_EQ(x.Text(), "oldinner");
    // Replaces all children, Y included, with one piece of text. The markup characters are data
    // and come out escaped, so no element b appears.
    x.SetText("new & <b>");
    EXPECT_EQ(x.Xml(), "<X>new &amp; &lt;b&gt;</X>");
    // A node handed out before keeps working after it left the tree.
    EXPECT_EQ(inner.Text(), "inner");
    EXPECT_FALSE(inner.Parent());
    // An empty text leaves no text node behind, so the element closes itself.
    x.SetText("");
    EXPECT_EQ(x.Xml(), "<X/>");

    XmlNode attribute = doc.DocumentElement().Attributes()[0];
    // The handle stands for the attribute in the tree, so the change shows when its element is
    // written.
    attribute.SetText("a&b");
    EXPECT_EQ(doc.DocumentElement().Xml(), R"(<R a="a&amp;b"><X/></R>)");
}

// A value set again and again into an element that holds only text changes
// that text node in place, so a document rewritten with the same shape
// keeps no replaced nodes.
TEST(XmlDom, TextOfAnElementWithOnlyTextIsChangedInPlace) {
    XmlDocument doc = Parse("<R><X>old</X></R>");
    XmlNode x = doc.SelectSingleNode("//X");
    XmlNode text = x.FirstChild();
    x.SetText("new");
    // The handle was taken before SetText and sees the new text, which proves that the node was
    // changed and not replaced.
    EXPECT_EQ(text.Text(), "new");
    EXPECT_EQ(text.Parent(), x);
    x.SetText("new");
    EXPECT_EQ(x.FirstChild(), text);
    EXPECT_EQ(doc.DocumentElement().Xml(), "<R><X>new</X></R>");
    // Emptying takes the text node out instead of setting it to nothing, so the old handle keeps
    // "new" and has no parent.
    x.SetText("");
    EXPECT_EQ(x.Xml(), "<X/>");
    EXPECT_EQ(text.Text(), "new");
    EXPECT_FALSE(text.Parent());
}

TEST(XmlDom, SetAttributeChangesTheValueOrAddsTheAttribute) {
    XmlDocument doc =
        Parse("<R xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' version='1'/>");
    XmlNode root = doc.DocumentElement();
    // An attribute that exists keeps its place, so version still comes before the two added
    // afterwards.
    EXPECT_TRUE(root.SetAttribute("version", "2"));
    EXPECT_TRUE(root.SetAttribute("xsi:noNamespaceSchemaLocation", "Zolan-Method-r100.xsd"));
    EXPECT_TRUE(root.SetAttribute("plain", "x"));
    EXPECT_EQ(root.Xml(),
              "<R xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" version=\"2\" "
              "xsi:noNamespaceSchemaLocation=\"Zolan-Method-r100.xsd\" plain=\"x\"/>");
    EXPECT_EQ(Names(root.Attributes()),
              (std::vector<std::string>{"xmlns:xsi", "version", "xsi:noNamespaceSchemaLocation",
                                        "plain"}));
    // The document node takes no attributes; this is answered with false and not with an
    // exception.
    EXPECT_FALSE(doc.AsNode().SetAttribute("a", "b"));
}

TEST(XmlDom, AppendedTextNodesStaySeparateAndLayOutTheElement) {
    XmlDocument doc = Parse("<R><X/></R>");
    XmlNode root = doc.DocumentElement();
    // AppendChild returns the node in its new place, so building can go on from the result.
    XmlNode module = root.AppendChild(doc.CreateElement("M"));
    root.AppendChild(doc.CreateTextNode("\n"));
    module.AppendChild(doc.CreateTextNode("\n"));
    module.AppendChild(doc.CreateTextNode("\t\t"));
    XmlNode a = module.AppendChild(doc.CreateElement("A"));
    a.SetText("1");
    module.AppendChild(doc.CreateTextNode("\n"));
    module.AppendChild(doc.CreateTextNode("\t"));
    EXPECT_EQ(root.Xml(), "<R><X/><M>\n\t\t<A>1</A>\n\t</M>\n</R>");
    // The five are a line feed, two tabs, A, a line feed and a tab. Neighbouring texts are not
    // joined, although they look like one text when written.
    EXPECT_EQ(module.Children().size(), 5u);
}

TEST(XmlDom, RemoveAppendAndCloneFollowTheTree) {
    XmlDocument doc = Parse("<R><A><B>b</B></A><C/></R>");
    XmlNode root = doc.DocumentElement();
    XmlNode a = doc.SelectSingleNode("//A");
    XmlNode b = doc.SelectSingleNode("//B");

    // Only a child can be removed.
    EXPECT_THROW(root.RemoveChild(b), XmlError);
    // An empty handle is refused in the same way as a node that is no child.
    EXPECT_THROW(root.RemoveChild(XmlNode()), XmlError);
    // The removed node is returned with its subtree whole, so it can be cloned and put back below.
    EXPECT_EQ(root.RemoveChild(a), a);
    EXPECT_EQ(root.Xml(), "<R><C/></R>");
    EXPECT_EQ(a.Xml(), "<A><B>b</B></A>");

    XmlNode copy = a.Clone(true);
    XmlNode shallow = a.Clone(false);
    root.AppendChild(a);
    // Changed while the original is back in the tree, so a copy that shared its children would
    // show up in root's text.
    copy.FirstChild().SetText("changed");
    EXPECT_EQ(root.Xml(), "<R><C/><A><B>b</B></A></R>");
    EXPECT_EQ(copy.Xml(), "<A><B>changed</B></A>");
    EXPECT_EQ(shallow.Xml(), "<A/>");

    // Appending a node of the tree moves it; a node cannot go below itself.
    root.AppendChild(doc.SelectSingleNode("//C"));
    EXPECT_EQ(root.Xml(), "<R><A><B>b</B></A><C/></R>");
    // Here a is the parent of b, so this would close the tree into a ring. The next two lines try
    // a second root element and a child below a text node, and are refused as well.
    EXPECT_THROW(b.AppendChild(a), XmlError);
    EXPECT_THROW(doc.AsNode().AppendChild(doc.CreateElement("Second")), XmlError);
    EXPECT_THROW(b.FirstChild().AppendChild(doc.CreateElement("X")), XmlError);
}

TEST(XmlDom, NodesOfAnotherDocumentAreAppendedAsCopies) {
    XmlDocument target = Parse("<R/>");
    XmlDocument other = Parse("<D><E>e</E></D>");
    XmlNode e = other.SelectSingleNode("//E");
    // The node to go on with is the one returned. The handle e still belongs to the other
    // document, so a change through it would not reach this tree.
    XmlNode appended = target.DocumentElement().AppendChild(e);
    appended.SetText("changed");
    EXPECT_EQ(target.DocumentElement().Xml(), "<R><E>changed</E></R>");
    EXPECT_EQ(other.DocumentElement().Xml(), "<D><E>e</E></D>");
    EXPECT_EQ(appended.OwnerDocument(), target);
}

TEST(XmlDom, ReplaceChildPutsTheNodeInTheOldOnesPlace) {
    XmlDocument target = Parse("<R><A>a</A><B>b</B><C>c</C></R>");
    XmlNode root = target.DocumentElement();
    XmlNode b = target.SelectSingleNode("//B");

    // A node of another document is copied into the place; the old child
    // stays usable without parent.
    XmlDocument other = Parse("<S><B>new</B></S>");
    // Keep the returned handle: it names the copy that now stands in the tree, which is the node
    // replaced further down.
    XmlNode placed = root.ReplaceChild(other.SelectSingleNode("//B"), b);
    EXPECT_EQ(root.Xml(), "<R><A>a</A><B>new</B><C>c</C></R>");
    EXPECT_EQ(placed.OwnerDocument(), target);
    EXPECT_EQ(other.DocumentElement().Xml(), "<S><B>new</B></S>");
    EXPECT_FALSE(b.Parent());
    EXPECT_EQ(b.Xml(), "<B>b</B>");

    // A node of the tree moves into the place; the first and last child too.
    root.ReplaceChild(target.SelectSingleNode("//C"), target.SelectSingleNode("//A"));
    EXPECT_EQ(root.Xml(), "<R><C>c</C><B>new</B></R>");
    // Puts the element that was replaced earlier back, which works because a node without a parent
    // can be placed again.
    root.ReplaceChild(b, placed);
    EXPECT_EQ(root.Xml(), "<R><C>c</C><B>b</B></R>");
    EXPECT_EQ(root.FirstChild().Xml(), "<C>c</C>");

    // Only a child is replaced; a node cannot go below itself; the root may
    // be replaced by another element.
    EXPECT_THROW(root.ReplaceChild(target.CreateElement("X"), XmlNode()), XmlError);
    EXPECT_THROW(root.ReplaceChild(target.CreateElement("X"), b.FirstChild()), XmlError);
    EXPECT_THROW(b.ReplaceChild(root, b.FirstChild()), XmlError);
    target.AsNode().ReplaceChild(target.CreateElement("New"), root);
    EXPECT_EQ(target.DocumentElement().Xml(), "<New/>");
    // A text cannot take the place of the root element, even though the document node may replace
    // that element.
    EXPECT_THROW(target.AsNode().ReplaceChild(target.CreateTextNode("t"), target.DocumentElement()),
                 XmlError);
}

TEST(XmlDom, ElementsMadeInANamespaceAreDeclaredOnceWhereAppended) {
    XmlDocument doc = XmlDocument::Create();
    const char* uri = "urn:halvor";
    // A new document has no root, so its first element is appended to the document node. Nothing
    // declares the prefix yet, so the declaration is written on this element.
    XmlNode root = doc.AsNode().AppendChild(doc.CreateElementNS("xsi:R", uri));
    // The same prefix and URI are already in force at the parent, so appending this child adds no
    // second declaration.
    XmlNode child = root.AppendChild(doc.CreateElementNS("xsi:A", uri));
    child.AppendChild(doc.CreateTextNode("1"));
    EXPECT_EQ(doc.DocumentElement().Xml(),
              R"(<xsi:R xmlns:xsi="urn:halvor"><xsi:A>1</xsi:A></xsi:R>)");
}

TEST(XmlDom, XPathUsesPrefixesSetPerDocument) {
    const char* schema2001 =
        "<xsd:schema xmlns:xsd='http://www.w3.org/2001/XMLSchema'>"
        "<xsd:simpleType name='T'/><xsd:simpleType name='U'/></xsd:schema>";
    const char* schema2000 =
        "<xsd:schema xmlns:xsd='http://www.w3.org/2000/10/XMLSchema'>"
        "<xsd:simpleType name='T'/></xsd:schema>";
    XmlDocument doc2001 = Parse(schema2001);
    XmlDocument doc2000 = Parse(schema2000);

    // No prefix bound yet: the query is refused.
    EXPECT_THROW(doc2001.SelectSingleNode("//xsd:simpleType"), XmlError);
    EXPECT_TRUE(doc2001.SetProperty("SelectionLanguage", "XPath"));
    EXPECT_TRUE(
        doc2001.SetProperty("SelectionNamespaces", "xmlns:xsd='http://www.w3.org/2001/XMLSchema'"));
    // The value may be quoted with either kind of quote. The setting belongs to one document, so
    // both can use the prefix xsd for different URIs.
    EXPECT_TRUE(doc2000.SetProperty("SelectionNamespaces",
                                    "xmlns:xsd=\"http://www.w3.org/2000/10/XMLSchema\""));
    EXPECT_EQ(doc2001.SelectNodes("//xsd:simpleType").size(), 2u);
    EXPECT_EQ(doc2000.SelectSingleNode("//xsd:simpleType/@name").Text(), "T");
    // The prefix is bound to a namespace URI, not to a spelling.
    EXPECT_TRUE(
        doc2000.SetProperty("SelectionNamespaces", "xmlns:xsd='http://www.w3.org/2001/XMLSchema'"));
    // The document still spells the prefix xsd, but its elements are in the 2000/10 namespace, so
    // nothing matches. No match gives an empty handle and not an exception.
    EXPECT_FALSE(doc2000.SelectSingleNode("//xsd:simpleType"));

    // Unknown languages, texts that are no xmlns declaration and unknown properties are all
    // answered with false.
    EXPECT_FALSE(doc2001.SetProperty("SelectionLanguage", "XSLPattern"));
    EXPECT_FALSE(doc2001.SetProperty("SelectionNamespaces", "xsd='x'"));
    EXPECT_FALSE(doc2001.SetProperty("NoSuchProperty", ""));
}

TEST(XmlDom, XPathSelectsFromANodeAndRejectsBadExpressions) {
    XmlDocument doc = Parse("<R><M><A>1</A><A>2</A></M><A>3</A></R>");
    XmlNode module = doc.SelectSingleNode("//M");
    // A path without a leading slash starts at the node asked, so M finds its own two A elements
    // and not the third, which is below R.
    EXPECT_EQ(module.SelectSingleNode("A").Text(), "1");
    EXPECT_EQ(module.SelectNodes("A").size(), 2u);
    EXPECT_EQ(doc.SelectNodes("//A").size(), 3u);
    EXPECT_EQ(doc.SelectSingleNode("/*").Name(), "R");
    EXPECT_FALSE(doc.SelectSingleNode("//Missing"));
    // The apostrophe ends the literal early, so the expression cannot be parsed. XPathLiteral,
    // tested below, builds the quoting for such names.
    EXPECT_THROW(doc.SelectSingleNode("//A[@name='it's']"), XmlError);
    // A valid expression, but its result is a number and not a set of nodes.
    EXPECT_THROW(doc.SelectNodes("count(//A)"), XmlError);
}

// Queries made of element names are answered by a walk of the tree: every
// answer must be the engine's, whose spelled-out form takes no short cut.
TEST(XmlDom, NamePathsSelectWhatTheEngineSelects) {
    // These hold what a simple walk could get wrong: an A inside an A, an M inside an M, names
    // that only begin alike, comments and processing instructions, and namespaces. In the third
    // document //M/A selects one element, the one with text 2: p:A, the child of p:M and the A in
    // urn:d all have a namespace in their path, and a plain name in XPath means none.
    const char* documents[] = {
        "<R><M><A>1</A><A>2<A>3</A></A></M><A>4</A><MA><A>5</A></MA><M/></R>",
        "<M><M><A>1</A></M><!-- c --><?pi x?><A><![CDATA[2]]></A></M>",
        "<R xmlns:p='urn:p'><M><p:A>1</p:A><A>2</A></M><p:M><A>3</A></p:M>"
        "<M xmlns='urn:d'><A>4</A></M></R>",
        "<T-1><Flow.x><A>1</A></Flow.x><T-1><Flow.x/></T-1></T-1>",
    };
    // Each second path is what the short form stands for in XPath, so both must select the same
    // nodes.
    const std::pair<const char*, const char*> queries[] = {
        {"//A", "/descendant-or-self::node()/child::A"},
        {"//M/A", "/descendant-or-self::node()/child::M/child::A"},
        {"//M/A/A", "/descendant-or-self::node()/child::M/child::A/child::A"},
        {"//R/M", "/descendant-or-self::node()/child::R/child::M"},
        {"//M", "/descendant-or-self::node()/child::M"},
        {"//T-1/Flow.x", "/descendant-or-self::node()/child::T-1/child::Flow.x"},
        {"//Missing", "/descendant-or-self::node()/child::Missing"},
    };
    // Comparing lists of written nodes checks the order and shows a node selected twice.
    auto texts = [](const XmlNodeList& nodes) {
        std::vector<std::string> seen;
        for (const XmlNode& node : nodes) seen.push_back(node.Xml());
        return seen;
    };
    // Turns an empty handle into a word, so that finding nothing can be compared like any other
    // answer.
    auto first = [](const XmlNode& node) { return node ? node.Xml() : "none"; };
    for (const char* text : documents) {
        XmlDocument doc = Parse(text);
        // A path that starts with a slash begins at the document even when a node inside it is
        // asked, so the short cut has to ignore where it was called.
        XmlNode inner = doc.DocumentElement().FirstChild();
        for (const auto& [path, spelled] : queries) {
            EXPECT_EQ(texts(doc.SelectNodes(path)), texts(doc.SelectNodes(spelled)))
                << text << " " << path;
            EXPECT_EQ(first(doc.SelectSingleNode(path)), first(doc.SelectSingleNode(spelled)))
                << text << " " << path;
            EXPECT_EQ(first(inner.SelectSingleNode(path)), first(inner.SelectSingleNode(spelled)))
                << text << " " << path;
        }
    }
    // Elements made in a namespace through the DOM are not selected by name.
    XmlDocument built = Parse("<R/>");
    // This element is also named A, but it is in the namespace urn:a, so only the plain A added
    // next is counted.
    built.DocumentElement().AppendChild(built.CreateElementNS("A", "urn:a"));
    built.DocumentElement().AppendChild(built.CreateElement("A"));
    EXPECT_EQ(texts(built.SelectNodes("//A")),
              texts(built.SelectNodes("/descendant-or-self::node()/child::A")));
    EXPECT_EQ(built.SelectNodes("//A").size(), 1u);
}

// A table's cell, "(//M/T/R/C)[n]", is answered from what the tree keeps for
// its path: every answer must be the engine's, before and after the tree
// changes.
TEST(XmlDom, NthElementsOfNamePathsAreTheEnginesAcrossChanges) {
    // The number in brackets counts over the whole document and not within a parent: the cells are
    // 1 to 4, and number 4 is in the second M.
    XmlDocument doc = Parse(
        "<R><M><T><Row><A>1</A></Row><Row><A>2</A><A>3</A></Row><Row/></T></M>"
        "<M><T><Row><A>4</A></Row></T></M></R>");
    const std::pair<std::string, std::string> paths[] = {
        {"//M/T/Row/A", "/descendant-or-self::node()/child::M/child::T/child::Row/child::A"},
        {"//Row", "/descendant-or-self::node()/child::Row"},
        {"//Missing/A", "/descendant-or-self::node()/child::Missing/child::A"},
    };
    auto answer = [&](const std::string& query) {
        XmlNode node = doc.SelectSingleNode(query);
        return node ? node.Xml() : "none";
    };
    auto compare = [&](const char* when) {
        for (const auto& [path, spelled] : paths) {
            // Positions start at 1, so 0 finds nothing. The others reach past the last cell, with
            // one far beyond, and last() is a position that is not written as a number.
            for (const char* n : {"0", "1", "2", "3", "4", "5", "6", "999999999", "last()"}) {
                const std::string position = std::string("[") + n + "]";
                EXPECT_EQ(answer("(" + path + ")" + position),
                          answer("(" + spelled + ")" + position))
                    << when << " " << path << position;
            }
        }
    };
    compare("as loaded");
    // The first table, which comes before the cell with text 4. A row added here therefore shifts
    // cells that did not change themselves.
    XmlNode table = doc.SelectSingleNode("//T");
    XmlNode row = doc.CreateElement("Row");
    row.AppendChild(doc.CreateElement("A")).SetText("5");
    // The cells now read 1, 2, 3, 5, 4: the new one is number 4, and the former number 4 becomes
    // number 5. A kept list that merely grew at its end would give these two the wrong way round.
    table.AppendChild(row);
    compare("after a row was appended");
    doc.SelectSingleNode("(//M/T/Row/A)[2]").SetText("changed");
    compare("after a cell was written");
    // Takes away the first row, so each remaining cell moves up by one.
    table.RemoveChild(doc.SelectSingleNode("(//Row)[1]"));
    compare("after a row was removed");
    // The same document object gets a new tree, so nothing kept for the old one may answer.
    ASSERT_TRUE(doc.LoadXml("<R><M><T><Row><A>9</A></Row></T></M></R>"));
    compare("after a new load");
}

TEST(XmlDom, XPathLiteralsHoldAnyName) {
    XmlDocument doc = Parse(R"(<R><T name="plain"/><T name="it's"/><T name='say "x"'/>)"
                            R"(<T name="both ' and &quot;"/></R>)");
    for (const char* name : {"plain", "it's", "say \"x\"", "both ' and \""}) {
        XmlNode found = doc.SelectSingleNode("//T[@name=" + XPathLiteral(name) + "]");
        ASSERT_TRUE(found) << name;
        EXPECT_EQ(found.Attributes()[0].Text(), name);
    }
    // A name with only one kind of quote is wrapped in the other kind.
    EXPECT_EQ(XPathLiteral("it's"), "\"it's\"");
    // XPath has no escape inside a literal, so a name with both kinds of quote is split at the
    // apostrophe and joined again by concat.
    EXPECT_EQ(XPathLiteral("a'b\"c"), "concat('a', \"'\", 'b\"c')");
}

// Guards against a remembered answer outliving the change that made it
// wrong: every step changes both documents the same way, and a document that
// remembers its queries must then answer as one that evaluates them anew.
TEST(XmlDom, RememberedQueriesAnswerAsEvaluatedOnesAfterEveryChange) {
    const char* text =
        "<xsd:schema xmlns:xsd='http://www.w3.org/2001/XMLSchema'>"
        "<xsd:simpleType name='T'><xsd:pattern value='a'/></xsd:simpleType>"
        "<xsd:simpleType name='U'/></xsd:schema>";
    const char* bound = "xmlns:xsd='http://www.w3.org/2001/XMLSchema'";
    XmlDocument remembering = Parse(text);
    XmlDocument evaluating = Parse(text);
    // Switched on in one document only; the other is the measure.
    remembering.RememberQueries();
    using Step = std::function<void(XmlDocument&)>;
    // The steps build on each other and their order matters. T is renamed to V, then U is renamed
    // to T, and the next step looks for V to find the pattern element. The prefix is unbound at
    // first, bound, bound to another URI and bound again, so the queries that use it have to
    // change their answers without any change in the tree.
    const std::pair<const char*, Step> steps[] = {
        {"prefix bound", [&](XmlDocument& d) { d.SetProperty("SelectionNamespaces", bound); }},
        {"element text", [](XmlDocument& d) { d.SelectSingleNode("//*[@name='U']").SetText("x"); }},
        {"attribute text",
         [](XmlDocument& d) { d.SelectSingleNode("//*[@name='T']/@name").SetText("V"); }},
        {"attribute added",
         [](XmlDocument& d) { d.SelectSingleNode("//*[@name='U']").SetAttribute("name", "T"); }},
        {"child appended",
         [](XmlDocument& d) {
             // The pattern element is already in the tree, so this moves it out of its type to the
             // end of the root.
             d.DocumentElement().AppendChild(d.SelectSingleNode("//*[@name='V']/*"));
         }},
        {"child removed",
         [](XmlDocument& d) { d.DocumentElement().RemoveChild(d.DocumentElement().FirstChild()); }},
        {"child replaced",
         [](XmlDocument& d) {
             XmlNode root = d.DocumentElement();
             // The clone looks the same as the node it replaces, so the written answers stay as
             // they were although the node is a new one.
             root.ReplaceChild(root.FirstChild().Clone(true), root.FirstChild());
         }},
        {"prefix bound elsewhere",
         [](XmlDocument& d) { d.SetProperty("SelectionNamespaces", "xmlns:xsd='urn:other'"); }},
        {"text loaded", [&](XmlDocument& d) { d.LoadXml(text); }},
        {"prefix bound again",
         [&](XmlDocument& d) { d.SetProperty("SelectionNamespaces", bound); }},
    };
    const char* queries[] = {"//xsd:simpleType/@name", "//*[@name='T']", "//xsd:pattern", "/*/*",
                             "//*[@value='a']/@value"};
    auto answers = [&](const XmlDocument& d) {
        std::vector<std::string> seen;
        for (const char* query : queries) {
            try {
                for (const XmlNode& node : d.SelectNodes(query)) seen.push_back(node.Xml());
                // Also asks for a single node, starting from the root element, so both ways of
                // selecting are compared.
                seen.push_back(d.DocumentElement().SelectSingleNode(query).Xml());
            } catch (const XmlError&) {
                // A refusal is recorded as an answer, so a query that one document refuses and the
                // other answers shows up as a difference.
                seen.push_back("refused");
            }
            // Marks the end of each query, so that results cannot slip from one query to the next
            // unnoticed.
            seen.push_back("|");
        }
        return seen;
    };
    for (const auto& [name, step] : steps) {
        step(remembering);
        step(evaluating);
        // Asked twice: the second answer comes from what was remembered.
        EXPECT_EQ(answers(remembering), answers(evaluating)) << name;
        EXPECT_EQ(answers(remembering), answers(evaluating)) << name;
    }
}

// Guards against a remembered text outliving the change that made it wrong:
// every step changes both documents the same way, and a document that
// remembers its XML text must then write out what one that writes it anew
// does, for whichever node is asked.
TEST(XmlDom, RememberedXmlTextIsWhatIsWrittenAnewAfterEveryChange) {
    const char* text = "<s:R xmlns:s='urn:a'><V u='1'>one</V><W>two</W><X><Y>3</Y></X></s:R>";
    XmlDocument remembering = Parse(text);
    XmlDocument writing = Parse(text);
    // Like the query test, only one of the two documents remembers.
    remembering.RememberXml();
    using Step = std::function<void(XmlDocument&)>;
    // The first step changes nothing and so fills the memory before the first change. The others
    // reach the root's text by different ways: a text deep inside, an attribute, the namespace
    // declaration at the front of the root's attributes, moved and replaced children, and a fresh
    // load. Each works on the tree the earlier steps left.
    const std::pair<const char*, Step> steps[] = {
        {"nothing changed", [](XmlDocument&) {}},
        {"element text", [](XmlDocument& d) { d.SelectSingleNode("//V").SetText("uno"); }},
        {"same text again", [](XmlDocument& d) { d.SelectSingleNode("//V").SetText("uno"); }},
        {"text of a nested element",
         [](XmlDocument& d) { d.SelectSingleNode("//Y").FirstChild().SetText("4"); }},
        {"attribute text", [](XmlDocument& d) { d.SelectSingleNode("//V/@u").SetText("2"); }},
        {"attribute added",
         [](XmlDocument& d) { d.SelectSingleNode("//W").SetAttribute("k", "v"); }},
        {"namespace changed",
         [](XmlDocument& d) { d.DocumentElement().Attributes().front().SetText("urn:b"); }},
        {"child appended",
         [](XmlDocument& d) {
             XmlNode made = d.CreateElement("Z");
             // The text is set while the element is still outside the tree, so it is the append
             // that has to make the root's remembered text invalid.
             made.SetText("new");
             d.DocumentElement().AppendChild(made);
         }},
        {"child moved",
         [](XmlDocument& d) { d.DocumentElement().AppendChild(d.SelectSingleNode("//V")); }},
        {"child removed",
         [](XmlDocument& d) { d.DocumentElement().RemoveChild(d.SelectSingleNode("//W")); }},
        {"child replaced",
         [](XmlDocument& d) {
             XmlNode x = d.SelectSingleNode("//X");
             d.DocumentElement().ReplaceChild(x.Clone(true), x);
         }},
        {"copied from another document",
         [](XmlDocument& d) {
             // The other document is a temporary that ends with this statement, so what stays in
             // the tree has to be a copy that does not depend on it.
             d.DocumentElement().AppendChild(Parse("<Q>q</Q>").DocumentElement());
         }},
        {"text loaded", [&](XmlDocument& d) { d.LoadXml(text); }},
        {"element text after the load",
         [](XmlDocument& d) { d.SelectSingleNode("//W").SetText("deux"); }},
    };
    // Begins and ends with the root element, so that the first text asked
    // after a step is the one remembered before it.
    auto written = [](const XmlDocument& d) {
        // The items in the braces are evaluated from left to right, so this is the order of the
        // questions. The root is asked twice in a row, then the whole document and one child, and
        // then the root again, so that writing one of them may not spoil what is remembered for
        // another.
        return std::vector<std::string>{d.DocumentElement().Xml(), d.DocumentElement().Xml(),
                                        d.Xml(), d.DocumentElement().FirstChild().Xml(),
                                        d.DocumentElement().Xml()};
    };
    for (const auto& [name, step] : steps) {
        step(remembering);
        step(writing);
        EXPECT_EQ(written(remembering), written(writing)) << name;
    }
}

TEST(XmlDom, ParseErrorsAreResultsAndLeaveTheDocumentEmpty) {
    // Starts from a document with content, so the checks also prove that a failed load drops the
    // old tree.
    XmlDocument doc = Parse("<R/>");
    for (const char* bad : {"<R>", "", "not xml", "<R></S>"}) {
        EXPECT_FALSE(doc.LoadXml(bad)) << bad;
        EXPECT_FALSE(doc.ParseError().reason.empty()) << bad;
        EXPECT_FALSE(doc.DocumentElement()) << bad;
    }
    EXPECT_TRUE(doc.LoadXml("<R/>"));
    // A load that succeeds clears the reason left by the last failure.
    EXPECT_TRUE(doc.ParseError().reason.empty());
}

TEST(XmlDom, TextIgnoresItsEncodingDeclaration) {
    // Byte text read as UTF-8, whatever it declares.
    XmlDocument bytes = Parse("<?xml version='1.0' encoding='UTF-16'?><R>caf\xC3\xA9</R>");
    EXPECT_EQ(bytes.DocumentElement().Text(), "caf\xC3\xA9");

    XmlDocument wide = XmlDocument::Create();
    // One document loads all three in turn. The units are already UTF-16, so neither a declared
    // encoding nor a byte order mark at the front may change the result.
    for (std::u16string text :
         {std::u16string(u"<?xml version=\"1.0\" encoding=\"UTF-8\"?><R>café</R>"),
          std::u16string(u"\xFEFF<R>café</R>"),
          std::u16string(u"<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><R>café</R>")}) {
        ASSERT_TRUE(wide.LoadXml(std::u16string_view(text))) << wide.ParseError().reason;
        EXPECT_EQ(wide.DocumentElement().Xml(), "<R>caf\xC3\xA9</R>");
    }
}

// For files, unlike for texts in memory, the declaration decides: the single byte E9 is an é only
// in ISO-8859-1. The first file names no encoding and is read as UTF-8. All three give the same
// root, since the line breaks between the elements are dropped.
TEST_F(XmlDomTest, FilesLoadInTheEncodingTheyDeclare) {
    WriteFile(HomePath("utf8.xml"), "<?xml version='1.0'?>\n<R>\n\t<A>caf\xC3\xA9</A>\n</R>\n");
    WriteFile(
        HomePath("utf16.xml"),
        "\xFF\xFE" +
            Utf16Bytes(
                u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n<R>\r\n\t<A>café</A>\r\n</R>"));
    WriteFile(HomePath("latin1.xml"),
              "<?xml version='1.0' encoding='ISO-8859-1'?><R><A>caf\xE9</A></R>");
    for (const char* name : {"utf8.xml", "utf16.xml", "latin1.xml"}) {
        XmlDocument doc = XmlDocument::Create();
        ASSERT_TRUE(doc.Load(HomePath(name))) << name << ": " << doc.ParseError().reason;
        EXPECT_EQ(doc.DocumentElement().Xml(), "<R><A>caf\xC3\xA9</A></R>") << name;
    }
    XmlDocument missing = XmlDocument::Create();
    // A file that cannot be read is reported like a parse error, with false and a reason.
    EXPECT_FALSE(missing.Load(HomePath("missing.xml")));
    EXPECT_FALSE(missing.ParseError().reason.empty());
}

TEST_F(XmlDomTest, SaveReplacesTheFileWithTheDocument) {
    const std::string path = HomePath("saved.xml");
    WriteFile(path, "<?xml version='1.0' encoding='ISO-8859-1'?><R><A>caf\xE9</A><B/></R>");
    XmlDocument doc = XmlDocument::Create();
    ASSERT_TRUE(doc.Load(path));
    doc.DocumentElement().RemoveChild(doc.SelectSingleNode("/R/B"));
    ASSERT_TRUE(doc.Save(path));

    std::string bytes;
    ASSERT_TRUE(tolk::ReadWholeFile(path, bytes));
    // The file was read as ISO-8859-1 and is written as UTF-8 without naming an encoding, so the
    // byte E9 becomes C3 A9.
    EXPECT_EQ(bytes, "<?xml version=\"1.0\"?>\n<R><A>caf\xC3\xA9</A></R>\n");
    // No temporary file is left beside it; a folder that is not there takes
    // no file.
    for (const auto& entry : std::filesystem::directory_iterator(HomePath(""))) {
        // Searching backwards from position 0 can match only at the start, so this tests whether
        // the name begins with "saved.xml.".
        EXPECT_EQ(entry.path().filename().string().rfind("saved.xml.", 0), std::string::npos);
    }
    EXPECT_FALSE(doc.Save(HomePath("missing/saved.xml")));
}

// Documents carry no document type declaration: one that has it is refused
// before its subset is read, so no entity reaches a file or expands a small
// text into gigabytes, and no attribute default changes what is read.
TEST_F(XmlDomTest, DocumentsWithADoctypeAreRefused) {
    WriteFile(HomePath("secret.txt"), "SECRET");
    WriteFile(HomePath("defaults.dtd"), "<!ATTLIST R injected CDATA 'SECRET'>");
    std::string laughs = "<!DOCTYPE R [<!ENTITY a0 '" + std::string(13000, 'x') + "'>";
    // Each entity names the one before it ten times, so a4 would expand to 10 x 10 x 10 x 10
    // copies of a0.
    for (int i = 1; i <= 4; ++i) {
        std::string previous = "&a" + std::to_string(i - 1) + ";";
        std::string ten;
        for (int k = 0; k < 10; ++k) ten += previous;
        laughs += "<!ENTITY a" + std::to_string(i) + " '" + ten + "'>";
    }
    laughs += "]><R>&a4;</R>";  // about 130 KB of entity text, 10,000 copies of 13,000 bytes
    const std::string cases[] = {
        "<!DOCTYPE R [<!ENTITY x SYSTEM 'file://" + HomePath("secret.txt") + "'>]><R>&x;</R>",
        "<!DOCTYPE R SYSTEM 'file://" + HomePath("defaults.dtd") + "'><R/>",
        "<?xml version='1.0'?>\n<!DOCTYPE R [<!ENTITY x 'y'>]>\n<R>&x;</R>",
        "<!DOCTYPE R><R/>",
        laughs,
    };
    for (const std::string& text : cases) {
        // Keeps failure messages short, since the last case runs to thousands of characters.
        const std::string what = text.substr(0, 60);
        WriteFile(HomePath("doctype.xml"), text);
        // Three documents, because each way in, by bytes, by UTF-16 and by file, has to refuse the
        // declaration.
        XmlDocument utf8 = XmlDocument::Create();
        XmlDocument utf16 = XmlDocument::Create();
        XmlDocument file = XmlDocument::Create();
        EXPECT_FALSE(utf8.LoadXml(text)) << what;
        EXPECT_FALSE(utf16.LoadXml(Utf8ToUtf16(text))) << what;
        EXPECT_FALSE(file.Load(HomePath("doctype.xml"))) << what;
        for (const XmlDocument& doc : {utf8, utf16, file}) {
            // The reason has to name the DOCTYPE. Otherwise a load that failed for another cause,
            // such as a file that is not found, would pass as a refusal.
            EXPECT_NE(doc.ParseError().reason.find("DOCTYPE"), std::string::npos) << what;
            EXPECT_GE(doc.ParseError().line, 1) << what;
            EXPECT_FALSE(doc.DocumentElement()) << what;
        }
    }
    // Without a declaration an entity reference is simply not well-formed.
    XmlDocument undeclared = XmlDocument::Create();
    EXPECT_FALSE(undeclared.LoadXml("<R>&x;</R>"));
}

// Found by fuzzing: a namespace URI read from "&lt;" or "&amp;" was written
// back unescaped, as text that no longer loads. What Xml() writes must load
// again to the same document.
TEST(XmlDom, NamespaceUrisSurviveSaveAndReload) {
    const char* cases[] = {
        "<R xmlns:p='&lt;'/>",
        "<R xmlns='a&amp;b'><C/></R>",
        "<R><S xmlns:q='&lt;&quot;&apos;&gt;' q:a='1'/></R>",
        "<R xmlns:t='x&#13;y&gt;'/>",
        // A line feed or tab read from a character reference: written as
        // it is, the next load would make it a space.
        "<R xmlns:p='a&#10;b'/>",
        "<R xmlns='&#9;a&#10;&#13;b'><C/></R>",
    };
    for (const char* text : cases) {
        XmlDocument doc = Parse(text);
        // Saved, loaded and saved again, the text has to be the same. A URI escaped twice or not
        // at all would differ or fail to load.
        const std::string saved = doc.Xml();
        XmlDocument again = XmlDocument::Create();
        ASSERT_TRUE(again.LoadXml(saved))
            << text << " saved as " << saved << ": " << again.ParseError().reason;
        EXPECT_EQ(again.Xml(), saved) << text;
        // The tree itself keeps the URI as read.
        EXPECT_EQ(doc.Xml(), saved) << text;
    }
    XmlDocument doc = Parse("<R xmlns:p='&lt;'/>");
    // Through the tree a URI reads as its plain characters; the escapes exist only in the written
    // text.
    EXPECT_EQ(doc.DocumentElement().Attributes()[0].Text(), "<");
    XmlDocument lineFeed = Parse("<R xmlns:p='a&#10;b'/>");
    XmlDocument lineFeedAgain = XmlDocument::Create();
    ASSERT_TRUE(lineFeedAgain.LoadXml(lineFeed.Xml()));
    EXPECT_EQ(lineFeedAgain.DocumentElement().Attributes()[0].Text(), "a\nb");
    // A URI set through the tree is escaped as it is written.
    XmlDocument built = Parse("<R/>");
    // Nothing parsed this URI, so its escaping rests on the writer alone. It holds an ampersand,
    // both angle brackets and double quotes.
    built.DocumentElement().AppendChild(built.CreateElementNS("p:E", "a&b<c>\"d\""));
    XmlDocument reloaded = XmlDocument::Create();
    EXPECT_TRUE(reloaded.LoadXml(built.Xml())) << built.Xml();
}

TEST(XmlDom, NodesOutliveTheirDocumentAndItsReloads) {
    // Declared outside the block, so that the handle lives longer than the document it comes from.
    XmlNode kept;
    {
        XmlDocument doc = Parse("<R><A>a</A></R>");
        kept = doc.SelectSingleNode("//A");
        // Replaces the tree while kept still points into the old one.
        EXPECT_TRUE(doc.LoadXml("<S/>"));
        EXPECT_EQ(doc.DocumentElement().Name(), "S");
        // Never appended, so it goes away without ever having been part of the tree.
        XmlNode loose = doc.CreateElement("Loose");
        EXPECT_THROW(doc.CreateElement("not a name"), XmlError);
    }
    EXPECT_EQ(kept.Xml(), "<A>a</A>");
    // An empty handle can be held and tested, but asking it for a name throws.
    EXPECT_THROW(XmlNode().Name(), XmlError);
}

}  // namespace
}  // namespace tolk
