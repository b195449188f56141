// Stored passwords: protected on writing, plain only in memory.
#include "settings/Passwords.h"

#include <filesystem>
#include <fstream>

#include "SettingsFixture.h"
#include "settings/ServerEntry.h"

namespace {

// Writes passwords through WritePassword or WriteServerList, then looks at them from three sides:
// the raw registry value, the value read back and the text of the hive file with its .bak copy.
// Values put in with WriteString bypass the protection and stand for plain ones already stored.
// The key file decides the outcome, so some tests replace it through PutKeyFile between a write
// and a read. The word "sesame" in the sample passwords is what the searches of the file look for.
constexpr char kPlain[] = "Open sesame 42";

// Replaces a key that is already there. The mode is set explicitly after writing, so it is exactly
// the one asked for, whatever the process's umask is.
void PutKeyFile(const std::string& path, char fill, std::filesystem::perms perms) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << std::string(32, fill);
    std::filesystem::permissions(path, perms);
}

}  // namespace

using Passwords = SettingsTest;

TEST_F(Passwords, RoundTripStoresOnlyTheProtectedForm) {
    WritePassword(m_reg, settings::kPassword, kPlain);
    CString stored = m_reg.ReadString(settings::kPassword);
    EXPECT_EQ(stored.rfind(kPasswordMarker, 0), 0u) << stored;
    EXPECT_EQ(stored.find(' '), CString::npos);
    // Only visible ASCII without blanks, so the protected form remains a single word inside a
    // server line, which is split at blanks.
    for (unsigned char c : stored) EXPECT_TRUE(c > ' ' && c < 0x7f) << stored;
    EXPECT_EQ(ReadPassword(m_reg, settings::kPassword), kPlain);
    EXPECT_EQ(HiveText().find("sesame"), std::string::npos);
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Passwords, PlainValueOfAnEarlierVersionIsUsedAndStoredProtectedAtItsNextWrite) {
    // Stored without the marker, which is how a plain value is told from a protected one.
    m_reg.WriteString(settings::kPassword, kPlain);
    CString password = ReadPassword(m_reg, settings::kPassword);
    EXPECT_EQ(password, kPlain);

    WritePassword(m_reg, settings::kPassword, password);
    EXPECT_EQ(m_reg.ReadString(settings::kPassword).rfind(kPasswordMarker, 0), 0u);
    EXPECT_EQ(ReadPassword(m_reg, settings::kPassword), kPlain);
    EXPECT_EQ(HiveText().find("sesame"), std::string::npos);
    // Nor does the copy kept from before the write hold it.
    EXPECT_EQ(HiveText(".bak").find("sesame"), std::string::npos) << HiveText(".bak");
}

TEST_F(Passwords, APlainServerPasswordStoredProtectedLeavesNoReadableCopyBehind) {
    m_reg.WriteString("server1", "pop.example.com me Open sesame");
    m_reg.WriteString("server2", "pop.example.net you Open sesame too");
    // The first stays, the second goes: neither password stays readable.
    EXPECT_EQ(WriteServerList(m_reg, {"pop.example.com me Open sesame"}), 1);
    EXPECT_EQ(ReadServerList(m_reg).front().password, "Open sesame");
    EXPECT_EQ(HiveText().find("sesame"), std::string::npos);
    EXPECT_EQ(HiveText(".bak").find("sesame"), std::string::npos) << HiveText(".bak");
}

TEST_F(Passwords, MarkedValueThatDoesNotOpenReadsEmpty) {
    WritePassword(m_reg, settings::kPassword, kPlain);
    CString good = m_reg.ReadString(settings::kPassword);
    // The marker alone, the marker with text that is not base64, with too little behind it, and a
    // good value without its last four characters. Each must give an empty password, not a partial
    // one or the stored text.
    const CString damaged[] = {kPasswordMarker, CString(kPasswordMarker) + "not*base64",
                               CString(kPasswordMarker) + "QUJD", good.substr(0, good.size() - 4)};
    for (const CString& text : damaged) EXPECT_EQ(UnprotectPassword(text), "") << text;

    // Another user's key (or a key made anew) does not open it either.
    PutKeyFile(KeyPath(), 'o', std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    EXPECT_EQ(ReadPassword(m_reg, settings::kPassword), "");
    // A value that does not open is passed over silently; the caller sees just an empty password.
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Passwords, EmptyPasswordIsStoredEmpty) {
    WritePassword(m_reg, settings::kPassword, kPlain);
    // Written over a real password, so the test also shows that the old value does not survive. An
    // empty password gets no marker.
    WritePassword(m_reg, settings::kPassword, "");
    EXPECT_EQ(m_reg.ReadString(settings::kPassword), "");
    EXPECT_EQ(ReadPassword(m_reg, settings::kPassword), "");
}

// With a key file that others can read, nothing is protected, so nothing is
// stored: each write shows the store's box for its value, the user is told
// about the key once, and no password reaches the hive in the clear.
TEST_F(Passwords, KeyReadableByOthersIsRefusedAndWritingFails) {
    // Written directly, past the protection, so that the end of the test can show that a failed
    // write leaves the earlier value alone.
    m_reg.WriteString(settings::kPassword, "earlier");
    m_reg.WriteString("server1", "pop.example.com john earlier");
    PutKeyFile(KeyPath(), 'k',
               std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                   std::filesystem::perms::others_read);

    WritePassword(m_reg, settings::kPassword, kPlain);
    // One box about the key and one about the value. The second follows the first because
    // WritePassword stores nothing when protecting fails.
    ASSERT_EQ(Boxes().size(), 2u);
    EXPECT_EQ(Boxes()[0].caption, "QuorLine");
    EXPECT_NE(Boxes()[0].text.find(KeyPath()), std::string::npos) << Boxes()[0].text;
    EXPECT_EQ(Boxes()[1].text, "Value Password cannot be set.");
    EXPECT_EQ(Boxes()[1].caption, "QuorLine Registry Error");
    EXPECT_EQ(Boxes()[1].style, MB_ICONEXCLAMATION);

    // No entry is stored, hence 0, and only the box for server1 is added: 2 + 1 = 3.
    EXPECT_EQ(WriteServerList(m_reg, {"pop.example.com john Open sesame 42"}), 0);
    ASSERT_EQ(Boxes().size(), 3u) << "the key is told about once";
    EXPECT_EQ(Boxes()[2].text, "Value server1 cannot be set.");

    EXPECT_EQ(m_reg.ReadString(settings::kPassword), "earlier");
    EXPECT_EQ(m_reg.ReadString("server1"), "pop.example.com john earlier");
    EXPECT_EQ(HiveText().find("sesame"), std::string::npos);
    // Reading a marked value under the refused key gives an empty password and adds no box.
    EXPECT_EQ(UnprotectPassword(CString(kPasswordMarker) + "QUJD"), "");
    EXPECT_EQ(Boxes().size(), 3u);
}
