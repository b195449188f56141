// Where the hive lives: chosen once on the command line, else by the
// environment, else the user's configuration folder.
#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/reg/HiveFile.h"
#include "platform/reg/RegApi.h"

namespace reg {

namespace {

struct Chosen {
    std::mutex mutex;
    std::string path;
};
// Never destroyed: threads may still ask while the process exits.
Chosen& TheChosen() {
    static Chosen* chosen = new Chosen;
    return *chosen;
}

std::string ConfigFolder() {
    // Only an absolute XDG_CONFIG_HOME counts; a relative one is to be ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && xdg[0] == '/') return xdg;
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config";
    passwd entry{};
    passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(getuid(), &entry, buffer, sizeof buffer, &found) == 0 && found && found->pw_dir) {
        return std::string(found->pw_dir) + "/.config";
    }
    return ".config";
}

}  // namespace

void SetHivePath(const std::string& path) {
    std::lock_guard lock(TheChosen().mutex);
    TheChosen().path = path;
}

std::string HivePath() {
    {
        std::lock_guard lock(TheChosen().mutex);
        if (!TheChosen().path.empty()) return TheChosen().path;
    }
    if (const char* env = std::getenv("QUORLINE_HIVE"); env && *env) return env;
    return ConfigFolder() + "/quorline/hkcu.reg";
}

std::string ResolvedHivePath() {
    const std::string target = HiveTarget(HivePath());
    const size_t slash = target.find_last_of('/');
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    // The folder exists for a hive in use; one that does not yet is made
    // later under the name given, which is then made absolute.
    std::unique_ptr<char, decltype(&std::free)> folder(::realpath(FolderOf(target).c_str(), nullptr),
                                                       &std::free);
    std::string base = folder ? folder.get() : FolderOf(target);
    if (base[0] != '/') {
        char here[PATH_MAX];
        if (::getcwd(here, sizeof here)) base = std::string(here) + "/" + base;
    }
    return (base == "/" ? base : base + "/") + name;
}

std::string HiveRefusal() {
    return RefusalOf(ResolvedHivePath());
}

std::string HiveFolder() {
    return FolderOf(ResolvedHivePath());
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

void MakeFolders(const std::string& folder) {
    for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
        ::mkdir(folder.substr(0, slash).c_str(), 0700);
        if (slash == std::string::npos) break;
    }
}

}  // namespace reg
