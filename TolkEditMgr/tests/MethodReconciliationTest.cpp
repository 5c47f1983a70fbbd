// The reconciliation of a method with the configured records: which sections
// go for which records, and the two messages for generic-pump sections.
#include <gtest/gtest.h>

#include "TolkEditMgr/MethodReconciliation.h"
#include "TolkEditMgr/tests/EditorFixture.h"

namespace editor_testing {
namespace {

// These tests check how a method's sections are matched to the configured slots, first on small
// hand-written documents and then on the fixture's default method. A short list of occupied slots
// becomes a full set of records, the reconciliation edits the XML in place, and what is left under
// the root is compared with what should remain. The second group also reads the message boxes
// collected by the fixture, because there the outcome shows up as a text to the user and not as a
// return value.
struct Present {
    int slot;
    int kind;
};

// Slots that the list leaves out stay as MakeEditorSlots returns them. The slot number is used as
// an index without a check, so it must be valid for EditorSlots; if a slot is given twice, the
// later kind wins.
EditorSlots SlotsOf(std::initializer_list<Present> present) {
    EditorSlots records = MakeEditorSlots();
    for (const Present& p : present) {
        records[p.slot].present = true;
        records[p.slot].kind = p.kind;
    }
    return records;
}

// The names of the root's child elements, joined by blanks.
std::string Sections(const tolk::XmlDocument& document) {
    std::string names;
    for (const tolk::XmlNode& child : document.DocumentElement().Children()) {
        if (child.Type() != tolk::XmlNodeType::Element) continue;
        // The blank goes before each name except the first. Order and repeats are kept, so
        // comparing with "Vordel1 Corrin" also fails when a section is doubled or moved.
        names += (names.empty() ? "" : " ") + child.Name();
    }
    return names;
}

// Slot n belongs to the sections numbered n + 1, so the pump in slot 0 decides about Vordel1,
// Tamber-1, Fennick-1 and GenericPump-1.
TEST(ReconcileDocument, KeepsOnlyTheSectionsTheSlotsCanShow) {
    struct Case {
        const char* name;
        EditorSlots records;
        std::string sections;
        std::string kept;
        Reconciliation result;
    };
    // One section of each pump kind for the same pump, so the first four cases show that exactly
    // the one matching the record survives.
    const std::string everyPump1 = "<Vordel1/><Tamber-1/><Fennick-1/><GenericPump-1/>";
    // The result depends on generic sections alone: dropping Tamber-1 or Rivok still gives Fits.
    // An absent slot keeps its other pump sections but loses a generic one. In the last case
    // GenericPump-4 goes because slot 3 is absent, which alone would be Reduced, but slot 1 is
    // generic and has no GenericPump-2, so SectionMissing is reported.
    const Case cases[] = {
        {"Tamber in slot 0", SlotsOf({{0, kTamberPump}}), everyPump1 + "<RunTime/>",
         "Tamber-1 RunTime", Reconciliation::Fits},
        {"Ixtal in slot 0", SlotsOf({{0, kIxtalPump}}), everyPump1, "Vordel1",
         Reconciliation::Fits},
        {"Fennick in slot 0", SlotsOf({{0, kFennickPump}}), everyPump1, "Fennick-1",
         Reconciliation::Fits},
        {"generic in slot 0", SlotsOf({{0, kGenericPump}}), everyPump1, "GenericPump-1",
         Reconciliation::Fits},
        {"repeated sections", SlotsOf({{0, kTamberPump}}), "<Vordel1/><Tamber-1/><Vordel1/>",
         "Tamber-1", Reconciliation::Fits},
        {"an absent slot keeps its pump sections", SlotsOf({{0, kIxtalPump}}),
         "<Vordel1/><Tamber-2/><Vordel3/>", "Vordel1 Tamber-2 Vordel3", Reconciliation::Fits},
        {"modules without records",
         SlotsOf({{0, kIxtalPump}, {kHeaterButtonPosition, kColumnHeater}}),
         "<Vordel1/><Rivok/><Corrin/><Pexin/>", "Vordel1 Corrin", Reconciliation::Fits},
        {"modules with records",
         SlotsOf({{0, kIxtalPump},
                  {kRivokButtonPosition, kRivokOrganizer},
                  {kPexinButtonPosition, kPexinModule}}),
         "<Rivok/><Corrin/><Pexin/>", "Rivok Pexin", Reconciliation::Fits},
        {"generic section of an absent slot", SlotsOf({{0, kIxtalPump}}),
         "<Vordel1/><GenericPump-3/>", "Vordel1", Reconciliation::Reduced},
        {"generic slot without its section", SlotsOf({{0, kIxtalPump}, {1, kGenericPump}}),
         "<Vordel1/><Vordel2/>", "Vordel1", Reconciliation::SectionMissing},
        {"missing outweighs reduced", SlotsOf({{0, kIxtalPump}, {1, kGenericPump}}),
         "<Vordel1/><GenericPump-4/>", "Vordel1", Reconciliation::SectionMissing},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tolk::XmlDocument document = tolk::XmlDocument::Create();
        ASSERT_TRUE(document.LoadXml("<ZolanMethod>" + c.sections + "</ZolanMethod>"));
        // This call changes the document, so it has to come before the remaining sections are
        // read.
        EXPECT_EQ(ReconcileDocument(document, c.records), c.result);
        EXPECT_EQ(Sections(document), c.kept);
    }
    // Neither a default-constructed document nor a created but unloaded one has a root. Both must
    // count as fitting, although slot 0 is occupied.
    EXPECT_EQ(ReconcileDocument(tolk::XmlDocument(), SlotsOf({{0, kIxtalPump}})),
              Reconciliation::Fits);
    EXPECT_EQ(ReconcileDocument(tolk::XmlDocument::Create(), SlotsOf({{0, kIxtalPump}})),
              Reconciliation::Fits);
}

class MethodReconciliationTest : public EditorFixture {
protected:
    // The default method (its Ixtal section of pump 1 merged in on loading)
    // with `sections` appended to its root.
    std::unique_ptr<ZolanMethod> MethodWith(const std::string& sections) {
        std::unique_ptr<ZolanMethod> method = MakeMethod();
        // XML text needs a single root, hence the wrapper element, whose children alone are
        // carried over. With empty `sections` the loop adds nothing and the default method comes
        // back unchanged.
        tolk::XmlDocument extra = tolk::XmlDocument::Create();
        // An ASSERT would not compile here, since it returns without a value.
        EXPECT_TRUE(extra.LoadXml("<extra>" + sections + "</extra>"));
        for (const tolk::XmlNode& child : extra.DocumentElement().Children()) {
            method->DomPtr().DocumentElement().AppendChild(child);
        }
        return method;
    }
    bool Has(ZolanMethod& method, const std::string& section) {
        return static_cast<bool>(method.DomPtr().DocumentElement().SelectSingleNode(section));
    }
};

TEST_F(MethodReconciliationTest, ATamberPumpInSlotOneDropsTheIxtalSectionSilently) {
    auto method = MethodWith("<Tamber-1/>");
    // Without this check the later expectation that Vordel1 is gone would also pass for a method
    // that never had it.
    ASSERT_TRUE(Has(*method, "Vordel1"));
    // The last argument says whether the method is new. It is false here, so the silence comes
    // from the result and not from the flag.
    ReconcileMethod(*method, SlotsOf({{0, kTamberPump}}), false);
    EXPECT_FALSE(Has(*method, "Vordel1"));
    EXPECT_TRUE(Has(*method, "Tamber-1"));
    EXPECT_TRUE(boxes.empty());
}

TEST_F(MethodReconciliationTest, AMissingGenericSectionIsToldUnlessTheMethodIsNew) {
    const EditorSlots records = SlotsOf({{0, kIxtalPump}, {1, kGenericPump}});
    auto method = MethodWith("");
    ReconcileMethod(*method, records, true);
    EXPECT_TRUE(boxes.empty());
    // The same method is used again on purpose: that the gap is still reported shows that the
    // silent call before did not fill it.
    ReconcileMethod(*method, records, false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Vordel method is incompatible with configuration, default instrument method will "
              "be added.");
}

TEST_F(MethodReconciliationTest, ARemovedGenericSectionIsToldUnlessTheMethodIsNew) {
    auto method = MethodWith("<GenericPump-2><RunTime>1</RunTime></GenericPump-2>");
    ReconcileMethod(*method, SlotsOf({{0, kIxtalPump}}), false);
    EXPECT_FALSE(Has(*method, "GenericPump-2"));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text,
              "Vordel method is incompatible with configuration, instrument method will be "
              "removed.");

    // A second method is needed because the first has already lost its section. For a new method
    // the section is removed all the same; just the message is left out.
    auto fresh = MethodWith("<GenericPump-2/>");
    ReconcileMethod(*fresh, SlotsOf({{0, kIxtalPump}}), true);
    EXPECT_FALSE(Has(*fresh, "GenericPump-2"));
    // The boxes were not cleared, so a count still at 1 means that the second call added none.
    EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
}  // namespace editor_testing
