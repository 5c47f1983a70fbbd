// Test doubles of the dialog controls: a combo box (which serves as an edit
// box too) that records what was done to it, and a dialog holding them by
// identifier. Text widths are 7 pixels per byte; the scroll arrow is 17.
// Prefixes compare without case for ASCII letters only.
#pragma once

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "TolkCommon/xml/DialogControl.h"

// State lives in public fields, which a test may fill beforehand and read afterwards. SelectAll,
// SetFocus and DeleteSelectedText only count their calls; the last leaves the text as it is.
class FakeComboBox : public tolk::ComboBoxControl {
public:
    static constexpr int kCharWidth = 7;
    static constexpr int kScrollArrowWidth = 17;

    bool HasWindow() const override { return hasWindow; }
    std::string Text() const override { return text; }
    void SetText(const std::string& value) override { text = value; }
    void SelectAll() override { ++selectAllCount; }
    void SetFocus() override { ++focusCount; }
    HalvorXmlVariable* Association() const override { return association; }
    void SetAssociation(HalvorXmlVariable* variable) override { association = variable; }

    // Clears the edit text along with the list, but keeps the association and the dropped width.
    void ResetContent() override {
        ++resetCount;
        items.clear();
        text.clear();
        selection = -1;
    }
    // Items keep the order in which they were added; nothing is sorted or selected.
    void AddString(const std::string& item) override { items.push_back(item); }
    void DeleteSelectedText() override { ++deleteSelectedCount; }
    int Count() const override { return static_cast<int>(items.size()); }
    int CurrentSelection() const override { return selection; }
    std::string ItemText(int index) const override {
        return Has(index) ? items[static_cast<size_t>(index)] : std::string();
    }
    // An index outside the list changes nothing, so -1 does not clear the selection. A valid one
    // also copies the item into the edit text.
    void SetCurrentSelection(int index) override {
        if (!Has(index)) return;
        selection = index;
        text = items[static_cast<size_t>(index)];
    }
    // The first match from the top wins: with "Beta", "alpha" and "Alpine", the prefix "AL"
    // selects index 1. An empty prefix matches the first item. Without a match the earlier
    // selection and text stay.
    int SelectString(const std::string& prefix) override {
        for (size_t i = 0; i < items.size(); ++i) {
            if (StartsWithIgnoringCase(items[i], prefix)) {
                SetCurrentSelection(static_cast<int>(i));
                return selection;
            }
        }
        return -1;
    }
    // Bytes are counted, not characters: "abc" is 21 pixels wide, and one letter of two UTF-8
    // bytes is 14.
    int TextWidth(const std::string& item) const override {
        return static_cast<int>(item.size()) * kCharWidth;
    }
    int ScrollArrowWidth() const override { return kScrollArrowWidth; }
    void SetDroppedWidth(int pixels) override { droppedWidth = pixels; }

    bool hasWindow = true;
    std::string text;
    std::vector<std::string> items;
    int selection = -1;
    int droppedWidth = 0;  // 0: never set
    int resetCount = 0;
    int selectAllCount = 0;
    int focusCount = 0;
    int deleteSelectedCount = 0;
    // Not owned: the fake stores the pointer and hands it back without deleting it.
    HalvorXmlVariable* association = nullptr;

private:
    bool Has(int index) const { return index >= 0 && static_cast<size_t>(index) < items.size(); }
    static bool StartsWithIgnoringCase(const std::string& item, const std::string& prefix) {
        // The length test must come first, because std::equal reads as many characters from the
        // item as the prefix has.
        return item.size() >= prefix.size() &&
               std::equal(prefix.begin(), prefix.end(), item.begin(), [](char a, char b) {
                   // The casts are needed because std::tolower is undefined for negative char
                   // values, which bytes above 127 may be.
                   return std::tolower(static_cast<unsigned char>(a)) ==
                          std::tolower(static_cast<unsigned char>(b));
               });
    }
};

class FakeDialog : public tolk::DialogControls {
public:
    // Uses find so that asking for an unknown identifier does not create a control. The map owns
    // the controls, and adding others leaves a returned pointer valid.
    tolk::DialogControl* Control(unsigned int id) override {
        auto found = controls.find(id);
        return found == controls.end() ? nullptr : &found->second;
    }
    std::map<unsigned int, FakeComboBox> controls;
};
