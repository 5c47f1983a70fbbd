/*
 * Builds a choice with its texts and tests a candidate against them; the alias stays empty until
 * SetAlias gives one.
 */
#include "TolkCommon/xml/ListedChoice.h"

ListedChoice::ListedChoice(const OLECHAR* choiceText, int choiceValue)
    : value(choiceValue), text(choiceText) {}

ListedChoice::ListedChoice(const OLECHAR* choiceText, int choiceValue,
                           const char* languageIndependentText)
    : value(choiceValue), text(choiceText), independentText(languageIndependentText) {}

bool ListedChoice::Matches(std::u16string_view candidate) const {
    // An unset alias or independent text views as empty, which lets an empty candidate match.
    return candidate == text.View() || candidate == alias.View() ||
           candidate == independentText.View();
}
