// The hive file format: what is written, what is read back, what other tools
// may write, and what is not a hive.
#include <gtest/gtest.h>

#include "platform/reg/HiveText.h"
#include "platform/reg/RegApi.h"

using reg::FormatHive;
using reg::Hive;
using reg::ParseHive;

namespace {

// Lowest byte first, as a REG_DWORD is stored: 60 gives 3c 00 00 00. Each cast keeps the low eight
// bits of the shifted number.
std::string Dword(DWORD n) {
    return std::string{char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
}

// Null when either the key or the value is missing, so a test that uses the result unchecked
// counts on both being there.
const reg::Value* Find(const Hive& hive, const std::string& key, const std::string& name) {
    const reg::Key* k = hive.Find(key);
    return k ? k->Find(name) : nullptr;
}

}  // namespace

TEST(HiveText, WritesThePinnedFormatAndReadsItBack) {
    Hive hive;
    reg::Key& key = hive.Create("Software\\Kelvane Software\\QuorLine");
    key.Set("LimitedTime", REG_DWORD, Dword(60));
    // The literal is split before the "e" because \x9F followed by e would be read as one longer
    // hex escape. The last byte, E9, is not valid UTF-8 on its own: bytes above 7f must pass
    // through as they are, in whatever encoding.
    key.Set("Name", REG_SZ,
            "a\\b\"c\r\n\td\x01\x7f Gr\xC3\xBC\xC3\x9F"
            "e\xE9");
    key.Set("Empty", REG_SZ, "");
    key.Set("Nul", REG_SZ, std::string("x\0y", 3));
    key.Set("Blob", REG_BINARY, std::string("\x00\xff", 2));
    key.Set("Short", REG_DWORD, "ab");  // not four bytes: kept as hex
    // The value with an empty name is the key's default, written as @.
    key.Set("", REG_SZ, "default");
    hive.Create("software\\Other");  // takes the case of the parent that exists

    const std::string text = FormatHive(hive);
    // Pins the order as well: parents come before their children, though just the deepest key was
    // asked for, and values stay in the order they were set, unsorted.
    EXPECT_EQ(text,
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER]\n\n"
              "[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Kelvane Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"
              "\"LimitedTime\"=dword:0000003c\n"
              "\"Name\"=\"a\\\\b\\\"c\\r\\n\\td\\x01\\x7f Gr\xC3\xBC\xC3\x9F"
              "e\xE9\"\n"
              "\"Empty\"=\"\"\n"
              "\"Nul\"=\"x\\x00y\"\n"
              "\"Blob\"=hex(3):00,ff\n"
              "\"Short\"=hex(4):61,62\n"
              "@=\"default\"\n\n"
              "[HKEY_CURRENT_USER\\Software\\Other]\n\n");

    std::string error;
    const auto back = ParseHive(text, &error);
    ASSERT_TRUE(back) << error;
    // Writing what was parsed must give the same text again, which also covers the values not
    // looked at one by one below.
    EXPECT_EQ(FormatHive(*back), text);
    // Keys and values are found whatever the case of their letters. An empty string must be found
    // as a value, not taken for a missing one.
    const reg::Value* empty = Find(*back, "SOFTWARE\\kelvane software\\quorline", "EMPTY");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->type, REG_SZ);
    EXPECT_EQ(empty->data, "");
    // Two bytes do not fit the dword: form, so the type survives through the 4 in hex(4).
    EXPECT_EQ(Find(*back, "Software\\Kelvane Software\\QuorLine", "Short")->type, REG_DWORD);
}

TEST(HiveText, ReadsWhatOtherToolsWrite) {
    // Differs from what FormatHive writes in many ways: a byte order mark, CRLF line ends, a
    // comment, blanks after a section, capital hex digits, a value continued on the next line, and
    // a dword of fewer than eight digits.
    const std::string text =
        "\xEF\xBB\xBFREGEDIT4\r\n"
        "\r\n"
        "; written by hand\r\n"
        "[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]  \r\n"
        "\"Interval\"=dword:0000000A\r\n"
        "\"Raw\"=hex:01,02,\\\r\n"
        "  03\r\n"
        "[hkey_current_user\\SOFTWARE\\kelvane software\\quorline]\r\n"
        "\"interval\"=dword:1f\r\n"
        "\"Text\"=\"tab\\there\"\r\n";
    std::string error;
    const auto hive = ParseHive(text, &error);
    ASSERT_TRUE(hive) << error;
    // Missing parents exist; a repeated section and value merge, the first
    // spelling of a name stays and the last data win.
    ASSERT_TRUE(hive->Find("Software\\Kelvane Software"));
    // Paths leave out HKEY_CURRENT_USER. The parent keeps the spelling of the first section, not
    // the SOFTWARE of the repeated one.
    EXPECT_EQ(hive->Find("Software")->path, "Software");
    const reg::Value* interval = Find(*hive, "software\\kelvane software\\quorline", "INTERVAL");
    ASSERT_TRUE(interval);
    EXPECT_EQ(interval->name, "Interval");
    EXPECT_EQ(interval->data, Dword(0x1f));
    // The backslash joins the next line and its leading blanks are skipped, giving three bytes. A
    // plain hex: without a number means REG_BINARY.
    EXPECT_EQ(Find(*hive, "Software\\Kelvane Software\\QuorLine", "Raw")->data, "\x01\x02\x03");
    EXPECT_EQ(Find(*hive, "Software\\Kelvane Software\\QuorLine", "Raw")->type, REG_BINARY);
    EXPECT_EQ(Find(*hive, "Software\\Kelvane Software\\QuorLine", "Text")->data, "tab\there");
}

TEST(HiveText, RefusesWhatIsNotAHive) {
    const std::string head = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software]\n";
    const struct {
        std::string text;
        int line;
    } cases[] = {
        {"Windows Registry Editor Version 5.00\n", 1},
        {"", 1},
        {"REGEDIT4\n\"a\"=\"b\"\n", 2},
        {"REGEDIT4\n[HKEY_LOCAL_MACHINE\\Software]\n", 2},
        {"REGEDIT4\n[HKEY_CURRENT_USERX]\n", 2},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\a\\\\b]\n", 2},
        {"REGEDIT4\n[HKEY_CURRENT_USER\\a\n", 2},
        {head + "\"a\"=\"unclosed\n", 4},
        {head + "\"a\"=\"bad \\q escape\"\n", 4},
        {head + "\"a\"=\"short \\x1\"\n", 4},
        {head + "\"a\"=\"b\" trailing\n", 4},
        {head + "\"a\" \"b\"\n", 4},
        {head + "\"a\"=dword:123456789\n", 4},
        {head + "\"a\"=dword:xyz\n", 4},
        {head + "\"a\"=hex:01,\n", 4},
        {head + "\"a\"=hex:01,1g\n", 4},
        {head + "\"a\"=hex(zz):01\n", 4},
        {head + "\"a\"=hex:01,\\\n", 4},
        {head + "\"a\"=-\n", 4},
        {head + "garbage\n", 4},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(ParseHive(c.text, &error)) << c.text;
        EXPECT_EQ(error.rfind("line " + std::to_string(c.line) + ":", 0), 0u) << c.text << " -> " << error;
    }
}

TEST(HiveText, AParseGivesBackEveryValueByteForByte) {
    // Each value as a line of the file, and the bytes it must hold after a
    // parse, and again after writing and parsing that once more.
    const struct {
        // These are values that tidying would change: zero bytes at the end of a string, a
        // REG_DWORD of five bytes, and types with no bytes at all.
        std::string line;
        DWORD type;
        std::string data;
    } cases[] = {
        {"\"v\"=\"x\\x00\\x00\\x00\"", REG_SZ, std::string("x\0\0\0", 4)},
        {"\"v\"=\"\\x00\"", REG_SZ, std::string(1, '\0')},
        {"\"v\"=hex(1):41,00,00", REG_SZ, std::string("A\0\0", 3)},
        {"\"v\"=hex(1):", REG_SZ, ""},
        {"\"v\"=hex(4):01,02,03,04,05", REG_DWORD, "\x01\x02\x03\x04\x05"},
        {"\"v\"=hex(0):", REG_NONE, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string text = "REGEDIT4\n\n[HKEY_CURRENT_USER\\K]\n" + c.line + "\n";
        // The first round parses the line above, the next two what FormatHive made of it. The
        // spelling may change on the way, say from hex(1) to a quoted string, but type and bytes
        // may not.
        for (int round = 0; round < 3; ++round) {
            std::string error;
            const auto hive = ParseHive(text, &error);
            ASSERT_TRUE(hive) << error;
            const reg::Value* v = Find(*hive, "K", "v");
            ASSERT_TRUE(v);
            EXPECT_EQ(v->type, c.type);
            EXPECT_EQ(v->data, c.data);
            text = FormatHive(*hive);
        }
    }
}

TEST(HiveText, EachSectionMakesRoomForItsOwnValuesOnlyIndentedOrNot) {
    // Section lines with blanks before them are sections all the same: the
    // room a key makes ahead must not count the values of the keys after it
    // (with 20,000 such sections that was gigabytes and minutes).
    std::string text = "REGEDIT4\r\n";
    constexpr int kSections = 200;
    for (int i = 0; i < kSections; ++i)
        text += "\r\n  [HKEY_CURRENT_USER\\Software\\K" + std::to_string(i) + "]\r\n\"v\"=\"x\"\r\n";
    std::string error;
    auto hive = ParseHive(text, &error);
    ASSERT_TRUE(hive) << error;
    for (int i = 0; i < kSections; ++i) {
        const reg::Key* key = hive->Find("Software\\K" + std::to_string(i));
        ASSERT_NE(key, nullptr) << i;
        ASSERT_EQ(key->values().size(), 1u) << i;
        // Each key holds one value. A count that ran on past the indented section lines would make
        // room for 200 values in K0, 199 in K1 and so on, about 20,000 in all, growing with the
        // square of the number of sections.
        EXPECT_LE(key->values().capacity(), 2u) << "key " << i << " made room for the values of later keys";
    }
}
