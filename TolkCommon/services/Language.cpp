/*
 * Turns the installed version text from the registry into a language and derives the culture,
 * code, encoding, code page and resource file from it. InstalledSuffix extracts the suffix,
 * GetLocalLanguageSuffix hands it out, and the other lookups start from that function. The
 * language is not kept here, so each call works it out again. Only the resource file is
 * remembered: InitCommonDLLResources has to run before GetLanguageResourceFile can answer anything
 * but an empty string, and one lock covers both.
 */
#include "TolkCommon/services/Language.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>

#include "Platform/process/ProcessState.h"
#include "Platform/text/Format.h"
#include "TolkCommon/services/ModelAndRootFolder.h"
#include "TolkCommon/services/RegistryAccess.h"

namespace {

// The key of the maker's data system, which names the installed language.
const char* const kSetupKey = "SOFTWARE\\Halvor\\Quisk";

struct Language {
    const char* suffix;
    const char* culture;
    const char* code;
    const char* encoding;
    int codePage;
};

// The suffixes are in upper case and include the dash, as InstalledSuffix delivers them; an entry
// in lower case would never match.
constexpr Language kLanguages[] = {
    {"-C", "zh-CHS", "CHI", "UTF-16", 950},
    {"-J", "ja", "JPN", "Shift_JIS", 932},
    {"-K", "ko", "KOR", "UTF-16", 949},
    {"-X", "en-US", "PSE", "Shift_JIS", 932},
};
// Also the answer for a suffix the table lacks, so callers need no case for unknown languages.
constexpr Language kEnglish = {"", "en", "ENU", "UTF-8", 0};

const Language& LanguageOf(const std::string& suffix) {
    for (const auto& language : kLanguages) {
        if (suffix == language.suffix) return language;
    }
    return kEnglish;
}

// The suffix of `SetupVersion` in upper case; none without a model id or
// when the text has no '-' after its first character.
std::string InstalledSuffix() {
    const std::string version = GetRegistryString(kSetupKey, "SetupVersion", "");
    if (version.empty() || GetInstrumentModelID().empty()) return "";
    // The first dash counts and everything after it is kept: "5.00-j" has its dash at 4 and gives
    // "-J", while "5.00-J-2" gives "-J-2", which matches no entry and is treated as English.
    const size_t dash = version.find('-');
    if (dash == std::string::npos || dash == 0) return "";
    std::string suffix = version.substr(dash);
    std::transform(suffix.begin(), suffix.end(), suffix.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    return suffix;
}

// Looked for once a process.
std::mutex g_resourceFileLock;
bool g_resourcesLookedFor = false;
std::string g_resourceFile;

const tolk::ProcessStateReset g_forgetResources([] {
    std::lock_guard lock(g_resourceFileLock);
    g_resourcesLookedFor = false;
    g_resourceFile.clear();
});

}  // namespace

std::string GetLocalLanguageSuffix(int form, std::string* culture) {
    // Set before the registry is read, so a read that throws still leaves the English answer.
    std::string result = form == 3 ? kEnglish.code : "";
    if (form == 3 && culture) *culture = kEnglish.culture;
    try {
        const std::string suffix = InstalledSuffix();
        if (suffix.empty()) return result;
        const Language& language = LanguageOf(suffix);
        if (culture) *culture = language.culture;
        // An unknown suffix such as "-D" gives "ENU" with form 3 but comes back unchanged as "-D"
        // with any other form.
        result = form == 3 ? language.code : suffix;
    } catch (const std::exception&) {  // what was set so far stands
    }
    return result;
}

std::string GetLocalLanguageEncoding(bool& multiByte) {
    // Form 1 yields the suffix that LanguageOf compares; the three-letter code of form 3 would
    // match no entry.
    const std::string encoding = LanguageOf(GetLocalLanguageSuffix(1)).encoding;
    multiByte = encoding != "UTF-8";
    return encoding;
}

int GetLocalLanguageCodePage() {
    return LanguageOf(GetLocalLanguageSuffix(1)).codePage;
}

std::string GetResDllFullPathName(bool full) {
    try {
        std::string culture;
        // Form 3 fills the culture even without a suffix, so the path gets "en" rather than an
        // empty folder name.
        GetLocalLanguageSuffix(3, &culture);
        std::string modelName;
        GetInstrumentModelID(&modelName);
        const std::string file = modelName + "Res.dll";
        return full ? tolk::Format("%s/bin/%s/%s", GetRootIcsPath().c_str(), culture.c_str(),
                                   file.c_str())
                    : "./" + file;
    } catch (const std::exception&) {
        return "";
    }
}

void InitCommonDLLResources() {
    std::lock_guard lock(g_resourceFileLock);
    if (g_resourcesLookedFor) return;
    // Set before the search, so a file not found now is not looked for again, even if it appears
    // later, until the state is reset.
    g_resourcesLookedFor = true;
    const std::string path = GetResDllFullPathName(true);
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) return;
    g_resourceFile = path;
}

std::string GetLanguageResourceFile() {
    std::lock_guard lock(g_resourceFileLock);
    return g_resourceFile;
}
