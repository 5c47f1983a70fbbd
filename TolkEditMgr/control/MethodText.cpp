/*
 * Inspects and patches method XML by plain substring search, without parsing it. AnalyzeMethodText
 * gathers the traits that TakesNewMethodPath weighs together with the name; UpgradeMethodText
 * works separately, on a version number that its caller supplies. A search text that is missing
 * leaves its trait at the default or skips its edit, so odd input gives no error.
 */
#include "TolkEditMgr/control/MethodText.h"

#include <climits>

namespace {

constexpr std::string_view kModified = "modified";
constexpr std::string_view kMarkedModified = "modified=\"true\"";
constexpr std::string_view kVersionMark = "ZolanMethod version=\"";

// Found at a position above 0 (the design's test of a search result).
bool FoundAfterStart(size_t position) {
    return position != std::string_view::npos && position > 0;
}

int LeadingNumber(std::string_view digits) {
    long long value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') break;
        value = value * 10 + (c - '0');
        // Checked after each digit, so `value` stays far below the limit of long long however many
        // digits follow: "2147483648" gives 2147483647.
        if (value > INT_MAX) return INT_MAX;
    }
    return static_cast<int>(value);
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search goes on behind the inserted text, so a replacement that contains `from` cannot be
    // replaced again without end.
    for (size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// Puts `insert` before the first <RunEvents> at or after `anchor`, when
// both are found.
void InsertBeforeRunEvents(std::string& text, std::string_view anchor, std::string_view insert) {
    const size_t module = text.find(anchor);
    if (module == std::string::npos) return;
    const size_t runEvents = text.find("<RunEvents>", module);
    if (runEvents == std::string::npos) return;
    text.insert(runEvents, insert);
}

void InsertComment(std::string& text) {
    constexpr std::string_view kEnd = "</RunTime>";
    size_t at = text.find(kEnd);
    if (at == std::string::npos) return;
    at += kEnd.size();
    // At the very end of the text this compares an empty rest, which is allowed and does not
    // match. After "</RunTime>\r\n" the position moves on by 2, after "</RunTime>\n" by 1.
    if (text.compare(at, 2, "\r\n") == 0) {
        at += 2;
    } else if (at < text.size() && text[at] == '\n') {
        at += 1;
    }
    text.insert(at, "\n\t<Comment>Method updated.</Comment>");
}

}  // namespace

MethodTextTraits AnalyzeMethodText(std::string_view text) {
    MethodTextTraits traits;
    traits.hasModifiedAttribute = text.find(kModified) != std::string_view::npos;
    traits.markedModified = FoundAfterStart(text.find(kMarkedModified));
    const size_t version = text.find(kVersionMark);
    if (FoundAfterStart(version)) {
        traits.version = LeadingNumber(text.substr(version + kVersionMark.size()));
    }
    return traits;
}

bool IsUntitledName(std::string_view name) {
    return name == "Untitled" || name.find("Untitled.vordel") != std::string_view::npos;
}

bool TakesNewMethodPath(std::string_view name, const MethodTextTraits& traits) {
    if (!IsUntitledName(name)) return false;
    // All three must hold to keep the host's text: "Untitled" marked modified with version 3 is
    // loaded, the same text with version 2 starts a new method.
    return !(traits.hasModifiedAttribute && traits.markedModified && traits.version >= 3);
}

std::string UpgradeMethodText(std::string text, int version) {
    if (version == 2) {
        ReplaceAll(text, "version=\"2\"", "version=\"3\"");
        return text;
    }
    ReplaceAll(text, "version=\"1\"", "version=\"3\"");
    ReplaceAll(text, "Zolan-Method-r101.xsd", "Zolan-Method-r102.xsd");
    InsertComment(text);
    InsertBeforeRunEvents(text, "<Rivok", "<ColumnName/>\n\t\t");
    // Searches the text as already changed. If both anchors lead to the same <RunEvents>, the flow
    // elements land between <ColumnName/> and <RunEvents>.
    InsertBeforeRunEvents(text, "<Pexin",
                          "<FlowContributionA/>\n\t\t<FlowContributionB/>\n\t\t"
                          "<FlowContributionC/>\n\t\t");
    return text;
}
