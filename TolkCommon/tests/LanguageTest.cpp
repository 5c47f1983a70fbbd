/*
 * Checks how the end of the SetupVersion registry text picks the language, and from it the
 * culture, encoding, code page and resource file. The model ID has to be set first, since without
 * one the suffix is ignored. The resource tests go on to the path built from model and culture,
 * and to the one search made for that file.
 */
#include <filesystem>

#include "LogFixture.h"
#include "TolkCommon/services/Language.h"
#include "TolkCommon/services/ModelAndRootFolder.h"

namespace {

using tolk::RegistryValue;
using LanguageTest = LogFixture;

void SetupVersion(const std::string& text) {
    tolk::RegistryKey key;
    // A failed ASSERT leaves this helper but not the calling test, which runs on.
    ASSERT_EQ(tolk::RegistryKey::Create("SOFTWARE\\Halvor\\Quisk", key), tolk::RegistryStatus::Ok);
    ASSERT_EQ(key.SetValue("SetupVersion", RegistryValue::FromString(text)),
              tolk::RegistryStatus::Ok);
}

// The suffix starts at the hyphen and is put in upper case; a hyphen at the very start does not
// count. An unknown suffix such as "-DE" is still returned, while everything derived from it falls
// back to English. Selector 1 returns the suffix, 3 the three-letter code along with the culture.
TEST_F(LanguageTest, SuffixSelectsCultureCodeEncodingAndCodePage) {
    SetInstrumentModelID("Zolan");
    struct Case {
        const char* setupVersion;
        const char* suffix;
        const char* culture;
        const char* code;
        const char* encoding;
        int codePage;
    } cases[] = {
        {"5.00-j", "-J", "ja", "JPN", "Shift_JIS", 932},
        {"5.00-C", "-C", "zh-CHS", "CHI", "UTF-16", 950},
        {"5.00-K", "-K", "ko", "KOR", "UTF-16", 949},
        {"5.00-X", "-X", "en-US", "PSE", "Shift_JIS", 932},
        {"5.00-de", "-DE", "en", "ENU", "UTF-8", 0},
        {"-J", "", "en", "ENU", "UTF-8", 0},
        {"5.00", "", "en", "ENU", "UTF-8", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setupVersion);
        SetupVersion(c.setupVersion);
        std::string culture = "untouched";
        EXPECT_EQ(GetLocalLanguageSuffix(1, &culture), c.suffix);
        std::string code = GetLocalLanguageSuffix(3, &culture);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(culture, c.culture);
        bool multiByte = true;
        EXPECT_EQ(GetLocalLanguageEncoding(multiByte), c.encoding);
        EXPECT_EQ(multiByte, std::string(c.encoding) != "UTF-8");
        EXPECT_EQ(GetLocalLanguageCodePage(), c.codePage);
    }
}

TEST_F(LanguageTest, WithoutAModelIdTheLanguageIsEnglish) {
    SetupVersion("5.00-J");
    std::string culture = "untouched";
    EXPECT_EQ(GetLocalLanguageSuffix(1, &culture), "");
    // Selector 1 leaves the culture alone.
    EXPECT_EQ(culture, "untouched");
    EXPECT_EQ(GetLocalLanguageSuffix(3, &culture), "ENU");
    EXPECT_EQ(culture, "en");
}

TEST_F(LanguageTest, ResourceFileIsDataInTheCultureFolder) {
    SetInstrumentModelID("Zolan");
    SetupVersion("5.00-J");
    const std::string path = Home() + "/bin/ja/ZolanRes.dll";
    EXPECT_EQ(GetResDllFullPathName(true), path);
    EXPECT_EQ(GetResDllFullPathName(false), "./ZolanRes.dll");
    WriteFile(path, "resources");
    InitCommonDLLResources();
    EXPECT_EQ(GetLanguageResourceFile(), path);
}

// The first search finds nothing and that result is kept, so a file written afterwards is not
// picked up.
TEST_F(LanguageTest, ResourcesAreLookedForOncePerProcess) {
    SetInstrumentModelID("Zolan");
    InitCommonDLLResources();
    EXPECT_EQ(GetLanguageResourceFile(), "");
    WriteFile(Home() + "/bin/en/ZolanRes.dll", "resources");
    InitCommonDLLResources();
    EXPECT_EQ(GetLanguageResourceFile(), "");
}

}  // namespace
