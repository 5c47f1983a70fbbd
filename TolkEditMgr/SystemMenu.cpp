/*
 * Builds the profile items of the system menu from the systems' signatures and turns a chosen
 * command back into a profile index. An empty text marks an index without an item, so
 * ProfileOfCommand needs the same texts that the menu was built from.
 */
#include "TolkEditMgr/SystemMenu.h"

#include <algorithm>

ProfileMenuTexts MakeProfileMenuTexts(const std::array<std::string, kProfileCount>& signatures,
                                      int distinct) {
    ProfileMenuTexts texts;
    if (distinct < 2) return texts;
    for (int i = 0; i < kProfileCount; ++i) {
        const auto earlier = signatures.begin() + i;
        // Indices stay tied to systems: if only the third signature repeats an earlier one, the
        // items are Profile A, B and D.
        if (std::find(signatures.begin(), earlier, signatures[i]) != earlier) continue;
        const std::string& signature = signatures[i];
        texts[i] = std::string("Profile ") + static_cast<char>('A' + i) + ": " + signature +
                   (signature.find(',') == std::string::npos ? " only" : "");
    }
    return texts;
}

ProfileMenuTexts ReadProfileMenuTexts(int pumpCount) {
    if (pumpCount != kProfileCount) return {};
    std::array<std::string, kSystemCount> signatures;
    const int distinct = CountDistinctSystems(signatures);
    return MakeProfileMenuTexts(signatures, distinct);
}

int ProfileOfCommand(const ProfileMenuTexts& texts, int command) {
    const int index = command - kFirstProfileCommand;
    if (index < 0 || index >= kProfileCount || texts[index].empty()) return -1;
    return index;
}
