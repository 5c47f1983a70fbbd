/*
 * Exercises the text form of a registry tree in both directions, through WriteRegistryText and
 * ParseRegistryText. One test builds a tree in memory, writes it, parses the text and compares the
 * two; the others start from text: an export in the registry editor's style, empty text, a table
 * of damaged texts and names at the size limits. Lookups go from the root down a list of key
 * names, and long section names are built by depth. A refused text must report its line and a
 * reason and leave the output tree without keys.
 */
#include <gtest/gtest.h>

#include "Platform/registry/RegistryText.h"

namespace tolk {
namespace {

// Gives null both when the path leads to no key and when the key lacks the value, so null alone
// doesn't tell which was missing. An empty name asks for the key's default value, which the text
// writes as @.
const RegistryValue* ValueAt(const RegistryNode& root, const std::vector<std::string>& path,
                             const std::string& name) {
    const RegistryNode* node = root.FindKey(path);
    return node ? node->FindValue(name) : nullptr;
}

// "\k\k..." with `depth` key names.
std::string DeepPath(size_t depth) {
    std::string path;
    // Each step adds its own leading backslash, so the result can follow HKEY_LOCAL_MACHINE
    // directly: depth 2 gives \k\k and depth 0 gives nothing.
    for (size_t i = 0; i < depth; ++i) path += "\\k";
    return path;
}

TEST(RegistryText, EveryKindOfValueSurvivesWriteAndParse) {
    RegistryNode root;
    // The root node stands for HKEY_LOCAL_MACHINE: the tests that parse sections under that name
    // look them up by paths starting at Software.
    RegistryNode& key = root.AddSubKey("Software").AddSubKey("Halvor");
    key.SetValue("", RegistryValue::FromString("default"));
    key.SetValue("Path \"quoted\" \\ back", RegistryValue::FromString("C:\\dir\\\"x\""));
    key.SetValue("Unicode", RegistryValue::FromString("Druck \xC3\xBC 14,5 \xE2\x84\x83"));
    // Unescaped, this break would end the line in the middle of the quotes, and the parser refuses
    // an unterminated string. The writer has to find another form for it.
    key.SetValue("Two lines", RegistryValue::FromString("first\nsecond"));
    // Raw bytes without a closing zero. Reading must give back just these two and not add one.
    key.SetValue("No terminator", RegistryValue{RegistryType::String, {'a', 'b'}});
    key.SetValue("Expand", RegistryValue::FromString("$TOLK_HOME/x", RegistryType::ExpandString));
    key.SetValue("Multi", RegistryValue::FromMultiString({"A", "Bee", ""}));
    key.SetValue("Log", RegistryValue::FromDword(0xFFFFFFFE));
    // Two bytes can't fill the eight digits of the dword form, yet both the type and the short
    // length must come back.
    key.SetValue("Short dword", RegistryValue{RegistryType::Dword, {1, 2}});
    // As two-digit bytes with commas between them this is 299 characters of data, far longer than
    // the other values here.
    key.SetValue("Long binary", RegistryValue::FromBinary(std::vector<uint8_t>(100, 0xAB)));
    key.SetValue("Empty binary", RegistryValue::FromBinary({}));
    // The type is cast from its number instead of named, and it must come back unchanged with the
    // eight bytes.
    key.SetValue("Qword", RegistryValue{static_cast<RegistryType>(0xb), {1, 0, 0, 0, 0, 0, 0, 0}});
    // A key without values or subkeys has to be written as a section of its own, or it would be
    // lost. Adding it here also needs the reference `key` to stay valid, since its values are read
    // again below.
    root.AddSubKey("Empty key");

    std::string text = WriteRegistryText(root);
    RegistryNode parsed;
    RegistryParseError error;
    ASSERT_TRUE(ParseRegistryText(text, parsed, error)) << error.line << ": " << error.reason;
    // Writing the parsed tree again also compares the order and spelling of names, which the
    // lookups below ignore.
    EXPECT_EQ(WriteRegistryText(parsed), text);

    for (const auto& v : key.Values()) {
        // Asks in different letter case from the one stored, so this passes only if key names
        // match regardless of case.
        const RegistryValue* read = ValueAt(parsed, {"software", "HALVOR"}, v.name);
        ASSERT_NE(read, nullptr) << v.name;
        EXPECT_EQ(*read, v.value) << v.name;
    }
    EXPECT_NE(parsed.FindSubKey("Empty key"), nullptr);
    EXPECT_NE(text.find("\"Log\"=dword:fffffffe\n"), std::string::npos);
    EXPECT_NE(text.find("@=\"default\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"Path \\\"quoted\\\" \\\\ back\"=\"C:\\\\dir\\\\\\\"x\\\"\"\n"),
              std::string::npos);
}

TEST(RegistryText, ReadsWhatTheRegistryEditorWrites) {
    // Gathers the liberties a reader must accept: a UTF-8 byte order mark, CRLF line ends, a
    // comment, the root key in lower case, a backslash before the closing bracket, hex data
    // continued on a second line, and blanks around the equals sign and after the value.
    std::string text =
        "\xEF\xBB\xBFWindows Registry Editor Version 5.00\r\n"
        "\r\n"
        "; exported by hand\r\n"
        "[hkey_local_machine\\Software\\Halvor\\Instruments\\]\r\n"
        "@=\"psi\"\r\n"
        "\"Names\"=hex(7):41,00,\\\r\n"
        "  42,00,00\r\n"
        "\"Factor\" = \"14.5\"   \r\n"
        "\r\n"
        "[HKEY_LOCAL_MACHINE\\Software\\Halvor\\Instruments]\r\n"
        "\"factor\"=\"1.0\"\r\n";
    RegistryNode root;
    RegistryParseError error;
    ASSERT_TRUE(ParseRegistryText(text, root, error)) << error.line << ": " << error.reason;
    std::vector<std::string> path{"Software", "Halvor", "Instruments"};
    EXPECT_EQ(ValueAt(root, path, "")->Text(), "psi");
    // The bytes 41,00,42,00,00 split at the zeros into "A" and "B", and the empty string after
    // them ends the list.
    EXPECT_EQ(ValueAt(root, path, "NAMES")->Strings(), (std::vector<std::string>{"A", "B"}));
    // A repeated section adds to its key; a repeated value replaces the first
    // one and keeps its name.
    EXPECT_EQ(ValueAt(root, path, "Factor")->Text(), "1.0");
    // Index 2 because the default value and Names were read first. The later "factor" took over
    // this slot and was not appended as a fourth value.
    EXPECT_EQ(root.FindKey(path)->Values()[2].name, "Factor");
}

TEST(RegistryText, EmptyTextIsAnEmptyRegistry) {
    RegistryNode root;
    RegistryParseError error;
    EXPECT_TRUE(ParseRegistryText("", root, error));
    EXPECT_TRUE(ParseRegistryText("\n  \n", root, error));
    EXPECT_TRUE(root.SubKeys().empty());
}

TEST(RegistryText, DamageIsRejectedWithItsLine) {
    const std::string header = "Windows Registry Editor Version 5.00\n\n";
    const std::string key = "[HKEY_LOCAL_MACHINE\\Software]\n";
    struct Case {
        std::string text;
        int line;
    } cases[] = {
        {"REGEDIT4\n", 1},
        {"garbage\x01\x02", 1},
        {header + "\"a\"=\"b\"\n", 3},
        {header + "[HKEY_LOCAL_MACHINE\\Software\n", 3},
        {header + "[HKEY_CURRENT_USER\\Software]\n", 3},
        {header + "[-HKEY_LOCAL_MACHINE\\Software]\n", 3},
        {header + "[HKEY_LOCAL_MACHINE\\a\\\\b]\n", 3},
        {header + key + "\"a\"=-\n", 4},
        {header + key + "\"a\"=\"unterminated\n", 4},
        {header + key + "\"a\"=\"C:\\Program Files\"\n", 4},
        {header + key + "\"a\"=\"b\" trailing\n", 4},
        {header + key + "\"a\"\"b\"\n", 4},
        {header + key + "name=\"b\"\n", 4},
        {header + key + "\"a\"=dword:123456789\n", 4},
        {header + key + "\"a\"=dword:xyz\n", 4},
        {header + key + "\"a\"=dword:\n", 4},
        {header + key + "\"a\"=hex:01,2g\n", 4},
        {header + key + "\"a\"=hex:01,\n", 4},
        {header + key + "\"a\"=hex:100\n", 4},
        {header + key + "\"a\"=hex(zz):01\n", 4},
        {header + key + "\"a\"=hex(2:01\n", 4},
        {header + key + "\"a\"=hex:01,\\\n", 4},
        {header + key + "\"a\"=hex:01,\\\n  02,\\\n  xx\n", 6},
        {header + key + "\"a\"=text\n", 4},
        // The registry's own forms only: eight digits to a dword, two to a byte.
        {header + key + "\"a\"=dword:1\n", 4},
        {header + key + "\"a\"=dword:0000001\n", 4},
        {header + key + "\"a\"=hex:1,02\n", 4},
        {header + key + "\"a\"=hex(2):001\n", 4},
        {header + key + std::string("\"a\"=\"b\0c\"\n", 10), 4},
        {header + key + std::string("\"a\0\"=\"b\"\n", 10), 4},
        // Beyond the registry's limits.
        {header + "[HKEY_LOCAL_MACHINE\\" + std::string(256, 'k') + "]\n", 3},
        {header + "[HKEY_LOCAL_MACHINE" + DeepPath(513) + "]\n", 3},
        {header + key + "\"" + std::string(16384, 'v') + "\"=\"b\"\n", 4},
    };
    for (const auto& c : cases) {
        RegistryNode root;
        RegistryParseError error;
        EXPECT_FALSE(ParseRegistryText(c.text, root, error)) << c.text;
        EXPECT_EQ(error.line, c.line) << c.text;
        EXPECT_FALSE(error.reason.empty()) << c.text;
        // Many cases have a good Software section before the damaged line, so an empty tree here
        // means that nothing read before the fault is handed out.
        EXPECT_TRUE(root.SubKeys().empty()) << c.text;
    }
}

// Every part sits at its limit: 511 short keys plus the accented one make 512 levels, and the
// value name has 16383 characters, one fewer than the name refused above.
TEST(RegistryText, NamesUpToTheRegistryLimitsAreRead) {
    // Key names count characters, not bytes: 255 two-byte letters are one
    // name of 255 characters.
    std::string accented;
    // The finished name is 510 bytes long, so a limit counted in bytes would refuse it.
    for (int i = 0; i < 255; ++i) accented += "\xC3\xA9";
    const std::string valueName(16383, 'v');
    std::string text = "Windows Registry Editor Version 5.00\n\n[HKEY_LOCAL_MACHINE" +
                       DeepPath(511) + "\\" + accented + "]\n\"" + valueName +
                       "\"=dword:0000002a\n";
    RegistryNode root;
    RegistryParseError error;
    ASSERT_TRUE(ParseRegistryText(text, root, error)) << error.line << ": " << error.reason;
    std::vector<std::string> path(511, "k");
    path.push_back(accented);
    const RegistryValue* value = ValueAt(root, path, valueName);
    ASSERT_NE(value, nullptr);
    // Hexadecimal 2a is 2 * 16 + 10 = 42.
    EXPECT_EQ(value->Dword(), 42u);
    RegistryNode again;
    // The writer's output for names this long must be acceptable to the parser too.
    EXPECT_TRUE(ParseRegistryText(WriteRegistryText(root), again, error)) << error.reason;
}

}  // namespace
}  // namespace tolk
