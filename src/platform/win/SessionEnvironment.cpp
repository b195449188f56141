#include "platform/win/SessionEnvironment.h"

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

extern char** environ;

namespace win {
namespace {

// An address no bus answers at: connecting fails at once, and nothing is launched.
constexpr char kNoBus[] = "unix:path=/nonexistent/quorline-no-session-bus";

std::mutex g_mutex;
// What each variable we changed was when we started (nothing: unset).
std::map<std::string, std::optional<std::string>>& Originals() {
    static auto* originals = new std::map<std::string, std::optional<std::string>>;  // never destroyed
    return *originals;
}

constexpr const char* kNoise[] = {
    "QStandardPaths: XDG_RUNTIME_DIR not set",
    "QObject::connect: No such signal QPlatformNativeInterface::systemTrayWindowChanged",
};

// Sets (value) or removes (null) a variable for this process only; the
// programs it starts get it back as it was.
void SetOwnEnvironment(const char* name, const char* value) {
    std::lock_guard lock(g_mutex);
    if (!Originals().count(name)) {
        const char* was = std::getenv(name);
        Originals()[name] = was ? std::optional<std::string>(was) : std::nullopt;
    }
    if (value)
        setenv(name, value, 1);
    else
        unsetenv(name);
}

}  // namespace

void GuardSessionBus() {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address && *address) return;
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        struct stat st {};
        if (::stat((std::string(runtime) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return;
    }
    SetOwnEnvironment("DBUS_SESSION_BUS_ADDRESS", kNoBus);
}

std::vector<std::string> LaunchEnvironment() {
    std::lock_guard lock(g_mutex);
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        if (!Originals().count(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : Originals())
        if (value) env.push_back(name + "=" + *value);
    return env;
}

bool IsToolkitNoise(const std::string& text) {
    for (const char* noise : kNoise)
        if (text.rfind(noise, 0) == 0) return true;
    return false;
}

}  // namespace win
