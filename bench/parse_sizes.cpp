// Parse times of large inputs, which must grow in step with their size: a
// hive of 50 MB whose values are all in one key (parsed, then read through
// the store the first time), and 1 MB of simulated-line sections. A hive
// the store refuses to read (over its cap) is reported as refused, with the
// store's box text. And a number-list file of 99,999 numbers imported, once
// written on one line and once a number a line: the two within 2x.
// Usage: bench_parse_sizes [MEGABYTES_OF_HIVE]
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "config/NumberList.h"
#include "platform/afx/File.h"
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

    std::string line;
    size_t sections = 0;
    while (line.size() < (size_t{1} << 20))
        line += "[Entry " + std::to_string(sections++) + "]\nnumber = 555\n";
    std::vector<std::string> problems;
    size_t entries = 0;
    const double phonebook = Seconds([&] { entries = ras::ParseSimulatedPhonebook(line, &problems).size(); });

    // The same numbers, blank-separated on one line and one a line.
    constexpr int kNumbers = 99999;
    std::string oneLine, lines;
    for (int i = 0; i < kNumbers; ++i) {
        const std::string number = "0" + std::to_string(5550000 + i);
        oneLine += (i ? " " : "") + number;
        lines += number + "\r\n";
    }
    double imported[2] = {};
    size_t numbers[2] = {};
    for (int i = 0; i < 2; ++i) {
        std::ofstream(path, std::ios::binary) << (i ? lines : oneLine);
        imported[i] = Seconds([&] {
            CStdioFile file;
            if (!file.Open(path.c_str(), CFile::modeRead | CFile::typeText)) return;
            const CString normal = numberlist::ReadNumbers(file);
            numbers[i] = static_cast<size_t>(std::count(normal.begin(), normal.end(), '\n'));
        });
    }
    std::filesystem::remove_all(folder, ignored);

    std::printf("hive_parse %zu_MB %zu_values %.3f\n", megabytes, values, parse);
    if (refused.empty()) {
        std::printf("hive_first_read %zu_MB %.3f\n", megabytes, read);
    } else {
        for (char& c : refused) c = c == '\n' ? ' ' : c;
        std::printf("hive_first_read %zu_MB refused after %.3f: %s\n", megabytes, read, refused.c_str());
    }
    std::printf("line_sections 1_MB %zu_sections %.3f\n", entries, phonebook);
    std::printf("import_one_line %zu_numbers %.3f\n", numbers[0], imported[0]);
    std::printf("import_a_line_each %zu_numbers %.3f\n", numbers[1], imported[1]);
    return last.empty() && refused.empty() ? 1 : 0;
}
