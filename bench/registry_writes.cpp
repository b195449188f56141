// The cost of registry writes, on a hive of its own in a temporary folder.
//
// Rounds of the writes one applied Email page makes: 512 CRegistry writes in
// a row (32 accounts of 16 values): into an empty hive, changing every value,
// and writing the same values again.
//
// Then single writes on a big hive (2,500 keys of 16 values), taking turns
// write by write: one that changes a value, the floor (the hive's bytes as
// that write left them, written to a new file in the same folder, flushed and
// renamed over a file of their own), and one that writes the same value
// again. Each prints one line per write: "big_changed|floor|big_unchanged
// SECONDS".
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "platform/reg/RegApi.h"
#include "settings/Registry.h"

namespace {

constexpr const char* kKey = "Software\\Kelvane Software\\QuorLine";
constexpr int kAccounts = 32;
constexpr int kFields = 16;
constexpr int kBigKeys = 2500;
constexpr int kBigWrites = 40;

double Seconds(const std::function<void()>& run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::string FieldName(int account, int field) {
    return "Account" + std::to_string(account) + "Field" + std::to_string(field);
}

std::string FieldText(int account, int field, int round) {
    return "pop" + std::to_string(account) + ".mail.example.net/" + std::string(20 + field, 'a' + field) +
           std::to_string(round);
}

double Apply(int round) {
    CRegistry store(kKey, HKEY_CURRENT_USER);
    return Seconds([&] {
        for (int a = 0; a < kAccounts; ++a) {
            for (int f = 0; f < kFields; ++f) {
                const std::string name = FieldName(a, f);
                if (f % 4 == 3) {
                    store.WriteNumber(name.c_str(), static_cast<DWORD>(a * 100 + f + round));
                } else {
                    store.WriteString(name.c_str(), FieldText(a, f, round));
                }
            }
        }
    });
}

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// What any program storing these bytes safely does at the least.
void StoreFloor(const std::string& path, const std::string& bytes) {
    const std::string temp = path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) &&
              ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    ok = ok && ::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::exit(3);
}

void BigHive(const std::string& hive) {
    {
        std::ofstream out(hive, std::ios::binary);
        out << "REGEDIT4\n\n";
        for (int k = 0; k < kBigKeys; ++k) {
            out << "[HKEY_CURRENT_USER\\" << kKey << "\\Big\\Key" << k << "]\n";
            for (int f = 0; f < kFields; ++f)
                out << '"' << FieldName(k, f) << "\"=\"" << FieldText(k, f, 0) << "\"\n";
            out << '\n';
        }
    }
    const std::string key = std::string(kKey) + "\\Big\\Key" + std::to_string(kBigKeys / 2);
    CRegistry store(key.c_str(), HKEY_CURRENT_USER);
    store.ReadString("Account0Field0");  // the first parse is not a write's cost
    const std::string floorFile = hive + ".floor";
    for (int i = 1; i <= kBigWrites; ++i) {
        const std::string text = FieldText(0, 0, i);
        std::printf("big_changed %.6f\n", Seconds([&] { store.WriteString("Account0Field0", text); }));
        const std::string bytes = FileText(hive);
        std::printf("floor %.6f\n", Seconds([&] { StoreFloor(floorFile, bytes); }));
        std::printf("big_unchanged %.6f\n", Seconds([&] { store.WriteString("Account0Field0", text); }));
        if (store.ReadString("Account0Field0") != text) std::exit(4);
    }
    std::printf("big_values %d\n", kBigKeys * kFields);
    std::printf("big_bytes %ju\n", static_cast<uintmax_t>(std::filesystem::file_size(hive)));
}

}  // namespace

int main() {
    std::string folder = (std::filesystem::temp_directory_path() / "quorline-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    const std::string hive = folder + "/quorline/hkcu.reg";
    reg::SetHivePath(hive);

    const double fresh = Apply(1);
    const double changed = Apply(2);
    const double same = Apply(2);
    const auto size = std::filesystem::file_size(hive);
    const int writes = kAccounts * kFields;
    std::printf("new %d %.4f\n", writes, fresh);
    std::printf("changed %d %.4f\n", writes, changed);
    std::printf("unchanged %d %.4f\n", writes, same);
    std::printf("hive_bytes %ju\n", static_cast<uintmax_t>(size));

    const std::string big = folder + "/big/hkcu.reg";
    std::filesystem::create_directories(folder + "/big");
    reg::SetHivePath(big);
    BigHive(big);

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
