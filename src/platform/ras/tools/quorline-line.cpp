// quorline-line: looks at and acts on the Remote Access line from outside
// the program, for tests and for people trying the program: the phonebook,
// the connections, drops, and connections made as another program would.
#include <string.h>

#include <QCoreApplication>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock/Clock.h"
#include "platform/ras/RasApi.h"
#include "platform/ras/RasErrors.h"
#include "platform/ras/Service.h"
#include "platform/reg/RegApi.h"
#include "settings/Passwords.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

namespace {

const char kUsage[] =
    "Usage: quorline-line [--hive FILE] [--line NAME] COMMAND\n"
    "       quorline-line --help | --version\n"
    "Commands:\n"
    "  entries                      list the phonebook: entry and number\n"
    "  list                         list the connections: handle, entry, state, age\n"
    "  connect ENTRY [NUMBER]       make a connection of ENTRY that is up at once,\n"
    "                               as if another program had dialled it\n"
    "  dial ENTRY [NUMBER] [--leave] [--timeout SECONDS]\n"
    "                               dial ENTRY as a program would, with the user name and\n"
    "                               password of the hive, and wait for the outcome;\n"
    "                               --leave: end at once, leaving the call in progress\n"
    "  drop HANDLE|ENTRY            drop the line of a connection (the program that dialled\n"
    "                               it puts up its reconnect prompt)\n"
    "  hangup HANDLE|ENTRY          hang a call up\n";

// The exit status tells scripts what went wrong: 2 for a bad command line or line name, 1 for a
// command that failed.
int Usage() {
    std::fputs(kUsage, stderr);
    return 2;
}

// The number always follows the text, so a code without a message still reads as "Error (N)".
std::string ErrorText(DWORD code) {
    char text[256];
    std::string s = RasGetErrorStringA(code, text, sizeof text) == 0 ? text : "Error";
    return s + " (" + std::to_string(code) + ")";
}

int Fail(DWORD code) {
    std::fprintf(stderr, "quorline-line: %s\n", ErrorText(code).c_str());
    return 1;
}

// A live call named by its handle (0x... or decimal) or by its entry.
bool FindCall(const std::string& name, ras::CallRecord* found) {
    std::vector<ras::CallRecord> calls;
    if (DWORD e = ras::Service::Get().Connections(&calls)) {
        Fail(e);
        return false;
    }
    // from_chars knows no "0x" prefix, so it is skipped here and picks base 16 instead.
    const bool hex = name.rfind("0x", 0) == 0 || name.rfind("0X", 0) == 0;
    HRASCONN handle = 0;
    const char* begin = name.data() + (hex ? 2 : 0);
    auto [end, ec] = std::from_chars(begin, name.data() + name.size(), handle, hex ? 16 : 10);
    // The whole name must be digits: "12ab" stops at the a and can then only match as an entry
    // name.
    const bool isHandle = ec == std::errc() && end == name.data() + name.size();
    // The first call that matches either way is taken, so with several calls of one entry only the
    // handle singles one out.
    for (const auto& c : calls) {
        if ((isHandle && c.handle == handle) || c.entry == name) {
            *found = c;
            return true;
        }
    }
    std::fprintf(stderr, "quorline-line: no call \"%s\"\n", name.c_str());
    return false;
}

int Entries() {
    std::vector<ras::PhonebookEntry> entries;
    if (DWORD e = ras::Service::Get().Entries(&entries)) return Fail(e);
    for (const auto& e : entries) std::printf("%s\t%s\n", e.name.c_str(), e.number.c_str());
    return 0;
}

int List() {
    std::vector<ras::CallRecord> calls;
    if (DWORD e = ras::Service::Get().Connections(&calls)) return Fail(e);
    const long long now = clk::Get().WallTime();
    for (const auto& c : calls) {
        // The wall clock may have been set back since the call started; the age then shows as 0
        // rather than negative.
        std::printf("0x%08x\t%s\t%s\t%llds%s\n", c.handle, c.entry.c_str(), ras::StateName(c.state).c_str(),
                    std::max(0LL, now - static_cast<long long>(c.started)), c.releasing ? "\thung up" : "");
    }
    return 0;
}

int Connect(const std::string& entry, const std::string& number) {
    HRASCONN handle = 0;
    if (DWORD e = ras::Service::Get().Connect(entry, number, &handle)) return Fail(e);
    std::printf("0x%08x\n", handle);
    return 0;
}

// How Notify hands the result to the waiting Dial. The fields are written under the mutex, and
// done tells a real outcome from the initial values.
struct Outcome {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    RASCONNSTATE state = RASCS_OpenPort;
    DWORD error = 0;
};

// Notify is given no pointer of ours, so the outcome has to be reachable from a global place; one
// is enough because the tool dials once per run.
Outcome& TheOutcome() {
    static Outcome outcome;
    return outcome;
}

// The steps on the way, such as opening the port, carry no error and are passed over; only
// Connected or an error ends the wait. The five parameters are the form that notifier type 1 in
// RasDialA calls for, and the cast there hides a mismatch from the compiler.
void Notify(HRASCONN, UINT, RASCONNSTATE state, DWORD error, DWORD) {
    if (state != RASCS_Connected && error == 0) return;
    Outcome& o = TheOutcome();
    std::lock_guard lock(o.mutex);
    o.done = true;
    o.state = state;
    o.error = error;
    o.cv.notify_all();
}

int Dial(const std::string& entry, const std::string& number, bool leave, int timeoutSeconds) {
    RASDIALPARAMS params{};
    params.dwSize = sizeof params;
    // copy neither checks the room nor adds a final null. The length test does the first, and the
    // zeros from params{} supply the second, even for a name of the full length.
    if (entry.size() > RAS_MaxEntryName || number.size() > RAS_MaxPhoneNumber)
        return Fail(ERROR_BUFFER_INVALID);
    entry.copy(params.szEntryName, entry.size());
    number.copy(params.szPhoneNumber, number.size());
    // As the program dials: the provider asks for these.
    {
        CRegistry reg(settings::kSettingsKey, HKEY_CURRENT_USER);
        const CString user = reg.ReadString(settings::kUserName);
        CString password = ReadPassword(reg, settings::kPassword);
        const bool fits = user.size() <= UNLEN && password.size() <= PWLEN;
        if (fits) {
            user.copy(params.szUserName, user.size());
            password.copy(params.szPassword, password.size());
        }
        // Wiped before the length result is acted on, so the password is cleared on both ways out.
        WipePassword(password);
        if (!fits) return Fail(ERROR_BUFFER_INVALID);
    }
    HRASCONN handle = 0;
    const DWORD dialled = RasDialA(nullptr, nullptr, &params, 1, reinterpret_cast<void*>(&Notify), &handle);
    // Comes before the result is looked at, so a refused dial clears the password too.
    explicit_bzero(params.szPassword, sizeof params.szPassword);
    if (dialled) return Fail(dialled);
    std::printf("0x%08x\n", handle);
    // A script reading through a pipe gets the handle while the call is still in progress, not at
    // the tool's exit.
    std::fflush(stdout);
    if (leave) return 0;
    Outcome& o = TheOutcome();
    std::unique_lock lock(o.mutex);
    // The test of done also covers an outcome that arrived before the wait began, and wakeups
    // without cause.
    if (!o.cv.wait_for(lock, std::chrono::seconds(timeoutSeconds), [&] { return o.done; })) {
        // Notify takes the same mutex, so it is let go before the hang-up, during which further
        // notices may come.
        lock.unlock();
        RasHangUpA(handle);
        std::fprintf(stderr, "quorline-line: no outcome within %d seconds; hung up\n", timeoutSeconds);
        return 1;
    }
    if (o.state == RASCS_Connected) {
        // Told as it happens, not when the tool's exit flushes its output:
        // a script waits on the word.
        std::puts("Connected");
        std::fflush(stdout);
        return 0;
    }
    // A call that failed still has its handle, and RAS expects it to be hung up like a connected
    // one.
    lock.unlock();
    RasHangUpA(handle);
    return Fail(o.error);
}

int Drop(const std::string& name) {
    ras::CallRecord call;
    if (!FindCall(name, &call)) return 1;
    const DWORD e = ras::Service::Get().Drop(call.handle);
    // Given its own message because the call exists, as FindCall has just shown, but is in no
    // state to be dropped.
    if (e == ERROR_INVALID_PARAMETER) {
        std::fprintf(stderr, "quorline-line: call 0x%08x is not connected\n", call.handle);
        return 1;
    }
    return e ? Fail(e) : 0;
}

// RasHangUpA may return before the call is gone, so success is reported only after a wait for
// that.
int HangUp(const std::string& name) {
    ras::CallRecord call;
    if (!FindCall(name, &call)) return 1;
    if (const DWORD e = RasHangUpA(call.handle)) return Fail(e);
    // The port is let go in this process (and, where the call's line has
    // lost its own keeper, the modem hung up): the tool ends once it has
    // been, within the release's own bound.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    RASCONNSTATUS status{};
    status.dwSize = sizeof status;
    // The status call answers ERROR_INVALID_HANDLE once the call is gone. It is asked every 50 ms,
    // about 300 times at most in the 15 seconds; reaching the limit still ends with 0. The steady
    // clock keeps the limit true if the system time is changed.
    while (RasGetConnectStatusA(call.handle, &status) != ERROR_INVALID_HANDLE &&
           std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 0;
}

}  // namespace

// The order matters: the hive and the line are settled from the options before a command uses the
// service.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string line;
    size_t i = 0;
    // Only options ahead of the command are read here. The first word without "--" ends the loop,
    // so "--leave" after "dial" is left for that command.
    for (; i < args.size() && args[i].rfind("--", 0) == 0; ++i) {
        if (args[i] == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (args[i] == "--version") {
            std::puts("QuorLine " QL_VERSION);
            return 0;
        }
        // The options that remain take a value, so one at the very end is a usage error. The ++i
        // below uses up the value, and the loop's own step moves past it.
        if (i + 1 >= args.size()) return Usage();
        if (args[i] == "--hive")
            reg::SetHivePath(args[++i]);
        else if (args[i] == "--line")
            line = args[++i];
        else
            return Usage();
    }
    if (i >= args.size()) return Usage();
    std::string error;
    if (!ras::SelectLine(line, &error)) {
        std::fprintf(stderr, "quorline-line: %s\n", error.c_str());
        return 2;
    }
    ras::Service::Get().SetPrompts(false);  // no windows here
    const std::string command = args[i++];
    std::vector<std::string> rest(args.begin() + static_cast<long>(i), args.end());
    // Each test includes the number of arguments, so a known command with too many or too few
    // falls through to the usage text at the end.
    if (command == "entries" && rest.empty()) return Entries();
    if (command == "list" && rest.empty()) return List();
    if (command == "connect" && (rest.size() == 1 || rest.size() == 2))
        return Connect(rest[0], rest.size() == 2 ? rest[1] : "");
    if (command == "drop" && rest.size() == 1) return Drop(rest[0]);
    if (command == "hangup" && rest.size() == 1) return HangUp(rest[0]);
    if (command == "dial" && !rest.empty()) {
        std::vector<std::string> positional;
        bool leave = false;
        int timeout = 120;
        // Options and names may be mixed in any order; what is not an option is kept as the entry,
        // then the number.
        for (size_t k = 0; k < rest.size(); ++k) {
            if (rest[k] == "--leave") {
                leave = true;
            } else if (rest[k] == "--timeout" && k + 1 < rest.size()) {
                timeout = std::atoi(rest[++k].c_str());
                // atoi gives 0 for text that is no number, so "--timeout soon" is refused here
                // along with zero and negative values.
                if (timeout <= 0) return Usage();
            } else {
                positional.push_back(rest[k]);
            }
        }
        if (positional.empty() || positional.size() > 2) return Usage();
        return Dial(positional[0], positional.size() == 2 ? positional[1] : "", leave, timeout);
    }
    return Usage();
}
