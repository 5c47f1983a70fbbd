// Reads the registry file text. Every deviation from the written form is an
// error with its line number: a damaged file must be reported, never guessed.
#include <charconv>
#include <string_view>

#include "Platform/registry/RegistryText.h"
#include "Platform/text/Format.h"

namespace tolk {

namespace {

// The result is a view into the same characters; text of blanks alone gives an empty view.
std::string_view TrimLeft(std::string_view s) {
    size_t start = s.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view{} : s.substr(start);
}

std::string_view TrimRight(std::string_view s) {
    size_t end = s.find_last_not_of(" \t");
    return end == std::string_view::npos ? std::string_view{} : s.substr(0, end + 1);
}

std::string_view Trim(std::string_view s) {
    return TrimRight(TrimLeft(s));
}

// Parses all of `digits` as a hexadecimal number of `minDigits` to
// `maxDigits` digits.
bool ParseHex(std::string_view digits, size_t minDigits, size_t maxDigits, uint32_t& number) {
    if (digits.empty() || digits.size() < minDigits || digits.size() > maxDigits) return false;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number, 16);
    // from_chars stops at the first character that is no hex digit, so the end is compared too:
    // "2g" would otherwise pass as 2. It takes no sign, blank or "0x" prefix for an unsigned
    // number.
    return ec == std::errc{} && end == digits.data() + digits.size();
}

// A single pass over the text, line by line. Sections move m_current to their key and value lines
// fill that key; the first failure stores its reason and unwinds through `return false`. It refers
// to the caller's text and root, which must outlive it, and it is meant for one Run.
class Parser {
public:
    Parser(const std::string& text, RegistryNode& root) : m_text(text), m_root(root) {}

    bool Run(RegistryParseError& error) {
        // Skips a UTF-8 byte order mark, which would otherwise be taken as part of the header
        // line.
        if (m_text.starts_with("\xEF\xBB\xBF")) m_pos = 3;
        bool ok = ParseLines();
        if (!ok) {
            error = {m_lineNumber, m_reason};
            // Drops the keys read before the error, so that a caller never gets half a registry.
            m_root = RegistryNode();
        }
        return ok;
    }

private:
    // The header test comes before the one for comments, so a comment above the header is an
    // error, while blank lines there are not. A text of blank lines alone succeeds with an empty
    // tree.
    bool ParseLines() {
        std::string_view line;
        bool headerSeen = false;
        while (NextLine(line)) {
            std::string_view trimmed = Trim(line);
            if (trimmed.empty()) continue;
            if (!headerSeen) {
                if (trimmed != kRegistryFileHeader)
                    return Fail("the file does not start with the registry header");
                headerSeen = true;
            } else if (trimmed.front() == ';') {
                continue;
            } else if (trimmed.front() == '[') {
                if (!ParseSection(trimmed)) return false;
            } else if (!ParseValueLine(trimmed)) {
                return false;
            }
        }
        return true;
    }

    // Gives the next line without its "\n" or "\r\n". The line number grows here, so continuation
    // lines of hex data are counted as well.
    bool NextLine(std::string_view& line) {
        if (m_pos >= m_text.size()) return false;
        size_t end = m_text.find('\n', m_pos);
        if (end == std::string::npos) end = m_text.size();
        line = std::string_view(m_text).substr(m_pos, end - m_pos);
        if (line.ends_with('\r')) line.remove_suffix(1);
        // After a last line without a newline this is one past the size, which the test at the top
        // accepts as the end.
        m_pos = end + 1;
        ++m_lineNumber;
        return true;
    }

    bool TooLarge() {
        return Fail(Format("value data over the limit of %zu bytes (1 MiB)", kMaxValueDataBytes));
    }

    // Returns false so that callers can write `return Fail(...)`.
    bool Fail(std::string reason) {
        m_reason = std::move(reason);
        return false;
    }

    // Makes the key and its missing parents at once, so a section without values still leaves a
    // key. A lone "[" fails the first test, which keeps `size() - 2` from wrapping.
    bool ParseSection(std::string_view line) {
        if (line.back() != ']') return Fail("a key section without its closing ']'");
        std::string_view inner = line.substr(1, line.size() - 2);
        if (inner.starts_with('-')) return Fail("a key deletion has no place in a stored registry");
        // Without a backslash find gives npos and the whole text is the hive; the path is then
        // empty and the section means the root.
        std::string_view hive = inner.substr(0, inner.find('\\'));
        if (!EqualsNoCase(std::string(hive), kLocalMachineHive)) {
            return Fail("a key outside HKEY_LOCAL_MACHINE");
        }
        std::string path(inner.substr(hive.size()));
        // Removes just the one separator after the hive, leaving the rest for SplitKeyPath to
        // judge.
        if (path.starts_with('\\')) path.erase(0, 1);
        std::vector<std::string> names;
        if (SplitKeyPath(path, names) != RegistryStatus::Ok) return Fail("an invalid key path");
        m_current = &m_root;
        for (const auto& name : names) m_current = &m_current->AddSubKey(name);
        return true;
    }

    // Takes the line apart from the left: name, '=', data. "@" leaves `name` empty, which is the
    // default value.
    bool ParseValueLine(std::string_view line) {
        if (!m_current) return Fail("a value before the first key section");
        std::string name;
        if (line.front() == '@') {
            line.remove_prefix(1);
        } else if (!ParseQuoted(line, name)) {
            return false;
        }
        line = TrimLeft(line);
        if (!line.starts_with('=')) return Fail("a value name without '='");
        RegistryValue value;
        if (!ParseData(Trim(line.substr(1)), value)) return false;
        if (!IsValidValueName(name)) return Fail("an invalid value name");
        // Hex data is already stopped while it is read; this catches quoted text that is too long.
        if (value.data.size() > kMaxValueDataBytes) return TooLarge();
        m_current->SetValue(name, std::move(value));
        return true;
    }

    // Reads a quoted, escaped text from the front of `rest` and consumes it.
    bool ParseQuoted(std::string_view& rest, std::string& text) {
        if (!rest.starts_with('"'))
            return Fail("a value line that does not start with '@' or '\"'");
        // Starts after the opening quote. An escaped quote is stepped over below, so the text
        // "a\"b" ends at its last quote and yields a"b. `rest` is shortened only on success.
        for (size_t i = 1; i < rest.size(); ++i) {
            char c = rest[i];
            if (c == '"') {
                rest.remove_prefix(i + 1);
                return true;
            }
            if (c == '\0') return Fail("a NUL byte in quoted text");
            if (c == '\\') {
                if (i + 1 == rest.size() || (rest[i + 1] != '\\' && rest[i + 1] != '"')) {
                    return Fail("a backslash in quoted text that is not followed by '\\' or '\"'");
                }
                c = rest[++i];
            }
            text += c;
        }
        return Fail("quoted text without its closing '\"'");
    }

    bool ParseData(std::string_view data, RegistryValue& value) {
        if (data.starts_with('"')) {
            std::string text;
            if (!ParseQuoted(data, text)) return false;
            // ParseQuoted has consumed the text, so what is left in `data` must be blank.
            if (!Trim(data).empty()) return Fail("text after the closing '\"'");
            value = RegistryValue::FromString(text);
            return true;
        }
        if (data.starts_with("dword:")) {
            uint32_t number = 0;
            // "dword:0000002a" gives 42; a shorter "dword:2a" is refused.
            if (!ParseHex(data.substr(6), 8, 8, number))
                return Fail("a dword that is not exactly 8 hex digits");
            value = RegistryValue::FromDword(number);
            return true;
        }
        if (data.starts_with("hex")) return ParseHexData(data.substr(3), value);
        if (data == "-") return Fail("a value deletion has no place in a stored registry");
        return Fail("value data that is neither text, dword nor hex");
    }

    // After "hex": ":" for binary data or "(N):" for type N, then bytes.
    bool ParseHexData(std::string_view data, RegistryValue& value) {
        // Kept when no "(N)" follows. N is hexadecimal, so "(10)" means type 16, and a number
        // without a named type is accepted as it stands.
        uint32_t type = static_cast<uint32_t>(RegistryType::Binary);
        if (data.starts_with('(')) {
            size_t close = data.find(')');
            if (close == std::string_view::npos ||
                !ParseHex(data.substr(1, close - 1), 1, 8, type)) {
                return Fail("an invalid hex(N) type");
            }
            data.remove_prefix(close + 1);
        }
        if (!data.starts_with(':')) return Fail("hex data without ':'");
        // Copied into a string because the joined lines no longer form one stretch of the text.
        std::string bytes(data.substr(1));
        if (!JoinContinuationLines(bytes)) return false;
        value.type = static_cast<RegistryType>(type);
        return ParseHexBytes(bytes, value.data);
    }

    // Appends the lines that a trailing backslash continues.
    bool JoinContinuationLines(std::string& bytes) {
        // Tests again after each joined line, as that line may itself be continued. `01,02,\`
        // followed by `  03` becomes "01,02,03". Trimming the next line keeps blanks after its
        // backslash from hiding it.
        while (!bytes.empty() && bytes.back() == '\\') {
            bytes.pop_back();
            std::string_view next;
            if (!NextLine(next)) return Fail("hex data continued past the end of the file");
            bytes += Trim(next);
        }
        return true;
    }

    // An empty list is valid and gives a value of no bytes. An error in a continued list carries
    // the number of its last line, since all its lines are joined before this runs.
    bool ParseHexBytes(std::string_view list, std::vector<uint8_t>& bytes) {
        list = Trim(list);
        while (!list.empty()) {
            size_t comma = list.find(',');
            uint32_t byte = 0;
            // With no comma left, substr takes the rest of the list. An empty item, as in
            // "01,,02", fails the two-digit rule.
            if (!ParseHex(Trim(list.substr(0, comma)), 2, 2, byte)) {
                return Fail("hex data that is not a list of two-digit bytes");
            }
            bytes.push_back(static_cast<uint8_t>(byte));
            if (bytes.size() > kMaxValueDataBytes) return TooLarge();
            if (comma == std::string_view::npos) break;
            list.remove_prefix(comma + 1);
            // Needed because the loop would otherwise end quietly on the empty rest after a final
            // comma.
            if (Trim(list).empty()) return Fail("hex data that ends with ','");
        }
        return true;
    }

    const std::string& m_text;
    RegistryNode& m_root;
    // Points into the tree under m_root; null until the first section, which is how a value before
    // it is noticed.
    RegistryNode* m_current = nullptr;
    size_t m_pos = 0;
    int m_lineNumber = 0;
    std::string m_reason;
};

}  // namespace

// Empties `root` first, so nothing the caller had in it mixes with the text's keys.
bool ParseRegistryText(const std::string& text, RegistryNode& root, RegistryParseError& error) {
    root = RegistryNode();
    return Parser(text, root).Run(error);
}

}  // namespace tolk
