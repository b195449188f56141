// CRegistry over the hive: what is read back, what is stored, and the boxes.
#include "settings/Registry.h"

#include <gtest/gtest.h>

#include "platform/reg/RegApi.h"
#include "reg/TempHive.h"

namespace {

// Exercises CRegistry against a hive file of its own for each test; the TempHive comes first so
// that the store's reads and writes go there and its message boxes are collected. Most checks
// write through one store and read through another or look at the file's text. StoredSize and
// SetRaw go past CRegistry to the registry functions, for what the class does not show or would
// not write itself.
constexpr const char* kKey = "Software\\Kelvane Software\\QuorLine";

// Passing no data buffer asks for the size alone. A result of 0 means a missing key or value,
// since a stored empty string still counts its terminating NUL and gives 1.
DWORD StoredSize(const char* name) {
    HKEY key = nullptr;
    DWORD size = 0;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return 0;
    const LONG rc = RegQueryValueExA(key, name, nullptr, nullptr, nullptr, &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? size : 0;
}

// Stores the bytes exactly as given, with no terminating NUL added, and creates the key if needed.
// A failed ASSERT here leaves only this helper, not the calling test.
void SetRaw(const char* name, DWORD type, const std::string& data) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                             static_cast<DWORD>(data.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

}  // namespace

TEST(Registry, MissingKeyReadsEmptyAndCreatesNothing) {
    TempHive hive;
    CRegistry store(kKey, HKEY_CURRENT_USER);
    EXPECT_EQ(store.ReadString("Name"), "");
    EXPECT_EQ(store.ReadNumber("LimitedTime"), 0u);
    // The last argument names another key for this one call, under the same root; it is missing as
    // well.
    EXPECT_EQ(store.ReadString("Default", "RemoteAccess"), "");
    // Reading must not leave even the hive's folder behind.
    EXPECT_FALSE(hive.Exists(hive.folder));
    EXPECT_TRUE(hive.boxes.empty());
}

TEST(Registry, WritingCreatesTheWholePathAndReadsBack) {
    TempHive hive;
    CRegistry store(kKey, HKEY_CURRENT_USER);
    const struct {
        const char* name;
        CString text;
    } strings[] = {
        {"Plain", "dialer"},
        {"Empty", ""},
        {"Escapes", "back\\slash \"quoted\" tab\there \x01\x1f\x7f"},
        {"Lines", "first\r\nsecond\r\n"},
        {"Utf8",
         "Gr\xC3\xBC\xC3\x9F"
         "e"},
        {"Longest", CString(CRegistry::kMaxString, 'x')},
    };
    // "Longest" has exactly kMaxString characters, the greatest length still accepted; one more is
    // refused in the test for too long strings.
    for (const auto& s : strings) store.WriteString(s.name, s.text);
    const struct {
        const char* name;
        DWORD number;
    } numbers[] = {{"Zero", 0}, {"LimitedTime", 60}, {"Top", 0xFFFFFFFFu}};
    for (const auto& n : numbers) store.WriteNumber(n.name, n.number);
    store.WriteString("Default", "Line A", "RemoteAccess");

    // A fresh store reads what the file holds.
    CRegistry reader(kKey, HKEY_CURRENT_USER);
    for (const auto& s : strings) EXPECT_EQ(reader.ReadString(s.name), s.text) << s.name;
    for (const auto& n : numbers) EXPECT_EQ(reader.ReadNumber(n.name), n.number) << n.name;
    EXPECT_EQ(reader.ReadString("Default", "RemoteAccess"), "Line A");
    EXPECT_EQ(StoredSize("Empty"), 1u);  // a value, not a missing one
    const std::string text = hive.Text();
    // The keys above the settings key get sections of their own, although only the full path was
    // asked for. The last text is a value line: line breaks are written as escapes, so each value
    // stays on one line of the file.
    for (const char* section :
         {"[HKEY_CURRENT_USER\\Software]\n", "[HKEY_CURRENT_USER\\Software\\Kelvane Software]\n",
          "[HKEY_CURRENT_USER\\RemoteAccess]\n", "\"Lines\"=\"first\\r\\nsecond\\r\\n\"\n"}) {
        EXPECT_NE(text.find(section), std::string::npos) << section;
    }
    EXPECT_TRUE(hive.boxes.empty());
}

TEST(Registry, NamesAreMatchedWithoutRegardToCase) {
    TempHive hive;
    CRegistry writer("SOFTWARE\\kelvane software\\QUORLINE", HKEY_CURRENT_USER);
    // The spelling of the first write is the one the file keeps.
    writer.WriteNumber("LImitedTime", 45);
    CRegistry store(kKey, HKEY_CURRENT_USER);
    EXPECT_EQ(store.ReadNumber("LimitedTime"), 45u);
    store.WriteNumber("limitedtime", 50);
    EXPECT_EQ(writer.ReadNumber("LIMITEDTIME"), 50u);
    // 50 is 0x32. The later write as "limitedtime" changed the number but neither renamed the
    // value nor added a second one.
    EXPECT_NE(hive.Text().find("\"LImitedTime\"=dword:00000032"), std::string::npos) << hive.Text();
}

TEST(Registry, TooLongStringIsRefusedWithItsBoxAndTheOldValueStays) {
    TempHive hive;
    CRegistry store(kKey, HKEY_CURRENT_USER);
    // The length is checked before the key is made, so this refused write must not leave "NotMade"
    // in the file.
    store.WriteString("Elsewhere", CString(CRegistry::kMaxString + 1, 'y'), "Software\\NotMade");
    store.WriteString("Name", "old");
    store.WriteString("Name", CString(CRegistry::kMaxString + 1, 'y'));
    EXPECT_EQ(store.ReadString("Name"), "old");
    EXPECT_EQ(hive.Text().find("NotMade"), std::string::npos);
    // One box for each of the two refused writes; storing "old" between them shows none.
    ASSERT_EQ(hive.boxes.size(), 2u);
    for (const modal::Event& box : hive.boxes) {
        EXPECT_EQ(box.text, "The being registered string is too long.");
        EXPECT_EQ(box.caption, "Registry Error");
        EXPECT_EQ(box.style, MB_ICONEXCLAMATION);
        EXPECT_EQ(box.owner, nullptr);
    }
}

TEST(Registry, ValueThatCannotBeSetIsReportedForEachWrite) {
    TempHive hive;
    // The hive's folder cannot be made: a file stands where it would be.
    hive.SetText("");
    // The path now runs through the file just written as if it were a folder, so no write can
    // succeed.
    reg::SetHivePath(hive.path + "/sub/hkcu.reg");
    CRegistry store(kKey, HKEY_CURRENT_USER);
    store.WriteString("Server", "pop.example.net");
    store.WriteNumber("Port", 110);
    // Each failed write is reported, with no limit to one box as there is for a refused password
    // key.
    ASSERT_EQ(hive.boxes.size(), 2u);
    EXPECT_EQ(hive.boxes[0].text, "Value Server cannot be set.");
    EXPECT_EQ(hive.boxes[1].text, "Value Port cannot be set.");
    for (const modal::Event& box : hive.boxes) {
        EXPECT_EQ(box.caption, "QuorLine Registry Error");
        EXPECT_EQ(box.style, MB_ICONEXCLAMATION);
        EXPECT_EQ(box.owner, nullptr);
    }
}

// Reading a string does not look at the type: it takes the bytes up to the first NUL. Reading a
// number needs both REG_DWORD and exactly four bytes. So "Long", a REG_DWORD of eight bytes, gives
// the string "\x01" but the number 0, and "FourChars" has the right size but the wrong type.
TEST(Registry, ReadingTakesOnlyWhatFitsItsType) {
    TempHive hive;
    const struct {
        const char* name;
        DWORD type;
        // A std::string built with an explicit length, where needed, keeps the NUL bytes that a
        // plain literal would end at.
        std::string data;
        // A string over the limit reads as empty, not as its first kMaxString characters.
        CString asString;
        // 0 stands for a value that does not fit. In "Number" the bytes 3c 00 00 00 are
        // little-endian for 60.
        DWORD asNumber;
    } cases[] = {
        {"FourChars", REG_SZ, "abcd", "abcd", 0},  // a string is never a number
        {"Digits", REG_SZ, "60", "60", 0},
        {"WithNul", REG_SZ, std::string("ab\0cd", 5), "ab", 0},
        {"Short", REG_BINARY, "\x01\x02", "\x01\x02", 0},
        {"Long", REG_DWORD, std::string("\x01\0\0\0\0\0\0\0", 8), "\x01", 0},
        {"TooBig", REG_SZ, std::string(CRegistry::kMaxString + 1, 'z'), "", 0},
        {"Number", REG_DWORD, std::string("\x3c\0\0\0", 4), "\x3c", 60},
    };
    for (const auto& c : cases) SetRaw(c.name, c.type, c.data);
    CRegistry store(kKey, HKEY_CURRENT_USER);
    for (const auto& c : cases) {
        EXPECT_EQ(store.ReadString(c.name), c.asString) << c.name;
        EXPECT_EQ(store.ReadNumber(c.name), c.asNumber) << c.name;
    }
}
