#include "app/Demo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/ras/RasApi.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace fs = std::filesystem;

namespace {

// Each call answers after 2 seconds; the outcomes follow one another and
// the last one repeats.
constexpr char kPhonebook[] =
    "# The demonstration line: one entry whose calls go busy, silent (the call's\n"
    "# time limit cuts it), unanswered, and then connect.\n"
    "[Demo ISP]\n"
    "number = 555-0100\n"
    "calls = busy, silent, no-answer, connect\n"
    "answer-after = 2\n"
    "online-for = 0\n"
    "prompt = no\n";

struct Text {
    const char* key;
    const char* name;
    const char* value;
};
struct Number {
    const char* key;
    const char* name;
    DWORD value;
};

// A configured user with a small plan: a prefix, three normal numbers and a
// super number that comes back after every two of them.
const Text kTexts[] = {
    {settings::kSettingsKey, settings::kVersion, settings::kLayoutVersion},
    {settings::kSettingsKey, settings::kConnection, CDemo::kEntry},
    {settings::kNumbersKey, settings::kPrefix, "9"},
    {settings::kNumbersKey, settings::kNormal, "555-0101\r\n555-0102\r\n555-0103"},
    {settings::kNumbersKey, settings::kSuper[0], "555-0190"},
    {settings::kNumbersKey, settings::kAfter, "2"},
};
const Number kNumbers[] = {
    {settings::kSettingsKey, settings::kAutoStartDial, 1},
    {settings::kSettingsKey, settings::kDelay, 2},
    {settings::kSettingsKey, settings::kLimitedTime, 10},
    {settings::kNumbersKey, settings::kRetry, 1},
};

// The folder to remove at exit; never destroyed, so it outlives the exit
// handlers that run before the one that removes it.
std::string& FolderToRemove() {
    static std::string* folder = new std::string;
    return *folder;
}

void RemoveFolder() {
    std::error_code ec;
    if (!FolderToRemove().empty()) fs::remove_all(FolderToRemove(), ec);
}

}  // namespace

bool CDemo::Prepare(std::string* hive, std::string* error) {
    std::error_code ec;
    const fs::path base = fs::temp_directory_path(ec);
    if (ec) {
        *error = "no temporary folder for the demo: " + ec.message();
        return false;
    }
    // A new folder of our own: a name that exists already (ours or anyone
    // else's) is never taken over.
    std::random_device random;
    fs::path folder;
    for (int attempt = 0; attempt < 100 && folder.empty(); ++attempt) {
        const fs::path candidate = base / ("quorline-demo-" + std::to_string(random()));
        if (fs::create_directory(candidate, ec)) folder = candidate;
        if (ec) break;
    }
    if (folder.empty()) {
        *error = "cannot create a folder for the demo in " + base.string() + (ec ? ": " + ec.message() : "");
        return false;
    }
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    m_folder = folder.string();
    // Registered before the Remote Access service exists, so its exit
    // handler (which ends this process's calls) runs first.
    FolderToRemove() = m_folder;
    std::atexit(RemoveFolder);
    std::at_quick_exit(RemoveFolder);  // the ways out that skip the exit handlers

    std::ofstream phonebook(folder / "simulated-line.conf", std::ios::binary);
    phonebook << kPhonebook;
    phonebook.close();
    if (!phonebook) {
        *error = "cannot write the demo's phonebook in " + m_folder;
        return false;
    }
    *hive = (folder / "hkcu.reg").string();
    return true;
}

void CDemo::Seed() {
    ras::SetStateFolder((fs::path(m_folder) / "line-state").string());
    CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
    for (const auto& t : kTexts) reg.WriteString(t.name, t.value, t.key);
    for (const auto& n : kNumbers) reg.WriteNumber(n.name, n.value, n.key);
}

void CDemo::End() {
    // Every connection on the demo's line is the demo's own.
    std::vector<RASCONN> connections(16);
    DWORD bytes = static_cast<DWORD>(connections.size() * sizeof(RASCONN));
    DWORD count = 0;
    connections[0].dwSize = sizeof(RASCONN);
    DWORD result = RasEnumConnectionsA(connections.data(), &bytes, &count);
    if (result == ERROR_BUFFER_TOO_SMALL) {
        connections.resize(count);
        connections[0].dwSize = sizeof(RASCONN);
        result = RasEnumConnectionsA(connections.data(), &bytes, &count);
    }
    if (result != 0) return;
    for (DWORD i = 0; i < count; ++i) RasHangUpA(connections[i].hrasconn);
}
