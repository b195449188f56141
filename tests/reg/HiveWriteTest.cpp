// What a write costs and stores on a big hive: one that changes nothing
// copies nothing and leaves every file alone; one that changes a value
// formats only its key again, and the file is the whole hive all the same.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "Allocations.h"
#include "TempHive.h"
#include "platform/reg/HiveText.h"
#include "platform/reg/RegApi.h"

namespace {

constexpr const char* kBase = "Software\\Kelvane Software\\QuorLine\\Accounts";
constexpr int kKeys = 2500, kFields = 16;  // 40,000 values

std::string KeyPath(int k) {
    return std::string(kBase) + "\\Account" + std::to_string(k);
}

std::string BigHive() {
    std::string text = "REGEDIT4\n\n";
    for (int k = 0; k < kKeys; ++k) {
        text += "[HKEY_CURRENT_USER\\" + KeyPath(k) + "]\n";
        for (int f = 0; f < kFields; ++f) {
            text += "\"Field" + std::to_string(f) + "\"=\"pop" + std::to_string(k) + ".example.net\"\n";
        }
        text += '\n';
    }
    return text;
}

LONG Set(HKEY key, const std::string& name, const std::string& data) {
    return RegSetValueExA(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size()));
}

HKEY Open(const std::string& path) {
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_SET_VALUE | KEY_QUERY_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    return key;
}

struct Stamp {
    ino_t ino = 0;
    timespec mtime{}, ctime{};
    explicit Stamp(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) == 0) ino = st.st_ino, mtime = st.st_mtim, ctime = st.st_ctim;
    }
    bool operator==(const Stamp& o) const {
        return ino == o.ino && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec &&
               ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
    }
};

}  // namespace

TEST(HiveWrite, OnABigHiveAWriteCopiesNothingAndOneThatChangesNothingLeavesTheFilesAlone) {
    TempHive hive;
    hive.SetText(BigHive());
    HKEY key = Open(KeyPath(kKeys / 2));
    ASSERT_EQ(Set(key, "Field3", "first"), ERROR_SUCCESS);  // parses the file, and keeps a .bak
    const Stamp file(hive.path), bak(hive.path + ".bak");
    ASSERT_NE(bak.ino, 0u);

    {
        allocations::Counting counting;
        EXPECT_EQ(Set(key, "Field3", "first"), ERROR_SUCCESS);
        if (allocations::Counted()) {
            EXPECT_LT(counting.count(), 64u) << counting.count();
        }
    }
    EXPECT_TRUE(Stamp(hive.path) == file);
    EXPECT_TRUE(Stamp(hive.path + ".bak") == bak);
    EXPECT_FALSE(hive.Exists(hive.path + ".tmp"));

    {
        allocations::Counting counting;
        EXPECT_EQ(Set(key, "Field3", "second"), ERROR_SUCCESS);
        if (allocations::Counted()) {
            EXPECT_LT(counting.count(), 64u) << counting.count();
        }
    }
    EXPECT_FALSE(Stamp(hive.path) == file);
    std::string error;
    const auto stored = reg::ParseHive(hive.Text(), &error);
    ASSERT_TRUE(stored) << error;
    EXPECT_EQ(stored->Find(KeyPath(kKeys / 2))->Find("Field3")->data, "second");
    EXPECT_EQ(stored->Find(KeyPath(kKeys - 1))->values().size(), size_t{kFields});
    RegCloseKey(key);
    if (!allocations::Counted()) GTEST_SKIP() << "the address sanitizer's allocator counts no allocation";
}

TEST(HiveWrite, EachWriteStoresWhatAFullFormatOfTheHiveWrites) {
    TempHive hive;
    reg::Hive model;  // the same changes, formatted whole every time
    const struct {
        std::string path, name, data;
    } writes[] = {
        {KeyPath(1), "Server", "pop.example.net"},   // new key and parents
        {KeyPath(1), "Port", "110"},                 // new value in a formatted key
        {KeyPath(2), "Server", "pop2.example.net"},  // new key beside it
        {KeyPath(1), "Server", "pop1.example.net"},  // changed value
        {KeyPath(1), "Server", "pop1.example.net"},  // the same again
        {kBase, "", "default"},                      // a parent's own value
        {KeyPath(2), "Server", "line\nbreak"},       // an escaped one
        {"Software\\Other", "Name", "x"},            // a key sorted before the others
    };
    for (const auto& w : writes) {
        SCOPED_TRACE(w.path + " " + w.name);
        HKEY key = Open(w.path);
        ASSERT_EQ(Set(key, w.name, w.data), ERROR_SUCCESS);
        RegCloseKey(key);
        model.Create(w.path).Set(w.name, REG_SZ, w.data);
        EXPECT_EQ(hive.Text(), reg::FormatHive(model));
    }
    EXPECT_TRUE(hive.boxes.empty());
}

TEST(HiveWrite, TheLinesFormattedBeforeAChangeAreWipedWithIt) {
    // A password written into the file by hand, stored protected at start.
    reg::Hive hive;
    reg::Key& key = hive.Create(KeyPath(0));
    key.Set("Password", REG_SZ, "in the clear");
    reg::FormatChangedHive(hive);
    const std::string& formatted = key.formatted();
    ASSERT_NE(formatted.find("in the clear"), std::string::npos);
    const std::string_view buffer(formatted.data(), formatted.capacity());
    key.Set("Password", REG_SZ, "protected");
    EXPECT_TRUE(formatted.empty());
    EXPECT_EQ(buffer.find("clear"), std::string_view::npos);
}
