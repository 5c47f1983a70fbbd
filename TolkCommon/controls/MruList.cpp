/*
 * Keeps combo boxes in step with the lists they offer: the RegistryList behind m_list holds the
 * names, and Populate rebuilds the combo as a copy of it. Loading a single MruList leaves its
 * combo as it was until Populate runs, while the collection's load refills the members at once.
 * Changes stay in memory until UpdateRegistryStringList stores them; EditMruList makes that call
 * itself, UpdateComboLists does not. Without a list, loading, storing and confirming do nothing.
 */
#include "TolkCommon/controls/MruList.h"

#include <QApplication>
#include <algorithm>
#include <array>

#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/EditMruListDlg.h"
#include "TolkCommon/xml/DialogControl.h"

namespace {

// Names of pump channels, which are never offered as solvent names.
constexpr std::array<const char*, 8> kChannelNames = {"A", "B", "C", "D", "A1", "A2", "B1", "B2"};

bool IsChannelName(const std::string& text) {
    return std::find(kChannelNames.begin(), kChannelNames.end(), text) != kChannelNames.end();
}

// What the user chose in the combo: the selected entry, else the edit text.
std::string Choice(const tolk::ComboBoxControl& combo) {
    const int selected = combo.CurrentSelection();
    return selected >= 0 ? combo.ItemText(selected) : combo.Text();
}

}  // namespace

void MruList::GetRegistryStringList(const std::string& instrumentKey, const std::string& listName) {
    if (m_list) m_list->Load(instrumentKey, listName);
}

void MruList::UpdateRegistryStringList() {
    if (m_list) m_list->Store();
}

int MruList::SetListFromText(const std::string& text, bool countOnly) {
    if (!m_list) return 0;
    const int count = m_list->SetListFromText(text, countOnly);
    if (!countOnly) Populate();
    return count;
}

std::string MruList::GetListAsText() const {
    std::string text;
    if (m_list) m_list->GetListAsText(text);
    return text;
}

void MruList::UpdateComboList(const std::string& text) {
    if (!m_combo || !m_combo->HasWindow() || !m_list) return;
    const std::string name = m_list->Cut(tolk::TrimWhiteSpace(text));
    // The test follows the trimming and cutting, so " A1 " is refused as "A1"; case counts, so
    // "a1" passes.
    if (name.empty() || IsChannelName(name)) return;
    if (m_list->MoveToHead(name)) return;
    // Populate empties the edit field together with the entries, so the typed text is saved first
    // and put back afterwards.
    const std::string typed = m_combo->Text();
    Populate();
    m_combo->SetText(typed);
}

void MruList::Populate(RegistryList* list) {
    if (list) m_list = list;
    if (!m_combo) return;
    m_combo->ResetContent();
    if (!m_list) return;
    for (const std::string& entry : m_list->Entries()) m_combo->AddString(entry);
}

void MruListCollection::GetRegistryStringList(const std::string& instrumentKey,
                                              const std::string& listName) {
    RegistryList* shared = m_sharedList;
    // Populate below points each member at this list, so members that had lists of their own share
    // one from here on.
    if (!shared && !m_members.empty()) shared = m_members.front()->List();
    if (!shared) return;
    shared->Load(instrumentKey, listName);
    for (MruList* member : m_members) member->Populate(shared);
}

void MruListCollection::UpdateComboLists() {
    // The texts are gathered before any list or combo changes. With the texts x, y and z, a
    // member's pass moves x, then y, then z to the head, leaving z, y, x.
    std::vector<std::string> texts;
    for (MruList* member : m_members) {
        tolk::ComboBoxControl* combo = member->Combo();
        texts.push_back(combo ? combo->Text() : std::string());
    }
    for (MruList* member : m_members) {
        for (const std::string& text : texts) member->UpdateComboList(text);
    }
}

void MruListCollection::UpdateRegistryStringList() {
    for (MruList* member : m_members) member->UpdateRegistryStringList();
}

void MruListCollection::EditMruList() {
    if (m_members.empty()) return;
    EditMruListDlg dialog(QApplication::activeWindow());
    dialog.Setup(m_members.front()->GetListAsText());
    if (!m_dlgTitle.empty()) dialog.SetTitle(m_dlgTitle);
    if (tolk::RunModal(dialog) != QDialog::Accepted) return;
    const std::string edited = dialog.GetResult();
    for (MruList* member : m_members) {
        tolk::ComboBoxControl* combo = member->Combo();
        // Read before SetListFromText, whose refill clears the combo.
        const std::string choice = combo ? Choice(*combo) : std::string();
        member->SetListFromText(edited, false);
        if (combo && !choice.empty() && combo->SelectString(choice) < 0) {
            combo->SetCurrentSelection(0);
        }
    }
    UpdateRegistryStringList();
}
