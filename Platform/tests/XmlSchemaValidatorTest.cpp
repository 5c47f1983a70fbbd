/*
 * Runs the schema validator against a schema that the fixture writes to disk and loads before each
 * test. Document text is given as UTF-8, converted to UTF-16 and validated, and the returned
 * problem list is compared by order, kind, line and message start. A further test covers schemas
 * that fail to load and an empty document, where a problem must still be reported.
 */
#include "Platform/xml/XmlSchemaValidator.h"

#include "Platform/testsupport/TolkTest.h"
#include "Platform/text/Utf.h"

namespace tolk {
namespace {

// Flow takes decimals from 0 to 100 inclusive. Time takes the word Initial or digits with exactly
// two decimals, so 1.00 passes and 1.5 does not.
constexpr const char* kSchema = R"(<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <xsd:element name="Method">
    <xsd:complexType>
      <xsd:sequence>
        <xsd:element name="Flow" type="tFlow"/>
        <xsd:element name="Time" type="tTime"/>
      </xsd:sequence>
    </xsd:complexType>
  </xsd:element>
  <xsd:simpleType name="tFlow">
    <xsd:restriction base="xsd:decimal">
      <xsd:minInclusive value="0"/>
      <xsd:maxInclusive value="100"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="tTime">
    <xsd:restriction base="xsd:string">
      <xsd:pattern value="Initial|[0-9]+\.[0-9]{2}"/>
    </xsd:restriction>
  </xsd:simpleType>
</xsd:schema>)";

class XmlSchemaValidatorTest : public testing::TolkTest {
protected:
    void SetUp() override {
        TolkTest::SetUp();
        WriteFile(HomePath("method.xsd"), kSchema);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // schema that did not load.
        ASSERT_TRUE(m_validator.Load(HomePath("method.xsd"))) << m_validator.Error();
    }
    std::vector<XmlSchemaProblem> Validate(const std::string& text) const {
        return m_validator.Validate(Utf8ToUtf16(text));
    }

    XmlSchemaValidator m_validator;
};

TEST_F(XmlSchemaValidatorTest, ProblemsComeInDocumentOrderWithTheirKindAndLine) {
    using Kind = XmlSchemaProblem::Kind;
    struct Case {
        const char* text;
        Kind kind;
        int line;
        const char* part;
    };
    // Lines count from 1, so each \n moves the expected line up by one. 100.5 is a valid decimal
    // and fails on the facet, while ten already fails on the type.
    const Case cases[] = {
        {"<Method>\n<Flow>ten</Flow>\n<Time>1.00</Time></Method>", Kind::Value, 2,
         "Element 'Flow': 'ten' is not a valid value"},
        {"<Method>\n<Flow>100.5</Flow>\n<Time>1.00</Time></Method>", Kind::Value, 2,
         "Element 'Flow': [facet 'maxInclusive']"},
        {"<Method>\n<Flow>1</Flow>\n<Time>1.5</Time></Method>", Kind::Value, 3,
         "Element 'Time': [facet 'pattern']"},
        {"<Method>\n<Flow>1</Flow>\n<Extra/></Method>", Kind::Structure, 3, "Element 'Extra'"},
        {"<Method>\n<Flow>1</Flow>\n<Time>", Kind::Parse, 3, ""},
        {"<!DOCTYPE Method><Method/>", Kind::Parse, 1, "a document type declaration"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto problems = Validate(c.text);
        ASSERT_FALSE(problems.empty());
        EXPECT_EQ(problems[0].kind, c.kind);
        EXPECT_EQ(problems[0].line, c.line);
        // rfind from position 0 is a starts-with test. The empty part of the unfinished document
        // matches whatever the parser says, which leaves only kind and line pinned there.
        EXPECT_EQ(problems[0].message.rfind(c.part, 0), 0u) << problems[0].message;
        EXPECT_EQ(problems[0].message.find('\n'), std::string::npos);
    }
    // XML Schema collapses white space around a decimal, so the padded 12.5 is valid.
    EXPECT_TRUE(Validate("<Method><Flow> 12.5 </Flow><Time>Initial</Time></Method>").empty());
    // One bad value must not end the validation: -1 is below the minimum and x misses the pattern,
    // which gives two problems.
    EXPECT_EQ(Validate("<Method><Flow>-1</Flow><Time>x</Time></Method>").size(), 2u);
}

TEST_F(XmlSchemaValidatorTest, NothingToValidateAgainstIsAProblem) {
    XmlSchemaValidator missing;
    EXPECT_FALSE(missing.Load(HomePath("missing.xsd")));
    EXPECT_FALSE(missing.Error().empty());
    // An empty list means a valid document, so a validator without a schema has to return a
    // problem instead.
    ASSERT_EQ(missing.Validate(u"<Method/>").size(), 1u);

    // Well-formed XML that refers to an undefined type: the load must fail and name that type.
    WriteFile(HomePath("broken.xsd"),
              "<xsd:schema xmlns:xsd='http://www.w3.org/2001/XMLSchema'>"
              "<xsd:element name='A' type='tMissing'/></xsd:schema>");
    XmlSchemaValidator broken;
    EXPECT_FALSE(broken.Load(HomePath("broken.xsd")));
    EXPECT_NE(broken.Error().find("tMissing"), std::string::npos) << broken.Error();

    const auto empty = m_validator.Validate(u"");
    ASSERT_EQ(empty.size(), 1u);
    EXPECT_EQ(empty[0].kind, XmlSchemaProblem::Kind::Parse);
}

}  // namespace
}  // namespace tolk
