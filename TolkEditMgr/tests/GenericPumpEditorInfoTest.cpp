// What the registry names for a generic pump slot's outside editor, and
// what reading it writes.
#include <gtest/gtest.h>

#include "TolkEditMgr/pages/GenericPumpModel.h"
#include "TolkEditMgr/tests/EditorFixture.h"

namespace editor_testing {
namespace {

using GenericPumpEditorInfoTest = EditorFixture;

TEST_F(GenericPumpEditorInfoTest, EditorInfoWritesMissingValuesAndNamesTheElement) {
    FillSlot("Vordel2", "Bare_1");
    EditorInfo info = GetEditorInfo(1, 0, "");
    EXPECT_EQ(info.pumpName, "Vordel2");
    EXPECT_EQ(info.classText, "");
    EXPECT_EQ(info.elementName, "Method");
    EXPECT_EQ(info.needsRole, 0);
    EXPECT_EQ(StoredText(InstrumentKey("Bare"), "EditorActiveX"), "");
    ASSERT_TRUE(StoredValue(InstrumentKey("Bare"), "NeedsRole"));
    EXPECT_EQ(StoredValue(InstrumentKey("Bare"), "NeedsRole")->Dword(), 0u);

    // The dialog's configuration name comes first; "#" ends a type too.
    PutDword(InstrumentKey("Acme"), "NeedsRole", 1);
    info = GetEditorInfo(1, 0, "Acme#2");
    EXPECT_EQ(info.needsRole, 1);
    EXPECT_EQ(StoredText(InstrumentKey("Acme"), "EditorActiveX"), "");

    // A type that is no key name reads and writes nothing.
    info = GetEditorInfo(0, 0, "..\\x_1");
    EXPECT_EQ(info.elementName, "Method");
    EXPECT_FALSE(StoredValue(InstrumentKey(".."), "NeedsRole"));
}

}  // namespace
}  // namespace editor_testing
