// A hive of its own for one test: a fresh temporary folder with the hive
// file in a sub-folder that does not exist yet, and a record of every
// message box shown meanwhile (each answered with OK). Header-only, so that
// other areas' tests can use it too.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/reg/RegApi.h"
#include "platform/win/Modal.h"

class TempHive {
  public:
    TempHive();
    ~TempHive();
    TempHive(const TempHive&) = delete;
    TempHive& operator=(const TempHive&) = delete;

    std::string Text() const;  // the hive file as it is now
    void SetText(const std::string& text) const;
    bool Exists(const std::string& path) const;
    std::vector<std::string> Files() const;  // names in the hive's folder

    std::string root;    // the temporary folder
    std::string folder;  // the hive's folder, root + "/quorline"
    std::string path;    // the hive file
    std::vector<modal::Event> boxes;

  private:
    modal::Hook m_previous;
};

inline TempHive::TempHive() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorline-reg-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern;
    folder = root + "/quorline";
    path = folder + "/hkcu.reg";
    reg::SetHivePath(path);
    m_previous = modal::SetHook([this](const modal::Event& e) -> std::optional<int> {
        if (e.kind != modal::Kind::MessageBox) return std::nullopt;
        boxes.push_back(e);
        return IDOK;
    });
}

inline TempHive::~TempHive() {
    modal::SetHook(m_previous);
    reg::SetHivePath("");
    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
}

inline std::string TempHive::Text() const {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline void TempHive::SetText(const std::string& text) const {
    std::filesystem::create_directories(folder);
    std::ofstream(path, std::ios::binary) << text;
}

inline bool TempHive::Exists(const std::string& p) const {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0;
}

inline std::vector<std::string> TempHive::Files() const {
    std::vector<std::string> names;
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        names.push_back(entry.path().filename().string());
    }
    return names;
}
