// The cost of the writes one applied Email page makes: 512 CRegistry writes
// in a row (32 accounts of 16 values), on a hive of its own in a temporary
// folder. Three rounds: into an empty hive, changing every value, and
// writing the same values again; then the file system's floor for the
// changed round: as many times, the hive's bytes written to a new file,
// flushed and renamed over a copy, as any safe store of them must.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/reg/RegApi.h"
#include "settings/Registry.h"

namespace {

constexpr int kAccounts = 32;
constexpr int kFields = 16;

double Apply(int round) {
    CRegistry store("Software\\Kelvane Software\\QuorLine", HKEY_CURRENT_USER);
    const auto start = std::chrono::steady_clock::now();
    for (int a = 0; a < kAccounts; ++a) {
        for (int f = 0; f < kFields; ++f) {
            const std::string name = "Account" + std::to_string(a) + "Field" + std::to_string(f);
            if (f % 4 == 3) {
                store.WriteNumber(name.c_str(), static_cast<DWORD>(a * 100 + f + round));
            } else {
                store.WriteString(name.c_str(), "pop" + std::to_string(a) + ".mail.example.net/" +
                                                    std::string(20 + f, 'a' + f) + std::to_string(round));
            }
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double Floor(const std::string& hive, int writes) {
    std::ifstream in(hive, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string copy = hive + ".floor", temp = copy + ".tmp";
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < writes; ++i) {
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0 || ::close(fd) != 0 || ::rename(temp.c_str(), copy.c_str()) != 0) {
            std::perror("floor");
            return -1;
        }
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
    const double floor = Floor(hive, kAccounts * kFields);
    const auto size = std::filesystem::file_size(hive);
    const int writes = kAccounts * kFields;
    std::printf("new %d %.4f\n", writes, fresh);
    std::printf("changed %d %.4f\n", writes, changed);
    std::printf("unchanged %d %.4f\n", writes, same);
    std::printf("floor %d %.4f\n", writes, floor);
    std::printf("hive_bytes %ju\n", static_cast<uintmax_t>(size));

    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return 0;
}
