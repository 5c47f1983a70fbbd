// The host's method text as SetupMethod checks it before any download
// (FindMethodProblem): well-formedness, the shipped method schema and the
// gradient rows' composition sums. Any text gives either no problem or one
// line naming it, and a text that is not XML always has a problem.
//
// Input: the method text (UTF-8).
#include <string>

#include "Platform/paths/Paths.h"
#include "Platform/text/Utf.h"
#include "TolkInstr/method/MethodCheck.h"
#include "TolkXML/InstalledData.h"
#include "TolkXML/ZolanMethod.h"
#include "fuzz/FuzzInput.h"

using tolk::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string schema =
        tolk::JoinPath(InstalledDataFolder(), ZolanMethod::kSchemaFileName);
    tolk::fuzz::FuzzInput input(data, size);
    const std::string text = input.RestAsText();
    const std::string problem = FindMethodProblem(tolk::Utf8ToUtf16(text), schema);
    Check(problem.find('\n') == std::string::npos, "a problem of more than one line");
    if (text.find('<') == std::string::npos) Check(!problem.empty(), "a text without XML passed");
    return 0;
}
