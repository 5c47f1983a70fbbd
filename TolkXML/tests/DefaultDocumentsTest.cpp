// The data files load, the default documents are valid documents of their
// schemas, the default method holds what the schema makes of the default
// configuration's one pump, and the default configuration is the system
// without any registry configuration.
#include "Platform/testsupport/TolkTest.h"
#include "TolkXML/tests/ZolanData.h"

namespace tolk::testing {
namespace {

constexpr const char* kXsiNamespace = "http://www.w3.org/2000/10/XMLSchema-instance";

class DefaultDocumentsTest : public TolkTest {
protected:
    // Expects the module element to hold what the schema adds for a new
    // module of its type: every declared child in order, each with its
    // default text, a table with one default row when its rows have a
    // minimum, otherwise an empty table.
    static void ExpectBuiltFromSchema(const SchemaFile& schema, const XmlNode& module,
                                      const std::string& type) {
        XmlNodeList declarations = schema.ChildDeclarations(type);
        XmlNodeList children = module.Children();
        ASSERT_EQ(children.size(), declarations.size()) << module.Name();
        for (size_t i = 0; i < children.size(); ++i) {
            const XmlNode& child = children[i];
            std::string name = AttributeOf(declarations[i], "name");
            ASSERT_EQ(child.Name(), name) << module.Name();
            XmlNode row = schema.RowDeclaration(AttributeOf(declarations[i], "type"));
            if (!row) {
                EXPECT_EQ(child.Text(), AttributeOf(declarations[i], "default")) << name;
                continue;
            }
            XmlNodeList rows = child.Children();
            if (AttributeOf(row, "minOccurs") == "0") {
                EXPECT_TRUE(rows.empty()) << name;
                continue;
            }
            ASSERT_EQ(rows.size(), 1u) << name;
            EXPECT_EQ(rows[0].Name(), AttributeOf(row, "name"));
            XmlNodeList columns = schema.ColumnDeclarations(AttributeOf(declarations[i], "type"));
            XmlNodeList cells = rows[0].Children();
            ASSERT_EQ(cells.size(), columns.size()) << name;
            for (size_t c = 0; c < cells.size(); ++c) {
                EXPECT_EQ(cells[c].Name(), AttributeOf(columns[c], "name")) << name;
                EXPECT_EQ(cells[c].Text(), AttributeOf(columns[c], "default")) << name;
            }
        }
    }

    // The check the framework makes before it takes a document: the root is
    // "Zolan" and the type, and the schema it names is one of that type.
    static void ExpectSuiteDocument(const XmlDocument& doc, const std::string& type,
                                    const std::string& schemaName) {
        ASSERT_TRUE(doc);
        XmlNode root = doc.DocumentElement();
        EXPECT_EQ(root.Name(), "Zolan" + type);
        EXPECT_EQ(AttributeOf(root, "xsi:noNamespaceSchemaLocation"), schemaName);
        EXPECT_EQ(schemaName.rfind("Zolan-" + type, 0), 0u);
        EXPECT_EQ(AttributeOf(root, "xmlns:xsi"), kXsiNamespace);
    }
};

TEST_F(DefaultDocumentsTest, EveryDataFileLoads) {
    struct Case {
        const char* file;
        const char* root;
    } cases[] = {
        {"Zolan-Config-r100.xsd", "xsd:schema"},
        {"Zolan-Method-r102.xsd", "xsd:schema"},
        {"Zolan-StatusDetail-r101.xsd", "xsd:schema"},
        {"Zolan-Config-~Current.xml", "ZolanConfig"},
        {"Zolan-Method-Default.xml", "ZolanMethod"},
        {"Zolan-PrintMethod-r100.xsl", "xsl:stylesheet"},
        {"FieldDefToTextNoTabs.xsl", "xsl:stylesheet"},
    };
    for (const Case& c : cases) {
        XmlDocument doc = LoadXmlFile(ZolanDataPath(c.file));
        ASSERT_TRUE(doc) << c.file;
        EXPECT_EQ(doc.DocumentElement().Name(), c.root) << c.file;
    }
}

TEST_F(DefaultDocumentsTest, DocumentsAreValidForTheirSchemas) {
    struct Case {
        std::string schema;
        std::string document;
    } cases[] = {
        {"Zolan-Method-r102.xsd", ZolanDataPath("Zolan-Method-Default.xml")},
        {"Zolan-Config-r100.xsd", ZolanDataPath("Zolan-Config-~Current.xml")},
        // Every module kind with rows, events, generic-pump parts and the
        // choices that only the code adds ("Set Flow B").
        {"Zolan-Method-r102.xsd", FixturePath("AllModulesMethod.xml")},
        {"Zolan-StatusDetail-r101.xsd", FixturePath("AllModulesStatusDetail.xml")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SchemaViolations(ZolanDataPath(c.schema), c.document), "") << c.document;
    }
}

TEST_F(DefaultDocumentsTest, DefaultMethodIsTheSchemasMethodForTheDefaultPump) {
    SchemaFile schema("Zolan-Method-r102.xsd");
    XmlDocument doc = LoadXmlFile(ZolanDataPath("Zolan-Method-Default.xml"));
    ExpectSuiteDocument(doc, "Method", "Zolan-Method-r102.xsd");
    XmlNode root = doc.DocumentElement();
    // Version 3: the editor upgrades methods of lower versions.
    EXPECT_EQ(AttributeOf(root, "version"), "3");

    XmlNodeList children = root.Children();
    ASSERT_EQ(children.size(), 3u);
    EXPECT_EQ(children[0].Name(), "RunTime");
    EXPECT_EQ(children[0].Text(), "10.00");
    EXPECT_EQ(children[1].Name(), "Comment");
    EXPECT_EQ(children[1].Text(), "");
    EXPECT_EQ(children[2].Name(), "Vordel1");
    ExpectBuiltFromSchema(schema, children[2], schema.ModuleType("Vordel1"));
}

TEST_F(DefaultDocumentsTest, DefaultConfigurationIsTheUnconfiguredSystem) {
    XmlDocument doc = LoadXmlFile(ZolanDataPath("Zolan-Config-~Current.xml"));
    ExpectSuiteDocument(doc, "Config", "Zolan-Config-r100.xsd");
    EXPECT_EQ(AttributeOf(doc.DocumentElement(), "version"), "1");

    struct Row {
        const char* module;
        const char* enable;
        const char* name;
        const char* type;  // null for modules without a type
    } rows[] = {
        {"Vordel1", "true", "Chromatographic Pump", "Drevin"},
        {"Vordel2", "false", "Not Installed", "None"},
        {"Vordel3", "false", "Not Installed", "None"},
        {"Vordel4", "false", "Not Installed", "None"},
        {"Rivok", "false", "Not Installed", nullptr},
        {"PexinA", "false", "Not Installed", nullptr},
        {"PexinB", "false", "Not Installed", nullptr},
        {"PexinC", "false", "Not Installed", nullptr},
        {"Brannock", "false", "", nullptr},
        {"Corrin", "false", "Not Installed", nullptr},
    };
    XmlNodeList modules = doc.DocumentElement().Children();
    ASSERT_EQ(modules.size(), std::size(rows));
    for (size_t i = 0; i < modules.size(); ++i) {
        const Row& row = rows[i];
        const XmlNode& module = modules[i];
        ASSERT_EQ(module.Name(), row.module);
        EXPECT_EQ(module.SelectSingleNode("Enable").Text(), row.enable) << row.module;
        EXPECT_EQ(module.SelectSingleNode("Name").Text(), row.name) << row.module;
        XmlNode type = module.SelectSingleNode("Type");
        ASSERT_EQ(bool(type), row.type != nullptr) << row.module;
        if (type) {
            EXPECT_EQ(type.Text(), row.type) << row.module;
        }
    }
}

}  // namespace
}  // namespace tolk::testing
