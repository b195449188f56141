// Parse times of large inputs, which must grow in step with their size: a
// hive of 50 MB whose values are all in one key (parsed, then read through
// the store the first time), and 1 MB of simulated-line sections. A hive
// the store refuses to read (over its cap) is reported as refused, with the
// store's box text.
// Usage: bench_parse_sizes [MEGABYTES_OF_HIVE]
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/ras/SimulatedPhonebook.h"
#include "platform/reg/HiveText.h"
#include "platform/reg/RegApi.h"
#include "platform/win/Modal.h"
#include "settings/Registry.h"

namespace {

template <class F>
double Seconds(F f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 50;
    std::string hive = "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kelvane Software\\QuorLine]\n";
    size_t values = 0;
    while (hive.size() < megabytes << 20) {
        const std::string n = std::to_string(values++);
        hive += "\"Value" + n + "\"=\"pop.mail.example.net/user" + n + "\"\n";
    }
    std::string error;
    std::optional<reg::Hive> parsed;  // kept, as the store keeps it: freeing it is not timed
    const double parse = Seconds([&] { parsed = reg::ParseHive(hive, &error); });
    if (!parsed) return std::fprintf(stderr, "not parsed: %s\n", error.c_str()), 1;

    std::string folder = (std::filesystem::temp_directory_path() / "quorline-bench-XXXXXX").string();
    if (!mkdtemp(folder.data())) return 1;
    const std::string path = folder + "/hkcu.reg";
    std::ofstream(path, std::ios::binary) << hive;
    reg::SetHivePath(path);
    // The store's boxes are answered here: a bench has no window to show them in.
    std::string refused;
    modal::SetHook([&refused](const modal::Event& e) -> std::optional<int> {
        if (e.kind != modal::Kind::MessageBox) return std::nullopt;
        if (refused.empty()) refused = e.text;
        return modal::DefaultAnswer(e.style);
    });
    CString last;
    const double read = Seconds([&] {
        last = CRegistry("Software\\Kelvane Software\\QuorLine", HKEY_CURRENT_USER).ReadString("Value0");
    });
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);

    std::string line;
    size_t sections = 0;
    while (line.size() < (size_t{1} << 20))
        line += "[Entry " + std::to_string(sections++) + "]\nnumber = 555\n";
    std::vector<std::string> problems;
    size_t entries = 0;
    const double phonebook = Seconds([&] { entries = ras::ParseSimulatedPhonebook(line, &problems).size(); });

    std::printf("hive_parse %zu_MB %zu_values %.3f\n", megabytes, values, parse);
    if (refused.empty()) {
        std::printf("hive_first_read %zu_MB %.3f\n", megabytes, read);
    } else {
        for (char& c : refused) c = c == '\n' ? ' ' : c;
        std::printf("hive_first_read %zu_MB refused after %.3f: %s\n", megabytes, read, refused.c_str());
    }
    std::printf("line_sections 1_MB %zu_sections %.3f\n", entries, phonebook);
    return last.empty() && refused.empty() ? 1 : 0;
}
