/*
 * Loads the curl library at run time and checks how failures are reported: a file that cannot be
 * opened differs from one that opens but lacks the needed functions. The second test steers the
 * default file name through an environment variable.
 */
#include "Platform/http/CurlLibrary.h"

#include <cstdlib>

#include "Platform/testsupport/TolkTest.h"

namespace tolk {
namespace {

using CurlLibraryTest = testing::TolkTest;

TEST_F(CurlLibraryTest, LoadTellsMissingLibraryFromMissingEntry) {
    struct Case {
        std::string file;
        CurlLibrary::LoadResult result;
        bool open;
        const char* error;
    } cases[] = {
        {CurlLibrary::DefaultFileName(), CurlLibrary::LoadResult::Loaded, true, ""},
        {"libtolk-no-such-library.so", CurlLibrary::LoadResult::LibraryMissing, false,
         "libtolk-no-such-library.so"},
        // A real library without curl's entries: it stays open, unusable.
        {"libm.so.6", CurlLibrary::LoadResult::EntryMissing, true, "curl_global_init"},
    };
    for (const auto& c : cases) {
        CurlLibrary curl;
        EXPECT_EQ(curl.Load(c.file), c.result) << c.file;
        EXPECT_EQ(curl.IsOpen(), c.open) << c.file;
        EXPECT_EQ(curl.IsUsable(), c.result == CurlLibrary::LoadResult::Loaded) << c.file;
        // The loaded case has an empty text, which find locates in whatever string it searches, so
        // only the two failures really check the message.
        EXPECT_NE(curl.LoadError().find(c.error), std::string::npos) << curl.LoadError();
        EXPECT_EQ(curl.Api().easy_init != nullptr, c.result == CurlLibrary::LoadResult::Loaded);
    }
}

TEST_F(CurlLibraryTest, EnvironmentNamesAnotherLibrary) {
    EXPECT_EQ(CurlLibrary::DefaultFileName(), "libcurl.so.4");
    setenv("TOLK_CURL_LIBRARY", "libtolk-no-such-library.so", 1);
    CurlLibrary curl;
    EXPECT_EQ(curl.Load(), CurlLibrary::LoadResult::LibraryMissing);
    // The variable is process-wide, so it is removed before the same object tries again, which
    // also shows that a failed Load can be repeated.
    unsetenv("TOLK_CURL_LIBRARY");
    EXPECT_EQ(curl.Load(), CurlLibrary::LoadResult::Loaded);
}

}  // namespace
}  // namespace tolk
