// The Reg* calls: the platform's results, and what reaches the hive file.
#include <gtest/gtest.h>

#include "TempHive.h"
#include "platform/reg/RegApi.h"

namespace {

// The size passed is that of the string without a closing zero, so hello is stored as five bytes
// and queries report five.
LONG Set(HKEY key, const char* name, const std::string& data, DWORD type = REG_SZ) {
    return RegSetValueExA(key, name, 0, type, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
}

// By default the handle may both write and read values; tests about rights pass less. When how is
// given, it receives whether the key was made or was there already. A failure is reported but does
// not end the test.
HKEY Create(const char* path, DWORD access = KEY_SET_VALUE | KEY_QUERY_VALUE, DWORD* how = nullptr) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                              &key, how),
              ERROR_SUCCESS);
    return key;
}

}  // namespace

TEST(RegApi, MissingKeysAndValuesAreNotFoundAndReadingCreatesNothing) {
    TempHive hive;
    // Starts as something other than null, so that the null checked below can only have been set
    // by the failed open.
    HKEY key = reinterpret_cast<HKEY>(1);
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Nowhere", 0, KEY_QUERY_VALUE, &key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(key, nullptr);
    DWORD size = 4;
    BYTE data[4];
    // The predefined root can be queried directly, without opening it first.
    EXPECT_EQ(RegQueryValueExA(HKEY_CURRENT_USER, "Nothing", nullptr, nullptr, data, &size),
              ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(hive.Exists(hive.folder));  // not even the folder

    key = Create("Software\\Here");
    // The answer is the same when the key and its file exist and only the value is missing.
    EXPECT_EQ(RegQueryValueExA(key, "Nothing", nullptr, nullptr, data, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
}

TEST(RegApi, QueriesAnswerWithTypeAndSizeAndRefuseSmallBuffers) {
    TempHive hive;
    HKEY key = Create("Software\\Q");
    ASSERT_EQ(Set(key, "Text", "hello"), ERROR_SUCCESS);

    DWORD type = 0, size = 0;
    // Without a buffer the call succeeds and tells only the type and the size.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, &type, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_SZ);
    EXPECT_EQ(size, 5u);

    char small[4] = {'x', 'x', 'x', 'x'};
    size = sizeof small;
    // Four bytes offered for five: the call fails, but still reports the size needed, so a caller
    // can try again with enough room.
    EXPECT_EQ(RegQueryValueExA(key, "Text", nullptr, nullptr, reinterpret_cast<BYTE*>(small), &size),
              ERROR_MORE_DATA);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(std::string(small, 4), "xxxx");  // nothing written into a buffer that is too small

    char fits[5];
    size = sizeof fits;
    // A buffer of exactly five bytes is enough, as no closing zero is added. That is why the
    // string below is built with the size.
    EXPECT_EQ(RegQueryValueExA(key, "text", nullptr, nullptr, reinterpret_cast<BYTE*>(fits), &size),
              ERROR_SUCCESS);
    EXPECT_EQ(std::string(fits, size), "hello");
    RegCloseKey(key);
}

TEST(RegApi, HandlesKeepTheirRightsAndDieWhenClosed) {
    TempHive hive;
    DWORD how = 0;
    HKEY writer = Create("Software\\H", KEY_SET_VALUE | KEY_CREATE_SUB_KEY, &how);
    EXPECT_EQ(how, REG_CREATED_NEW_KEY);
    // Another spelling of the same path opens the key made above and does not create a second one.
    HKEY again = Create("SOFTWARE\\h", KEY_SET_VALUE, &how);
    EXPECT_EQ(how, REG_OPENED_EXISTING_KEY);
    EXPECT_NE(writer, again);
    EXPECT_EQ(Set(writer, "V", "1"), ERROR_SUCCESS);

    DWORD size = 0;
    // Asking for the size alone already needs the right to query, which this handle was not given.
    EXPECT_EQ(RegQueryValueExA(writer, "V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    HKEY reader = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\H", 0, KEY_QUERY_VALUE, &reader), ERROR_SUCCESS);
    EXPECT_EQ(Set(reader, "V", "2"), ERROR_ACCESS_DENIED);
    // A key opened below an open key.
    HKEY parent = nullptr, child = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_QUERY_VALUE, &parent), ERROR_SUCCESS);
    // The path is relative to the handle passed, so h below Software is the key written to above.
    ASSERT_EQ(RegOpenKeyExA(parent, "h", 0, KEY_QUERY_VALUE, &child), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExA(child, "v", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);

    for (HKEY k : {writer, again, reader, parent, child}) EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
    // Nothing is opened after the loop, so the closed handle cannot have become valid again by
    // being given out anew.
    EXPECT_EQ(RegCloseKey(writer), ERROR_INVALID_HANDLE);
    EXPECT_EQ(Set(writer, "V", "3"), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegQueryValueExA(reinterpret_cast<HKEY>(0x1234567), "V", nullptr, nullptr, nullptr, &size),
              ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegSetValueExA(nullptr, "V", 0, REG_SZ, nullptr, 0), ERROR_INVALID_HANDLE);
}

TEST(RegApi, NamesKeepTheirFirstCaseInTheFile) {
    TempHive hive;
    HKEY key = Create("Software\\Kelvane Software\\QuorLine");
    ASSERT_EQ(Set(key, "LImitedTime", std::string("\x3c\0\0\0", 4), REG_DWORD), ERROR_SUCCESS);
    // 3c is replaced by 3d under the name written first, so the file below has one line for both
    // writes.
    ASSERT_EQ(Set(key, "limitedtime", std::string("\x3d\0\0\0", 4), REG_DWORD), ERROR_SUCCESS);
    RegCloseKey(key);
    // The existing parents keep their spelling in the file; only Numbers is taken from this path.
    key = Create("SOFTWARE\\KELVANE SOFTWARE\\QUORLINE\\Numbers");
    RegCloseKey(key);
    EXPECT_EQ(hive.Text(),
              "REGEDIT4\n\n"
              "[HKEY_CURRENT_USER]\n\n"
              "[HKEY_CURRENT_USER\\Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Kelvane Software]\n\n"
              "[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n"
              "\"LImitedTime\"=dword:0000003d\n\n"
              "[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine\\Numbers]\n\n");
}

TEST(RegApi, KeyNamesThatCannotBeStoredAreRefused) {
    TempHive hive;
    HKEY key = nullptr;
    // An empty part in the middle, at the front or at the end, and a line break, which would tear
    // the section's line in the file.
    for (const char* bad : {"a\\\\b", "\\a", "a\\", "line\nbreak"}) {
        EXPECT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, bad, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
            ERROR_INVALID_PARAMETER)
            << bad;
        // Opening such a name is no error of its own: a key that cannot be stored is simply not
        // found.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, bad, 0, KEY_QUERY_VALUE, &key), ERROR_FILE_NOT_FOUND)
            << bad;
    }
    // The refusal comes before anything is written, so the hive file is not even created.
    EXPECT_FALSE(hive.Exists(hive.path));
}
