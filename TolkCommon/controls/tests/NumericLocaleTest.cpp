#include <clocale>
#include <cstdlib>
#include <string>

#include "BuildTreePaths.h"
#include "Platform/testsupport/ChildProcess.h"
#include "Platform/testsupport/TolkTest.h"

namespace {

using NumericLocaleTest = tolk::testing::TolkTest;

bool LocaleInstalled(const char* name) {
    locale_t locale = newlocale(LC_ALL_MASK, name, nullptr);
    if (!locale) return false;
    freelocale(locale);
    return true;
}

// Qt sets the C locale from the environment when it starts; a Qt program
// under a German locale must still save '.' in its documents.
TEST_F(NumericLocaleTest, DocumentSavedAfterQtStartedHoldsThePoint) {
    if (!LocaleInstalled("de_DE.UTF-8")) GTEST_SKIP() << "the locale de_DE.UTF-8 is not installed";
    const char* previous = std::getenv("LC_ALL");
    std::string saved = previous ? previous : "";
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    tolk::testing::ChildProcess child(QtLocaleChild_PATH, {});
    if (previous) {
        setenv("LC_ALL", saved.c_str(), 1);
    } else {
        unsetenv("LC_ALL");
    }
    ASSERT_TRUE(child.Started());
    EXPECT_EQ(child.ReadLine(), "user ,");  // the environment did reach the child
    EXPECT_EQ(child.ReadLine(), "printf 1.5");
    std::string document;
    for (std::string line = child.ReadLine(); !line.empty(); line = child.ReadLine()) {
        document += line;
    }
    EXPECT_NE(document.find("<Flow>1.50</Flow>"), std::string::npos) << document;
    EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
