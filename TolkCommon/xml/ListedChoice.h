// One choice of a choice variable (HalvorXmlEnum): the value the program
// works with, the text it was made with, an alias shown in place of that
// text, and the text a language-independent document stores for it.
#pragma once

#include <climits>
#include <string_view>
#include <vector>

#include "Platform/com/CComBSTR.h"

class ListedChoice {
public:
    // A choice by position (value INT_MAX) without texts.
    ListedChoice() = default;
    ListedChoice(const OLECHAR* choiceText, int choiceValue);
    ListedChoice(const OLECHAR* choiceText, int choiceValue, const char* languageIndependentText);

    // Copies `newAlias` into the alias; null clears it.
    void SetAlias(const OLECHAR* newAlias) { alias = newAlias; }

    // The text shown for the choice: the alias when it is not empty, else the text.
    const CComBSTR& DisplayText() const { return alias.Length() ? alias : text; }
    // Whether `candidate` equals the text, the alias or the language-independent
    // text (case-sensitive; null equals empty).
    bool Matches(std::u16string_view candidate) const;
    // Whether this choice's value is its position in its list.
    bool IsByPosition() const { return value == INT_MAX; }

    int value = INT_MAX;
    CComBSTR text;
    CComBSTR alias;
    CComBSTR independentText;
};

// The choices of one list, in the order they were added.
using ChoiceList = std::vector<ListedChoice>;
