#include "platform/ras/PppdLine.h"

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/ras/ModemPort.h"
#include "platform/ras/PppdLaunch.h"
#include "platform/ras/ProcessIdentity.h"
#include "platform/ras/RasErrors.h"
#include "platform/ras/UucpLock.h"

namespace ras {

namespace {

// The modem answers its set-up string at once; a modem that does not is
// not working.
constexpr clk::Ms kInitLimit = 5000;

const char* const kInitFinals[] = {"OK", "ERROR", nullptr};
const char* const kDialFinals[] = {"CONNECT",    "BUSY",  "NO DIALTONE", "NO DIAL TONE", "NO ANSWER",
                                   "NO CARRIER", "ERROR", "DELAYED",     nullptr};

struct DialResult {
    const char* word;
    DWORD code;
};
const DialResult kDialResults[] = {
    {"CONNECT", 0},
    {"BUSY", ERROR_LINE_BUSY},
    {"NO DIALTONE", ERROR_NO_DIALTONE},
    {"NO DIAL TONE", ERROR_NO_DIALTONE},
    {"NO ANSWER", ERROR_NO_ANSWER},
    {"NO CARRIER", ERROR_NO_ANSWER},  // before a connect: nobody came on the line
    {"ERROR", ERROR_HARDWARE_FAILURE},
    {"DELAYED", ERROR_NO_ANSWER},  // the modem holds back a redial of a number nobody answered
};

DWORD DialCode(const std::string& answer) {
    for (const auto& r : kDialResults)
        if (answer.rfind(r.word, 0) == 0) return r.code;
    return ERROR_HARDWARE_FAILURE;
}

struct UniqueFd {
    int fd = -1;
    ~UniqueFd() {
        if (fd >= 0) close(fd);
    }
};

class PppdCall : public LineCall {
  public:
    PppdCall(PppdEntry entry, DialRequest request)
        : m_entry(std::move(entry)), m_request(std::move(request)) {}

    DWORD Run(CallProgress& p) override {
        if (!p.Reach(RASCS_OpenPort)) return ERROR_USER_DISCONNECTION;
        std::string why;
        if (!CheckDialNumber(m_request.number, &why)) {
            std::fprintf(stderr, "quorline: %s\n", why.c_str());
            return ERROR_BAD_DIAL_STRING;
        }
        ModemPort modem;
        // The supervisor starts now, so that its start-up is not between the
        // modem's CONNECT and pppd; it holds the other end of this socket,
        // which ends it, having started nothing, when this call ends before
        // it has the line, and ends pppd when this process ends before the
        // link is up.
        UniqueFd owner;
        if (DWORD e = LaunchSupervisor(p.Folder(), p.Handle(), m_entry.device, m_entry.peer,
                                       PppdOptionsText(m_request.user, m_request.password), &owner.fd))
            return e;
        if (DWORD e = modem.Open(m_entry.device, m_entry.speed)) return e;
        if (!p.Reach(RASCS_PortOpened)) return ERROR_USER_DISCONNECTION;
        // Written down before the dialogue, not after the CONNECT: no
        // pppd's id is kept yet, so nothing lets these locks go but this
        // process.
        p.Keep(kept::kDevice, m_entry.device);
        p.Keep(kept::kLock, modem.locks().front());
        if (modem.locks().size() > 1) p.Keep(kept::kAliasLock, modem.locks()[1]);

        std::string answer;
        for (const auto& init : m_entry.init) {
            switch (modem.Command(p, init, kInitLimit, kInitFinals, &answer)) {
                case ModemPort::Answer::over:
                    return ERROR_USER_DISCONNECTION;
                case ModemPort::Answer::got:
                    if (answer.rfind("OK", 0) == 0) continue;
                    [[fallthrough]];
                default:
                    return ERROR_HARDWARE_FAILURE;  // no answer to init, or ERROR
            }
        }
        if (!p.Reach(RASCS_ConnectDevice)) return ERROR_USER_DISCONNECTION;
        switch (
            modem.Command(p, m_entry.dial + m_request.number, m_entry.answerLimit, kDialFinals, &answer)) {
            case ModemPort::Answer::over:
                return ERROR_USER_DISCONNECTION;
            case ModemPort::Answer::timedOut:
                return ERROR_NO_ANSWER;  // the modem's own wait for a carrier outlasted ours
            case ModemPort::Answer::failed:
                return ERROR_HARDWARE_FAILURE;
            case ModemPort::Answer::got:
                break;
        }
        if (DWORD e = DialCode(answer)) return e;
        if (!p.Reach(RASCS_DeviceConnected) || !p.Reach(RASCS_AllDevicesConnected))
            return ERROR_USER_DISCONNECTION;

        // pppd's locks hold pppd's id from here; the supervisor drops them.
        if (!modem.HandOver()) return ERROR_HARDWARE_FAILURE;
        if (DWORD e = StartPppd(owner.fd, modem.fd(), modem.locks())) return e;
        if (!p.Reach(RASCS_Authenticate)) return ERROR_USER_DISCONNECTION;
        CallRecord outcome;
        const bool ended = p.WaitRecord([&](const CallRecord& r) {
            outcome = r;
            return r.kept.count(kept::kAddress) || r.kept.count(kept::kExit);
        });
        if (!ended) return ERROR_USER_DISCONNECTION;
        // pppd may already have ended when the record is read: after its
        // address line that is a drop, not a link that is up.
        if (outcome.kept.count(kept::kExit))
            return outcome.kept.count(kept::kAddress)
                       ? ERROR_PORT_DISCONNECTED
                       : PppdExitCode(outcome.kept[kept::kExit],
                                      std::strtoul(outcome.kept[kept::kCause].c_str(), nullptr, 10));
        return p.Reach(RASCS_Authenticated) ? 0 : ERROR_USER_DISCONNECTION;
    }

  private:
    PppdEntry m_entry;
    DialRequest m_request;
};

ProcessIdentity Kept(const CallRecord& record, const char* key) {
    auto it = record.kept.find(key);
    return it == record.kept.end() ? ProcessIdentity{} : ProcessIdentity::Parse(it->second);
}

// The process that holds the line: the supervisor, or pppd where the
// supervisor has gone (killed) and pppd runs on.
ProcessIdentity Holder(const CallRecord& record) {
    const ProcessIdentity supervisor = Kept(record, kept::kSupervisor);
    if (supervisor.Alive()) return supervisor;
    return Kept(record, kept::kPppd);
}

}  // namespace

std::string PppdLine::PhonebookPath() {
    return m_phonebook.Path();
}

bool PppdLine::ReadPhonebook(std::vector<PhonebookEntry>* entries, std::string* error) {
    return m_phonebook.Read(entries, error);
}

std::unique_ptr<LineCall> PppdLine::Place(const DialRequest& request, const PhonebookEntry& entry,
                                          CallCounter&) {
    return std::make_unique<PppdCall>(m_phonebook.Find(entry.name), request);
}

bool PppdLine::LineUp(const CallRecord& record) {
    return Holder(record).Alive();
}

void PppdLine::HangUp(const CallRecord& record) {
    // The supervisor ends pppd (SIGTERM, then SIGKILL past a bound) and
    // then itself; a supervisor that has not yet written itself down sees
    // the hang-up in the record and never starts pppd. Without it (killed
    // before pppd ended), pppd, whose real user is ours, gets the SIGTERM,
    // and what the supervisor does after pppd is left to the release here.
    const bool orphan = !Kept(record, kept::kSupervisor).Alive() && record.kept.count(kept::kPppd) &&
                        !record.kept.count(kept::kExit);
    if (orphan) {
        std::lock_guard lock(m_mutex);
        m_orphans.insert(record.handle);
    }
    Holder(record).Signal(SIGTERM);
}

bool PppdLine::PortFree(const CallRecord& record, clk::Activity& activity) {
    if (Holder(record).Alive()) return false;
    std::vector<std::string> locks;
    for (const char* key : {kept::kLock, kept::kAliasLock})
        if (auto it = record.kept.find(key); it != record.kept.end()) locks.push_back(it->second);
    const pid_t pppd = Kept(record, kept::kPppd).pid;
    bool orphan;
    {
        std::lock_guard lock(m_mutex);
        orphan = m_orphans.erase(record.handle) > 0;
    }
    if (!orphan) {
        // A supervisor killed while it ended pppd may leave locks naming pppd.
        for (const auto& lock : locks)
            if (pppd > 0) UucpLock::Remove(lock, pppd);
        return true;
    }
    auto device = record.kept.find(kept::kDevice);
    ModemHangUp::AfterPppd(device == record.kept.end() ? std::string() : device->second, locks, pppd, m_open,
                           [&](long ms) {
                               clk::Wait wait;
                               wait.For(ms, activity);
                           });
    return true;
}

}  // namespace ras
