/*
 * Takes association texts apart and finds them again in a list, purely by searching strings. Runs
 * of blanks are the separators: two end a visible part, a serial number or an address, and four
 * make a searched text match a whole visible part. The selection reader hands its entry to the
 * text reader. Nothing is kept between calls.
 */
#include "TolkEditMgr/config/AssociationText.h"

#include "Platform/text/Format.h"
#include "TolkCommon/xml/DialogControl.h"

namespace {

constexpr const char* kTwoBlanks = "  ";
constexpr const char* kFourBlanks = "    ";
constexpr int kLowestAddress = 2;
constexpr int kHighestAddress = 32;

// The text from `start` up to the next run of two blanks, or to the end.
std::string UpToTwoBlanks(const std::string& text, size_t start) {
    const size_t end = text.find(kTwoBlanks, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::string GetAssociationKey(const std::string& entryText) {
    // In "Tamber SN 1234", 100 blanks and "Tamber_1", the gap starts at 14 and the tail at 114.
    const size_t gap = entryText.find(kTwoBlanks, 1);
    if (gap == std::string::npos) return "";
    const size_t tail = entryText.find_first_not_of(' ', gap);
    return tail == std::string::npos ? std::string() : entryText.substr(tail);
}

std::string GetAssociationKey(const tolk::ComboBoxControl& list) {
    const int selected = list.CurrentSelection();
    return selected < 0 ? std::string() : GetAssociationKey(list.ItemText(selected));
}

int FindAssociationItem(const tolk::ComboBoxControl& list, const std::string& text) {
    std::string wanted = text;
    // Without the added blanks, "Corrin @ 1" would also match an entry for "Corrin @ 12".
    if (wanted.find(kFourBlanks) == std::string::npos) wanted += kFourBlanks;
    for (int i = 0; i < list.Count(); ++i) {
        const std::string entry = list.ItemText(i);
        if (!entry.empty() && entry.compare(0, wanted.size(), wanted) == 0) return i;
    }
    return -1;
}

void ParseAssociation(const std::string& text, std::string& serial, std::string& address,
                      std::string* model, std::string* key) {
    serial.clear();
    address.clear();
    size_t marker = text.find("SN ");
    if (marker != std::string::npos) {
        serial = UpToTwoBlanks(text, marker + 3);
    } else if ((marker = text.find("@ ")) != std::string::npos) {
        address = UpToTwoBlanks(text, marker + 2);
    }
    // For "Tamber SN 1234" the marker is at 7, so the first six characters, "Tamber", become the
    // model.
    if (model && marker != std::string::npos && marker >= 1) *model = text.substr(0, marker - 1);
    if (key) {
        key->clear();
        const size_t underscore = text.rfind('_');
        // An underscore at 0 would make the `underscore - 1` below wrap round to the largest
        // size_t.
        if (underscore == std::string::npos || underscore < 1) return;
        const size_t blank = text.rfind(' ', underscore - 1);
        if (blank != std::string::npos) *key = text.substr(blank + 1);
    }
}

int AddressOfAssociation(const std::string& text) {
    for (int n = kLowestAddress; n <= kHighestAddress; ++n) {
        const std::string marker = tolk::Format("@ %d", n);
        for (size_t at = text.find(marker, 1); at != std::string::npos;
             at = text.find(marker, at + 1)) {
            const size_t after = at + marker.size();
            // The character after the number decides: in "Corrin @ 25", n = 2 finds "@ 2" but a
            // '5' follows, so the loop goes on to 25.
            if (after == text.size() || text[after] == ' ') return n;
        }
    }
    return -1;
}

bool IsUnsetAssociation(const std::string& text) {
    return text == kNotFoundEntry || text.find_first_not_of(' ') == std::string::npos;
}
