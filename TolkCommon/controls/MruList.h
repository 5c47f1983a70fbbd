// MruList: a combo box that offers the names of a RegistryList, most
// recently used first. A name the user confirms moves to the head of the
// list (UpdateComboList); the combo is refilled only when the name is new.
// The combo is any ComboBoxControl (in the dialogs an editable QComboBox
// through QtComboBoxControl), attached by the owner and not owned.
//
// MruListCollection: the combos of one page that share one list (the
// solvent combos of all pump channels): loading fills them all, confirming
// puts every combo's text at the head, EditMruList edits the shared list as
// text and re-selects each combo's choice.
//
// GUI thread only; the list's own lock guards the list.
#pragma once

#include <string>
#include <vector>

#include "TolkCommon/controls/RegistryList.h"

namespace tolk {
class ComboBoxControl;
}

class MruList {
public:
    // Shows its own list until AssignList gives it another.
    MruList() : m_list(&m_ownList) {}
    MruList(const MruList&) = delete;
    MruList& operator=(const MruList&) = delete;

    // The combo box the list is shown in (null: none yet).
    void Attach(tolk::ComboBoxControl* combo) { m_combo = combo; }
    tolk::ComboBoxControl* Combo() const { return m_combo; }

    // The shown list; AssignList only points at another (not owned).
    RegistryList* List() const { return m_list; }
    void AssignList(RegistryList* list) { m_list = list; }
    int& MaxCount() { return m_list->MaxCount(); }
    int& MaxStringLength() { return m_list->MaxStringLength(); }

    // Load of the shown list (the combo is not refilled).
    void GetRegistryStringList(const std::string& instrumentKey, const std::string& listName);
    void GetRegistrySolvents(const std::string& instrumentKey, const std::string& listName) {
        GetRegistryStringList(instrumentKey, listName);
    }
    // Store of the shown list.
    void UpdateRegistryStringList();
    void UpdateRegistrySolvents() { UpdateRegistryStringList(); }

    // The shown list's SetListFromText; unless `countOnly` the combo is
    // refilled. 0 without a list.
    int SetListFromText(const std::string& text, bool countOnly);
    // The shown list as text; empty without a list.
    std::string GetListAsText() const;

    // Puts a confirmed name at the head of the list: trimmed and cut; empty
    // texts and the channel names "A", "B", "C", "D", "A1", "A2", "B1",
    // "B2" (exactly so) change nothing. A new name refills the combo and
    // keeps what the user typed. Only while the combo has a window.
    void UpdateComboList(const std::string& text);
    // Empties the combo and fills it with the shown list, which becomes
    // `list` when one is given.
    void Populate(RegistryList* list = nullptr);

private:
    tolk::ComboBoxControl* m_combo = nullptr;
    RegistryList* m_list;
    RegistryList m_ownList;
};

class MruListCollection {
public:
    // The shared list is the first member's unless one is given (not owned).
    explicit MruListCollection(RegistryList* sharedList = nullptr) : m_sharedList(sharedList) {}

    // Members are handled in the order they were added; not owned.
    void AddTail(MruList* member) { m_members.push_back(member); }
    const std::vector<MruList*>& Members() const { return m_members; }

    // The title of the list-edit dialog (empty: the dialog's own).
    void SetDlgTitle(const std::string& title) { m_dlgTitle = title; }

    // Loads the shared list and makes every member show it, refilled.
    void GetRegistryStringList(const std::string& instrumentKey, const std::string& listName);
    void GetRegistrySolvents(const std::string& instrumentKey, const std::string& listName) {
        GetRegistryStringList(instrumentKey, listName);
    }
    // Puts every member's edit text at the head of the list: each member in
    // turn takes every text in member order, so the last member's text ends
    // first. A member refills its combo only for a text new to the list.
    void UpdateComboLists();
    // Store of each member's shown list, member by member.
    void UpdateRegistryStringList();
    void UpdateRegistrySolvents() { UpdateRegistryStringList(); }
    // Lets the user edit the list as text; on OK every member takes the new
    // list, selects the entry that begins with its former choice (or the
    // first) and the list is stored.
    void EditMruList();

private:
    std::vector<MruList*> m_members;
    std::string m_dlgTitle;
    RegistryList* m_sharedList;
};
