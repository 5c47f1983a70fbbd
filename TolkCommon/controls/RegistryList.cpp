/*
 * Holds the names in memory and moves them between the registry, the edit dialog and callers. Load
 * keeps the two names from which ListKeyPath later builds the key for Store, so it has to come
 * first. Load and SetListFromText cut entries as they take them in, whereas MoveToHead inserts its
 * text as given; Store therefore trims and cuts once more on the way out.
 */
#include "TolkCommon/controls/RegistryList.h"

#include "Platform/registry/RegistryKey.h"
#include "TolkCommon/controls/DialogRunner.h"
#include "TolkCommon/controls/EditMruListDlg.h"
#include "TolkCommon/services/RegistryAccess.h"

using Lock = std::lock_guard<std::recursive_mutex>;

namespace tolk {

std::string TrimWhiteSpace(const std::string& text) {
    const char* const blanks = " \t\r\n\f\v";
    const size_t start = text.find_first_not_of(blanks);
    // Without this return, substr would throw for a text of blanks only, since npos lies past its
    // end.
    if (start == std::string::npos) return {};
    return text.substr(start, text.find_last_not_of(blanks) - start + 1);
}

}  // namespace tolk

namespace {

// The length in bytes of the first `characters` characters of UTF-8 text.
size_t BytesOfCharacters(const std::string& text, int characters) {
    size_t at = 0;
    for (int counted = 0; at < text.size(); ++at) {
        // UTF-8 continuation bytes have the form 10xxxxxx, so only other bytes count as a new
        // character. For bytes C3 A9 31 and a limit of 1, the loop stops at the second starting
        // byte and returns 2, never splitting a character.
        const bool startsCharacter = (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80;
        if (startsCharacter && counted++ == characters) break;
    }
    return at;
}

}  // namespace

RegistryList::RegistryList(const char* excludingPrefix)
    : m_excludingPrefix(excludingPrefix ? excludingPrefix : "") {}

std::string RegistryList::ListKeyPath() const {
    return std::string(kInstrumentsRegistryKey) + "\\" + m_instrumentKey + "\\" + m_listName;
}

bool RegistryList::IsExcluded(const std::string& entry) const {
    return !m_excludingPrefix.empty() && entry.starts_with(m_excludingPrefix);
}

std::string RegistryList::Cut(std::string text) const {
    // A negative limit would never equal the counter and so leave the text whole; clamped to 0 it
    // gives an empty text.
    text.resize(BytesOfCharacters(text, std::max(m_maxStringLength, 0)));
    return text;
}

void RegistryList::Load(const std::string& instrumentKey, const std::string& listName) {
    Lock lock(m_lock);
    m_instrumentKey = instrumentKey;
    m_listName = listName;
    m_entries.clear();
    tolk::RegistryKey key;
    // The names are already set and the old entries gone, so a later Store can create the missing
    // key.
    if (tolk::RegistryKey::Open(ListKeyPath(), key) != tolk::RegistryStatus::Ok) return;
    // Read whole, however long: a long entry is cut like any other and does
    // not end the list.
    for (int n = 1; GetCount() < m_maxCount; ++n) {
        tolk::RegistryValue value;
        if (key.QueryValue(std::to_string(n), value) != tolk::RegistryStatus::Ok) break;
        std::string entry = value.Text();
        // The value number advances past an empty value but the count does not: "1" = A, "2"
        // empty, "3" = B loads as A, B.
        if (!entry.empty()) m_entries.push_back(Cut(std::move(entry)));
    }
}

void RegistryList::Store() {
    Lock lock(m_lock);
    // Without both names the delete below would reach a key of the suite.
    if (m_instrumentKey.empty() || m_listName.empty()) return;
    tolk::RegistryKey instrument;
    if (tolk::RegistryKey::Open(std::string(kInstrumentsRegistryKey) + "\\" + m_instrumentKey,
                                instrument) == tolk::RegistryStatus::Ok) {
        // Removes leftover values: if five names were stored and three remain, an old "4" and "5"
        // would otherwise be read back by Load.
        instrument.DeleteSubKey(m_listName);
    }
    tolk::RegistryKey key;
    if (tolk::RegistryKey::Create(ListKeyPath(), key) != tolk::RegistryStatus::Ok) return;
    int written = 0;
    for (const std::string& raw : m_entries) {
        if (written >= m_maxCount) break;
        const std::string trimmed = tolk::TrimWhiteSpace(raw);
        // Tested before the cut, so a prefix longer than the length limit is still recognised.
        if (IsExcluded(trimmed)) continue;
        const std::string entry = Cut(trimmed);
        if (entry.empty()) continue;
        // The number rises only for a name that is written, so skipped entries leave no gap at
        // which Load would stop.
        key.SetValue(std::to_string(++written), tolk::RegistryValue::FromString(entry));
    }
}

std::string& RegistryList::GetListAsText(std::string& text) const {
    Lock lock(m_lock);
    text.clear();
    for (const std::string& entry : m_entries) {
        if (!IsExcluded(entry)) text += entry + "\r\n";
    }
    return text;
}

int RegistryList::SetListFromText(const std::string& text, bool countOnly) {
    Lock lock(m_lock);
    const std::string trimmed = tolk::TrimWhiteSpace(text);
    if (!countOnly) m_entries.clear();
    int count = 0;
    size_t start = 0;
    while (start <= trimmed.size()) {
        size_t end = trimmed.find("\r\n", start);
        if (end == std::string::npos) end = trimmed.size();
        const std::string piece = trimmed.substr(start, end - start);
        // Steps over the two-character separator. After the last piece this passes the end of the
        // text and stops the loop. "A\r\n\r\nB" gives A, an empty piece that is skipped, and B, so
        // the count is 2.
        start = end + 2;
        if (piece.empty()) continue;
        if (countOnly) {
            ++count;
            continue;
        }
        if (GetCount() >= m_maxCount) break;
        m_entries.push_back(Cut(piece));
        ++count;
    }
    return count;
}

void RegistryList::EditMruList() {
    // Held while the dialog is open: calls on this list from the same thread get through, those
    // from other threads wait until it closes.
    Lock lock(m_lock);
    std::string text;
    EditMruListDlg dialog(this, GetListAsText(text));
    dialog.Setup(text);
    if (tolk::RunModal(dialog) != QDialog::Accepted) return;
    SetListFromText(dialog.GetResult(), false);
    Store();
}

bool RegistryList::MoveToHead(const std::string& text) {
    Lock lock(m_lock);
    auto found = std::find(m_entries.begin(), m_entries.end(), text);
    const bool wasThere = found != m_entries.end();
    // Erasing first frees a place, so moving a name within a full list pushes no other out. With a
    // limit of 3, A B C becomes B A C for B, but D A B for D.
    if (wasThere) m_entries.erase(found);
    while (!m_entries.empty() && GetCount() >= m_maxCount) m_entries.pop_back();
    m_entries.insert(m_entries.begin(), text);
    return wasThere;
}

std::vector<std::string> RegistryList::Entries() const {
    Lock lock(m_lock);
    return m_entries;
}

int RegistryList::GetCount() const {
    Lock lock(m_lock);
    return static_cast<int>(m_entries.size());
}
