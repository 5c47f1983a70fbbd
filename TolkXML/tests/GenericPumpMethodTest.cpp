// The method element that an outside pump editor's ProgID names, shared by
// the editor page and the generic-pump adapter, the pump elements, and an
// editor's method stored into the method and handed back.
#include <gtest/gtest.h>

#include <optional>

#include "Platform/com/ClassRegistration.h"
#include "Platform/testsupport/TolkTest.h"
#include "TolkXML/GenericPumpMethod.h"

namespace tolk::testing {
namespace {

// The element name is the text between the first dot and "EditMgrCtrl", followed by "Method".
// "Maker.Pump.EditMgrCtrl.1" leaves "Pump." and so gives "Pump.Method", while nothing in between
// gives plain "Method". Without a dot, or with the marker only before the first dot, there is no
// element.
TEST(GenericPumpMethod, AProgIdNamesItsElementUpToEditMgrCtrlAfterTheFirstDot) {
    struct Case {
        const char* progId;
        std::optional<std::string> element;
    } cases[] = {
        {"Maker.PumpEditMgrCtrl.1", "PumpMethod"},
        {"Maker.Pump.EditMgrCtrl.1", "Pump.Method"},
        {"Maker.EditMgrCtrl.1", "Method"},
        {"Maker.Pump.1", std::nullopt},
        {"PumpEditMgrCtrl", std::nullopt},
        {"EditMgrCtrl.Pump.1", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(EditorMethodElement(c.progId), c.element) << c.progId;
    // Slots count from 0 in the calls and from 1 in the element names.
    EXPECT_EQ(GenericPumpElementName(0), "GenericPump-1");
    EXPECT_EQ(GenericPumpElementName(3), "GenericPump-4");
}

class GenericPumpClassTest : public TolkTest {};

// The class may be given as a CLSID in braces, which is resolved through its registration, or
// directly as a ProgID. Both forms lead to the same element name.
TEST_F(GenericPumpClassTest, AClassNamesTheElementOfItsRegisteredProgId) {
    const CLSID clsid = {0x11111111, 0x2222, 0x3333, {4, 5, 6, 7, 8, 9, 10, 11}};
    ASSERT_EQ(RegisterInprocServer(clsid, "Maker.PumpEditMgrCtrl.1", "/nowhere/pump.so"), S_OK);
    // In the text form the first two of the last eight bytes make up the fourth group, so 4 and 5
    // appear as 0405 and the other six follow as 060708090A0B.
    EXPECT_EQ(EditorMethodElementOfClass("{11111111-2222-3333-0405-060708090A0B}"), "PumpMethod");
    EXPECT_EQ(EditorMethodElementOfClass("Maker.PumpEditMgrCtrl.1"), "PumpMethod");
    EXPECT_EQ(EditorMethodElementOfClass("Maker.Unknown.1"), std::nullopt);
    EXPECT_EQ(EditorMethodElementOfClass(""), std::nullopt);
}

// Works on a small method held in memory, whose root has only a RunTime. Tests add slot elements
// with Append and check the result as XML text.
class GenericPumpStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(method.LoadXml("<ZolanMethod><RunTime>1</RunTime></ZolanMethod>"));
    }
    XmlNode Root() { return method.DocumentElement(); }
    // Parses the text in a document of its own and hangs that document's root below the method's
    // root. A failed ASSERT here leaves only this helper, not the calling test.
    void Append(const std::string& xml) {
        XmlDocument part = XmlDocument::Create();
        ASSERT_TRUE(part.LoadXml(xml));
        Root().AppendChild(part.DocumentElement());
    }
    int Count(const std::string& name) {
        return static_cast<int>(method.SelectNodes("/*/" + name).size());
    }
    // Takes the number as it stands in the element name, one more than the slot index that
    // StoreEditorXml and StoredEditorXml take.
    std::string Stored(int slot) {
        const auto nodes = method.SelectNodes("/*/GenericPump-" + std::to_string(slot));
        return nodes.empty() ? "(none)" : nodes[0].Xml();
    }

    XmlDocument method = XmlDocument::Create();
};

// Index 1 reads GenericPump-2 and gets Role "2", the number from the element name. Index 2 holds
// another editor's element and index 0 has none, so both yield nothing.
TEST_F(GenericPumpStoreTest, AStoredMethodOfTheEditorsElementIsHandedOverWithItsRole) {
    Append("<GenericPump-2><PumpMethod><RunTime>3.00</RunTime></PumpMethod></GenericPump-2>");
    Append("<GenericPump-3><OtherMethod><RunTime>3.00</RunTime></OtherMethod></GenericPump-3>");
    EXPECT_EQ(StoredEditorXml(method, 1, "PumpMethod"),
              "<PumpMethod Role=\"2\"><RunTime>3.00</RunTime></PumpMethod>");
    EXPECT_FALSE(StoredEditorXml(method, 2, "PumpMethod"));
    EXPECT_FALSE(StoredEditorXml(method, 0, "PumpMethod"));
    // The method itself keeps no role.
    EXPECT_EQ(Stored(2),
              "<GenericPump-2><PumpMethod><RunTime>3.00</RunTime></PumpMethod></GenericPump-2>");
}

// Two GenericPump-1 elements are present beforehand, and one must remain.
TEST_F(GenericPumpStoreTest, StoringReplacesTheSlotsElementWithTheRunTimeAndNonEmptyValues) {
    Append("<GenericPump-1><OtherMethod/></GenericPump-1>");
    Append("<GenericPump-1/>");
    const std::string xml = "<PumpMethod><RunTime>1</RunTime><Mode>B</Mode></PumpMethod>";
    ASSERT_TRUE(StoreEditorXml(method, 0, xml, 2.345f, {{"Volume", ""}, {"Mode", "A"}}));
    // The result has Mode B again although the first store set A, so each store starts from the
    // XML passed in, not from what the slot holds. The float nearest 2.345 lies slightly above it,
    // hence 2.35.
    ASSERT_TRUE(StoreEditorXml(method, 0, xml, 2.345f, {{"Volume", "7"}}));
    EXPECT_EQ(Count("GenericPump-1"), 1);
    EXPECT_EQ(Stored(1),
              "<GenericPump-1><PumpMethod modified=\"true\"><RunTime>2.35</RunTime><Mode>B</Mode>"
              "<Volume>7</Volume></PumpMethod></GenericPump-1>");

    // The only value is empty, so no Volume element is added and the stored method has no
    // "modified" attribute.
    ASSERT_TRUE(StoreEditorXml(method, 3, xml, 0.1f, {{"Volume", ""}}));
    EXPECT_EQ(Stored(4),
              "<GenericPump-4><PumpMethod><RunTime>0.10</RunTime><Mode>B</Mode></PumpMethod>"
              "</GenericPump-4>");
}

// The three texts lack a RunTime, lack the end tag, and are empty. Comparing the whole document
// also shows that no empty slot element is left behind.
TEST_F(GenericPumpStoreTest, AnEditorMethodWithoutRunTimeOrThatDoesNotParseChangesNothing) {
    const std::string before = method.Xml();
    EXPECT_FALSE(StoreEditorXml(method, 0, "<PumpMethod/>", 1, {}));
    EXPECT_FALSE(StoreEditorXml(method, 0, "<PumpMethod>", 1, {}));
    EXPECT_FALSE(StoreEditorXml(method, 0, "", 1, {}));
    EXPECT_EQ(method.Xml(), before);
}

}  // namespace
}  // namespace tolk::testing
