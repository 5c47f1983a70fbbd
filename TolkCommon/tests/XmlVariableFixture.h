// A document and schema for the document-variable tests. The schema holds
// every construct the variables query: a module of a named complex type,
// simple types with limits, fractionDigits or scale, patterns, maxLength,
// enumerations with ids and a union of an enumeration and a number type,
// Prompt, ToolTip and DefaultValue properties, a table of a named type
// (maxOccurs 20), a table whose row type is inline (maxOccurs unbounded) and
// a string list.
#pragma once

#include <string>

#include "Platform/com/CComBSTR.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/xml/HalvorXmlDocument.h"
#include "TolkCommon/xml/HalvorXmlResources.h"

// The text starts with its XML declaration directly after the opening parenthesis, because XML
// allows nothing, not even a line break, ahead of it. In a raw string the backslash of the
// OffsetType pattern stands as written, and the literal ends at the first closing parenthesis
// directly followed by a double quote; that pattern has a question mark between the two, so it
// doesn't end there. Element names repeat at different depths: Curve is a child of Pump and also
// of StepRow, and Flow, Time, Count and Note occur twice as well, so an XPath or variable path has
// to name the parent.
inline const char* const kFixtureSchema = R"(<?xml version="1.0"?>
<xsd:schema xmlns:xsd="http://www.w3.org/2001/XMLSchema">
  <xsd:simpleType name="FlowType">
    <xsd:restriction base="xsd:float">
      <xsd:minInclusive value="0.1"/><xsd:maxInclusive value="10"/>
      <xsd:fractionDigits value="2"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="OffsetType">
    <xsd:restriction base="xsd:float">
      <xsd:pattern value="[+-]?[0-9]+(\.[0-9]*)?"/>
      <xsd:minInclusive value="-5"/><xsd:maxInclusive value="5"/>
      <xsd:scale value="1"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="PlainFloat">
    <xsd:restriction base="xsd:float"><xsd:pattern value="[0-9]+"/></xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="OffWord">
    <xsd:restriction base="xsd:string">
      <xsd:enumeration value="Off" id="Heater_0"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="IdlessWord">
    <xsd:restriction base="xsd:string"><xsd:enumeration value="None"/></xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="TemperatureRange">
    <xsd:restriction base="xsd:float">
      <xsd:minInclusive value="20"/><xsd:maxInclusive value="80"/>
      <xsd:fractionDigits value="1"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="TemperatureType">
    <xsd:union memberTypes="OffWord TemperatureRange"/>
  </xsd:simpleType>
  <xsd:simpleType name="IdlessTemperature">
    <xsd:union memberTypes="IdlessWord TemperatureRange"/>
  </xsd:simpleType>
  <xsd:simpleType name="CountType">
    <xsd:restriction base="xsd:int">
      <xsd:minInclusive value="1"/><xsd:maxInclusive value="10"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="WideCountType">
    <xsd:restriction base="xsd:int">
      <xsd:pattern value="[-+]?[0-9]+"/>
      <xsd:minInclusive value="2"/><xsd:maxInclusive value="50"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="DelayRange">
    <xsd:restriction base="xsd:int"><xsd:maxInclusive value="600"/></xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="DelayType">
    <xsd:union memberTypes="OffWord DelayRange"/>
  </xsd:simpleType>
  <xsd:simpleType name="ModeType">
    <xsd:restriction base="xsd:string">
      <xsd:enumeration value="Low" id="Level_0"/>
      <xsd:enumeration value="High" id="Level_1"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="CurveType">
    <xsd:restriction base="xsd:string">
      <xsd:enumeration value="Lin" id="Curve[Linear]_6"/>
      <xsd:enumeration value="Hold"/>
      <xsd:enumeration value="Convex" id="Curve_2B"/>
      <xsd:enumeration value="Far" id="Curve_9Z"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="ValveType">
    <xsd:restriction base="xsd:string">
      <xsd:enumeration value="First" id="Valve[Manual]_0"/>
      <xsd:enumeration value="Auto" id="Valve_1"/>
      <xsd:enumeration value="Open"/>
      <xsd:enumeration value="Shut" id="Shut"/>
    </xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="NameType">
    <xsd:restriction base="xsd:string"><xsd:maxLength value="5"/></xsd:restriction>
  </xsd:simpleType>
  <xsd:simpleType name="TimeType">
    <xsd:restriction base="xsd:float"><xsd:minInclusive value="0"/></xsd:restriction>
  </xsd:simpleType>
  <xsd:complexType name="GradientTableType">
    <xsd:sequence>
      <xsd:element name="GradientRow" minOccurs="1" maxOccurs="20">
        <xsd:complexType>
          <xsd:sequence>
            <xsd:element name="Time" type="TimeType"/>
            <xsd:element name="Flow" type="FlowType"/>
            <xsd:element name="Steps" type="CountType"/>
          </xsd:sequence>
        </xsd:complexType>
      </xsd:element>
    </xsd:sequence>
  </xsd:complexType>
  <xsd:simpleType name="PlateType">
    <xsd:restriction base="xsd:string"><xsd:pattern value="[A-H][0-9]+"/></xsd:restriction>
  </xsd:simpleType>
  <xsd:complexType name="StepTableType">
    <xsd:sequence>
      <xsd:element name="StepRow" maxOccurs="10">
        <xsd:complexType>
          <xsd:sequence>
            <xsd:element name="Curve" type="CurveType"/>
            <xsd:element name="Hold" type="xsd:boolean"/>
            <xsd:element name="Note" type="NameType"/>
          </xsd:sequence>
        </xsd:complexType>
      </xsd:element>
    </xsd:sequence>
  </xsd:complexType>
  <xsd:complexType name="NoteListType">
    <xsd:sequence>
      <xsd:element name="Note" type="xsd:string" maxOccurs="12"/>
    </xsd:sequence>
  </xsd:complexType>
  <xsd:complexType name="PumpType">
    <xsd:sequence>
      <xsd:element name="Flow" type="FlowType">
        <xsd:annotation><xsd:appinfo>
          <xsd:has-property name="Prompt" value="Flow Rate"/>
          <xsd:has-property name="ToolTip" value="Flow of the pump"/>
        </xsd:appinfo></xsd:annotation>
      </xsd:element>
      <xsd:element name="Offset" type="OffsetType"/>
      <xsd:element name="Plain" type="PlainFloat"/>
      <xsd:element name="Temperature" type="TemperatureType">
        <xsd:annotation><xsd:appinfo>
          <xsd:has-property name="Prompt" value="Heater"/>
        </xsd:appinfo></xsd:annotation>
      </xsd:element>
      <xsd:element name="Warmup" type="IdlessTemperature"/>
      <xsd:element name="Count" type="CountType">
        <xsd:annotation><xsd:appinfo>
          <xsd:has-property name="Prompt" value="Count"/>
          <xsd:has-property name="DefaultValue" value="Maximum"/>
        </xsd:appinfo></xsd:annotation>
      </xsd:element>
      <xsd:element name="Delay" type="DelayType"/>
      <xsd:element name="Mode" type="ModeType"/>
      <xsd:element name="Name" type="NameType"/>
      <xsd:element name="GradientTable" type="GradientTableType"/>
      <xsd:element name="EventTable">
        <xsd:complexType>
          <xsd:sequence>
            <xsd:element name="EventRow" maxOccurs="unbounded">
              <xsd:complexType>
                <xsd:sequence>
                  <xsd:element name="Time" type="TimeType"/>
                  <xsd:element name="Count" type="CountType"/>
                </xsd:sequence>
              </xsd:complexType>
            </xsd:element>
          </xsd:sequence>
        </xsd:complexType>
      </xsd:element>
      <xsd:element name="Notes" type="NoteListType"/>
      <xsd:element name="Curve" type="CurveType"/>
      <xsd:element name="Valve" type="ValveType"/>
      <xsd:element name="Enabled" type="xsd:boolean"/>
      <xsd:element name="Comment" type="xsd:string"/>
      <xsd:element name="Plate" type="PlateType"/>
      <xsd:element name="StepTable" type="StepTableType"/>
    </xsd:sequence>
  </xsd:complexType>
  <xsd:element name="Method">
    <xsd:complexType>
      <xsd:sequence>
        <xsd:element name="Pump" type="PumpType"/>
        <xsd:element name="Version" type="CountType"/>
      </xsd:sequence>
    </xsd:complexType>
  </xsd:element>
</xsd:schema>
)";

// Elements follow the xsd:sequence order of PumpType, so a new one goes at the same place in both
// texts. The values take different branches of the schema: Temperature holds the word of its
// union, while Warmup holds a number, 30.0, within 20 to 80. Curve holds Linear, the bracketed
// part of the id Curve[Linear]_6, where the enumeration value is Lin. Name is at its limit, as
// Pump1 has five characters and maxLength is 5. The third StepRow has a Curve of 12.5, which
// matches no enumeration value, and an empty Hold; Enabled is yes, which is not an xsd:boolean
// literal.
inline const char* const kFixtureDocument = R"(<Method>
  <Pump>
    <Flow>1.50</Flow>
    <Offset>0.0</Offset>
    <Plain>7</Plain>
    <Temperature>Off</Temperature>
    <Warmup>30.0</Warmup>
    <Count>3</Count>
    <Delay>120</Delay>
    <Mode>High</Mode>
    <Name>Pump1</Name>
    <GradientTable>
      <GradientRow><Time>0.00</Time><Flow>1.00</Flow><Steps>1</Steps></GradientRow>
      <GradientRow><Time>5.00</Time><Flow>2.00</Flow><Steps>2</Steps></GradientRow>
    </GradientTable>
    <EventTable>
      <EventRow><Time>1.00</Time><Count>4</Count></EventRow>
    </EventTable>
    <Notes><Note>first</Note><Note>second</Note></Notes>
    <Curve>Linear</Curve>
    <Valve>Auto</Valve>
    <Enabled>yes</Enabled>
    <Comment>hello</Comment>
    <Plate>A1</Plate>
    <StepTable>
      <StepRow><Curve>Linear</Curve><Hold>no</Hold><Note>a</Note></StepRow>
      <StepRow><Curve>Convex</Curve><Hold>false</Hold><Note>b</Note></StepRow>
      <StepRow><Curve>12.5</Curve><Hold></Hold><Note>c</Note></StepRow>
    </StepTable>
  </Pump>
  <Version>2</Version>
</Method>
)";

// A document of the variable tests, its members open to them. Its type
// names no default file; it stores display texts unless told otherwise.
class VariableDocument : public HalvorXmlDocument {
public:
    // The using declarations below only change access: they name the base class's own members, so
    // setting m_bLoadSchema here sets the very flag the base code reads. They compile only as long
    // as the base keeps these members at least protected; making one private there breaks this
    // class.
    VariableDocument() : HalvorXmlDocument("Variables") {}
    using HalvorXmlDocument::InitializeFromSchema;
    using HalvorXmlDocument::m_bInitializedFromDefaults;
    using HalvorXmlDocument::m_bLoadSchema;
    using HalvorXmlDocument::m_VariableList;
    using HalvorXmlDocument::SetLanguageIndependent;
};

// A schema-bound document for one test, with helpers to look at its DOM.
class XmlVariableTest : public tolk::testing::TolkTest {
protected:
    // The test framework constructs the fixture, and with it m_document, before it calls SetUp, so
    // the document's constructor runs before the model is chosen here.
    void SetUp() override {
        TolkTest::SetUp();
        // A test that needs another model has to set it after this call, in its own body or after
        // calling this SetUp from an override.
        SetInstrumentModelID("Zolan");
    }

    // Binds the document's variables to the fixture schema (or another one;
    // none for null), then loads the fixture document (or another text),
    // which resets the variables. The result is that of the binding.
    bool Load(const char* document = kFixtureDocument, const char* schema = kFixtureSchema) {
        // With a null schema nothing is bound and this value is returned unchanged, so Load(text,
        // nullptr) returns true.
        bool bound = true;
        if (schema) {
            // Every load in a test uses this one file name, so a second schema takes the place of
            // the first under the same path.
            WriteFile(HomePath("Variables.xsd"), schema);
            // Binding comes before Initialize so that the reset done by loading meets variables
            // that already know their schema. A failed binding does not end the method: the
            // document is still loaded, and a test can check how unbound variables behave with it.
            bound = m_document.SetSchema(HomePath("Variables.xsd").c_str());
        }
        // This has to be cleared before Initialize, which would otherwise run with schema loading
        // switched on for a document that names none. It is set at each load, so a test that wants
        // the flag on must call Initialize itself.
        m_document.m_bLoadSchema = false;  // the fixture names no schema of its own
        // The cast on the next line hands over the string without giving up ownership: text keeps
        // it and frees it when Load returns.
        CComBSTR text(document);
        // EXPECT_TRUE records a failure and goes on, whereas ASSERT_TRUE returns without a value
        // and would not compile in a bool function. A document that fails to load therefore fails
        // the test but does not show in the result, which can still be true.
        EXPECT_TRUE(m_document.Initialize(static_cast<BSTR>(text)));
        return bound;
    }
    // Binds the document's registered variables to the schema again.
    bool Bind() { return m_document.InitializeFromSchema(); }
    // Opens a language resource file holding `text`.
    void OpenResources(HalvorXmlResources& resources, const std::string& name,
                       const std::string& text) {
        // The file has to be in place before Open is given its path. Tests that open several
        // languages at once need a different name for each, since the name alone decides the path.
        WriteFile(HomePath(name), text);
        // A fatal assertion leaves only the function it stands in, here this helper. The calling
        // test runs on with resources that were not opened, unless it checks HasFatalFailure.
        ASSERT_TRUE(resources.Open(HomePath(name).c_str()));
    }

    // The text of the node the XPath selects; "(none)" when it selects none.
    std::string Text(const std::string& xpath) {
        tolk::XmlNode node = m_document.DomPtr().SelectSingleNode(xpath);
        // The marker keeps a missing node apart from an empty one: the Hold of the third StepRow
        // exists and has no text, so it gives an empty string, not the marker.
        return node ? node.Text() : "(none)";
    }
    // Writes straight to the DOM without going through a variable, which lets a test change the
    // document behind the variables' backs and then look at what they report.
    void SetText(const std::string& xpath, const std::string& text) {
        tolk::XmlNode node = m_document.DomPtr().SelectSingleNode(xpath);
        // Stops before SetText is called on an empty node, and prints the XPath because the line
        // number alone would not tell which call failed.
        ASSERT_TRUE(node) << xpath;
        node.SetText(text);
    }
    // Gives the node's markup, tags included, where Text gives only its content; a test uses it to
    // see the structure below a node, such as the rows of a table.
    std::string Xml(const std::string& xpath) {
        tolk::XmlNode node = m_document.DomPtr().SelectSingleNode(xpath);
        return node ? node.Xml() : "(none)";
    }

    // Load, Bind and the DOM helpers all work on this one document. Variables registered before
    // Load are bound by it; one registered afterwards needs Bind. Each test gets a new fixture
    // object, so nothing carries over from one test to the next.
    VariableDocument m_document;
};
