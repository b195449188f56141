#include "platform/ras/SimulatedLine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/ras/RasErrors.h"
#include "platform/reg/RegApi.h"

namespace ras {

namespace {

constexpr clk::Ms kForever = 3600 * 1000;
constexpr size_t kMaxPhonebook = 1024 * 1024;

// One call: its outcome was chosen when it was placed.
class SimulatedCall : public LineCall {
  public:
    SimulatedCall(SimulatedOutcome outcome, clk::Ms answerAfter, bool credentialsAccepted)
        : m_outcome(outcome), m_answerAfter(answerAfter), m_accepted(credentialsAccepted) {}

    DWORD Run(CallProgress& p) override {
        if (!p.Reach(RASCS_OpenPort) || !p.Reach(RASCS_PortOpened) || !p.Reach(RASCS_ConnectDevice))
            return ERROR_USER_DISCONNECTION;
        if (!p.Wait(m_answerAfter)) return ERROR_USER_DISCONNECTION;
        if (m_outcome.silent) {
            while (p.Wait(kForever)) {
            }
            return ERROR_USER_DISCONNECTION;
        }
        const ErrorInfo* error = m_outcome.code ? FindError(m_outcome.code) : nullptr;
        if (error && error->stage == Stage::Device) return m_outcome.code;
        if (!p.Reach(RASCS_DeviceConnected) || !p.Reach(RASCS_AllDevicesConnected) ||
            !p.Reach(RASCS_Authenticate))
            return ERROR_USER_DISCONNECTION;
        if (m_outcome.code) return m_outcome.code;
        if (!m_accepted) return ERROR_AUTHENTICATION_FAILURE;
        if (!p.Reach(RASCS_Authenticated)) return ERROR_USER_DISCONNECTION;
        return 0;
    }

  private:
    SimulatedOutcome m_outcome;
    clk::Ms m_answerAfter;
    bool m_accepted;
};

bool ReadWhole(int fd, std::string* text) {
    char buffer[8192];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text->append(buffer, static_cast<size_t>(n));
        if (text->size() > kMaxPhonebook) return false;
    }
}

// Writes the demo phonebook unless a file is there already (another
// process may create it at the same moment).
bool CreateDemo(const std::string& path, std::string* error) {
    const std::string folder = path.substr(0, path.find_last_of('/'));
    for (size_t slash = folder.find('/', 1); slash != std::string::npos; slash = folder.find('/', slash + 1))
        mkdir(folder.substr(0, slash).c_str(), 0700);
    mkdir(folder.c_str(), 0700);
    const std::string temp = path + ".new-" + std::to_string(getpid());
    const int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
    const size_t size = std::strlen(kDemoPhonebook);
    bool ok = fd >= 0 && write(fd, kDemoPhonebook, size) == static_cast<ssize_t>(size);
    if (fd >= 0 && close(fd) != 0) ok = false;
    // link() never replaces a file that appeared meanwhile.
    if (ok && link(temp.c_str(), path.c_str()) != 0 && errno != EEXIST) ok = false;
    if (!ok) *error = "cannot create the phonebook " + path + ": " + std::strerror(errno);
    unlink(temp.c_str());
    return ok;
}

}  // namespace

std::string SimulatedLine::PhonebookPath() {
    std::lock_guard lock(m_mutex);
    if (m_path.empty()) {
        const std::string path = reg::HiveFolder() + "/simulated-line.conf";
        char* real = realpath(path.c_str(), nullptr);
        m_path = real ? real : path;
        std::free(real);
    }
    return m_path;
}

bool SimulatedLine::Load(std::string* error) {
    const std::string path = m_path.empty() ? reg::HiveFolder() + "/simulated-line.conf" : m_path;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        if (!CreateDemo(path, error)) return false;
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    }
    if (fd < 0) {
        *error = "cannot read the phonebook " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    fstat(fd, &st);
    const std::string stamp = std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino) + ":" +
                              std::to_string(st.st_size) + ":" + std::to_string(st.st_mtim.tv_sec) + "." +
                              std::to_string(st.st_mtim.tv_nsec);
    if (stamp == m_stamp) {
        close(fd);
        return true;
    }
    std::string text;
    const bool read = S_ISREG(st.st_mode) && ReadWhole(fd, &text);
    close(fd);
    if (!read) {
        *error = "cannot read the phonebook " + path;
        return false;
    }
    std::vector<std::string> problems;
    m_entries = ParseSimulatedPhonebook(text, &problems);
    m_stamp = stamp;
    // Told once for each version of the file.
    for (const auto& p : problems)
        std::fprintf(stderr, "quorline: %s: %s; skipped\n", path.c_str(), p.c_str());
    return true;
}

bool SimulatedLine::ReadPhonebook(std::vector<PhonebookEntry>* entries, std::string* error) {
    std::lock_guard lock(m_mutex);
    if (!Load(error)) return false;
    entries->clear();
    for (const auto& e : m_entries) entries->push_back(e.entry);
    return true;
}

std::unique_ptr<LineCall> SimulatedLine::Place(const DialRequest& request, const PhonebookEntry& entry,
                                               CallCounter& counter) {
    SimulatedEntry sim;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& e : m_entries)
            if (e.entry.name == entry.name) sim = e;
    }
    // Each list of outcomes counts its own calls.
    const std::vector<SimulatedOutcome>* calls = &sim.calls;
    std::string key = "entry\t" + entry.name;
    for (const auto& [number, list] : sim.numberCalls) {
        if (number == request.number) {
            calls = &list;
            key = "number\t" + entry.name + "\t" + number;
        }
    }
    SimulatedOutcome outcome;
    if (!calls->empty()) {
        const std::uint64_t n = counter.Next(key);
        outcome = (*calls)[std::min<std::uint64_t>(n, calls->size() - 1)];
    }
    const bool accepted = (sim.user.empty() || sim.user == request.user) &&
                          (sim.password.empty() || sim.password == request.password);
    return std::make_unique<SimulatedCall>(outcome, sim.answerAfter, accepted);
}

}  // namespace ras
