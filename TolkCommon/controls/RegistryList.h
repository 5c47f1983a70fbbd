// RegistryList: an ordered list of names (solvents, columns) kept in the
// registry, so that every editor on the machine offers the same ones. The
// list "<list>" of instrument "<instrument>" is the key
// "Software\Halvor\Instruments\<instrument>\<list>" with the string values
// "1", "2", ... in list order; "1" is the most recently used name. Reading
// stops at the first missing number and skips empty values; writing leaves
// no gaps.
//
// Limits: at most MaxCount() entries (1000), each cut to MaxStringLength()
// characters (50). Entries that begin with the excluding prefix (compared
// case-sensitively) are neither written nor given out as text.
//
// Every operation holds the list's own recursive lock for its whole length,
// so EditMruList may store while it holds it. Lists in other objects or
// processes are not locked against this one: the last Store wins.
#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace tolk {
// The text without white space at either end.
std::string TrimWhiteSpace(const std::string& text);
}  // namespace tolk

class RegistryList {
public:
    RegistryList() = default;
    // Entries beginning with `excludingPrefix` (null: none) are kept in the
    // list but never stored nor given out as text.
    explicit RegistryList(const char* excludingPrefix);
    RegistryList(const RegistryList&) = delete;
    RegistryList& operator=(const RegistryList&) = delete;

    // The limits, which the owner may change.
    int& MaxCount() { return m_maxCount; }
    int& MaxStringLength() { return m_maxStringLength; }
    const std::string& ExcludingPrefix() const { return m_excludingPrefix; }

    // Empties the list and reads it from the key of `instrumentKey` and
    // `listName`, which it keeps for Store. A missing key gives an empty
    // list.
    void Load(const std::string& instrumentKey, const std::string& listName);
    // Replaces the key of the list by one that holds the entries, trimmed
    // and cut, as "1" to "n". Does nothing before the list has both names,
    // and writes nothing when the key cannot be created.
    void Store();

    // Every entry that does not begin with the excluding prefix, each
    // followed by "\r\n", in list order; into `text`, which it returns.
    std::string& GetListAsText(std::string& text) const;
    // The entries of a text of "\r\n"-separated lines: blank lines are
    // ignored, others cut to the maximum length (the lines are not trimmed).
    // Unless `countOnly`, the list becomes those entries, at most MaxCount()
    // of them. Returns the number of entries in the text, counted past
    // MaxCount() in count-only mode (so a caller sees that there are too
    // many) and up to what the list took otherwise.
    int SetListFromText(const std::string& text, bool countOnly);
    // Lets the user edit the list as text (EditMruListDlg, with this list's
    // count check); on OK the list becomes the text and is stored.
    void EditMruList();

    // The text cut to the maximum length (whole characters).
    std::string Cut(std::string text) const;
    // Puts `text` at the head, removing an equal entry first and the last
    // entries while the list is full. Returns whether the text was in it.
    bool MoveToHead(const std::string& text);
    // A copy of the entries, in list order.
    std::vector<std::string> Entries() const;
    int GetCount() const;

private:
    std::string ListKeyPath() const;
    bool IsExcluded(const std::string& entry) const;

    mutable std::recursive_mutex m_lock;
    std::string m_excludingPrefix;
    std::string m_listName;
    int m_maxCount = 1000;
    int m_maxStringLength = 50;
    std::string m_instrumentKey;
    std::vector<std::string> m_entries;
};
