#include "platform/ras/Service.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <utility>

#include "platform/ras/LineSelection.h"
#include "platform/ras/ReconnectPrompt.h"
#include "platform/ras/ServiceProgress.h"
#include "platform/win/WindowThread.h"

namespace ras {

namespace {

std::int64_t WallNow() {
    return static_cast<std::int64_t>(clk::Get().WallTime());
}

// Gives the line its counts out of the state folder, so they are shared with the other processes
// there. It holds only a reference and must not outlive the folder.
class FolderCounter : public CallCounter {
  public:
    explicit FolderCounter(const StateFolder& folder) : m_folder(folder) {}
    std::uint64_t Next(const std::string& key) override { return m_folder.NextCount(key); }

  private:
    const StateFolder& m_folder;
};

}  // namespace

Service& Service::Get() {
    // Never destroyed: service threads may still run while the process
    // exits. The exit handler stops them before the clock goes.
    static Service* service = [] {
        // Exit handlers and static destructors run in reverse order of their setup, so the clock
        // has to be touched before atexit for Shutdown to run while it still exists.
        clk::Get();
        auto* s = new Service(MakeLine(SelectedLine()));
        std::atexit([] { Get().Shutdown(); });
        return s;
    }();
    return *service;
}

Service::Service(std::unique_ptr<Line> line) : m_line(std::move(line)) {}

// Only success is remembered. After a failure each later call tries again, so a phonebook put
// right in the meantime is picked up, while the message is printed just once.
DWORD Service::Ready() {
    std::lock_guard lock(m_mutex);
    if (m_ready) return 0;
    std::vector<PhonebookEntry> entries;
    std::string why;
    if (m_line->ReadPhonebook(&entries, &why) &&
        m_folder.Open(m_line->Name(), m_line->PhonebookPath(), &why)) {
        m_ready = true;
        return 0;
    }
    if (!m_reported) std::fprintf(stderr, "quorline: the Remote Access line cannot start: %s\n", why.c_str());
    m_reported = true;
    return ERROR_CANNOT_OPEN_PHONEBOOK;
}

// Callers take the folder lock first, because records are read, judged and rewritten in one go.
// They must not hold m_mutex, which is taken further down.
std::vector<CallRecord> Service::Live() {
    std::vector<CallRecord> live;
    for (auto& r : m_folder.ReadCalls()) {
        // A releasing record lives as long as a process holds its release lock. Any other needs a
        // living owner only below RASCS_Connected. A failed call keeps the state it had reached,
        // so it falls under the same test, while a connection outlives the process that dialled
        // it.
        if (r.releasing ? !m_folder.ReleaseHeld(r.handle)
                        : (r.state < RASCS_Connected && !m_folder.OwnerAlive(r.handle))) {
            if (!r.releasing) m_line->HangUp(r);  // what the line started ends with the call
            m_folder.RemoveCall(r.handle);
            continue;
        }
        // The timed drop is applied here only when the owner is gone, since a living owner's Watch
        // does it. An ownerless record with dropAt 5000 turns disconnected at the first look at
        // 5000 or later.
        if (r.state == RASCS_Connected && !r.releasing &&
            ((!m_folder.OwnerAlive(r.handle) && r.dropAt != 0 && WallNow() >= r.dropAt) ||
             !m_line->LineUp(r))) {
            r.state = RASCS_Disconnected;
            r.error = ERROR_PORT_DISCONNECTED;
            m_folder.WriteCall(r);
        }
        live.push_back(std::move(r));
    }
    // Calls of this process that another process has hung up and released.
    std::lock_guard lock(m_mutex);
    for (auto it = m_local.begin(); it != m_local.end();) {
        const bool gone = std::none_of(live.begin(), live.end(),
                                       [&](const CallRecord& r) { return r.handle == it->first; });
        if (!gone) {
            ++it;
            continue;
        }
        // The flag and the wake tell the call's thread to stop. That thread has its own shared
        // pointer, so erasing the map entry does not free the call under it.
        it->second->over = true;
        if (it->second->wait) it->second->wait->Wake();
        if (it->second->ownerFd >= 0) close(it->second->ownerFd);
        // Marks the descriptor as closed. The system may reuse the number, and a second close
        // would hit some other file.
        it->second->ownerFd = -1;
        it = m_local.erase(it);
    }
    return live;
}

// Reads the phonebook afresh each time, so an edit counts from the next call on. Names must match
// exactly, the first of two equal names wins, and *error is written only on failure.
bool Service::FindEntry(const std::string& name, PhonebookEntry* entry, DWORD* error) {
    std::vector<PhonebookEntry> entries;
    std::string why;
    if (!m_line->ReadPhonebook(&entries, &why)) {
        std::fprintf(stderr, "quorline: %s\n", why.c_str());
        *error = ERROR_CANNOT_OPEN_PHONEBOOK;
        return false;
    }
    for (auto& e : entries) {
        if (e.name == name) {
            *entry = e;
            return true;
        }
    }
    *error = ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    return false;
}

// The thread is counted before it starts, so Shutdown cannot see zero while one is about to run.
// As it is detached, the count is the only means of waiting for it. Callers must not hold m_mutex.
void Service::Spawn(std::function<void()> fn) {
    {
        std::lock_guard lock(m_mutex);
        ++m_threads;
    }
    std::thread([this, fn = std::move(fn)]() mutable {
        fn();
        fn = nullptr;  // its activity ends before Shutdown may see the thread gone
        std::lock_guard lock(m_mutex);
        --m_threads;
        m_threadsDone.notify_all();
    }).detach();
}

// Returns as soon as the call is recorded and its thread started; the outcome comes later through
// notify. A returned error means that no thread was started and notify will not be called.
DWORD Service::Dial(DialRequest request, RASDIALFUNC1 notify, HRASCONN* handle) {
    if (DWORD e = Ready()) return e;
    PhonebookEntry entry;
    DWORD error = ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    if (request.entry.empty() || !FindEntry(request.entry, &entry, &error)) return error;
    if (request.number.empty()) request.number = entry.number;

    auto call = std::make_shared<LocalCall>();
    call->notify = notify;
    call->dialled = clk::Get().Now();
    std::shared_ptr<LineCall> lineCall;
    {
        StateFolder::Lock lock(m_folder);
        if (!lock.held()) return ERROR_CANNOT_OPEN_PHONEBOOK;
        // A call whose port is only being released is waited for (AwaitPort).
        for (const auto& r : Live()) {
            // One call per entry: a call that has failed or dropped but was not hung up yet still
            // counts as holding the port.
            if (r.entry != request.entry) continue;
            if (!r.releasing) return ERROR_PORT_NOT_AVAILABLE;
            call->awaitPort = true;
        }
        CallRecord record;
        record.handle = m_folder.NewHandle(&record.seq);
        record.entry = request.entry;
        record.number = request.number;
        record.started = WallNow();
        call->handle = record.handle;
        // The owner lock comes first: a record without a live owner is ended.
        call->ownerFd = m_folder.HoldOwner(record.handle);
        if (call->ownerFd < 0 || !m_folder.WriteCall(record)) {
            if (call->ownerFd >= 0) close(call->ownerFd);
            m_folder.RemoveCall(record.handle);
            return ERROR_CANNOT_OPEN_PHONEBOOK;
        }
        FolderCounter counter(m_folder);
        lineCall = m_line->Place(request, entry, counter);
    }
    {
        // Registered before the thread starts, so a hang-up made from the first notification
        // already finds the call here.
        std::lock_guard lock(m_mutex);
        m_local[call->handle] = call;
    }
    *handle = call->handle;
    // Counted from here, so a test clock waits for the call's first steps.
    auto activity = std::make_shared<clk::Activity>();
    // The thread outlives this function, so it takes shared pointers and a copy of the entry.
    Spawn([this, call, lineCall, entry, activity] { RunCall(*call, *lineCall, entry, *activity); });
    return 0;
}

void Service::RunCall(LocalCall& call, LineCall& lineCall, const PhonebookEntry& entry,
                      clk::Activity& activity) {
    Progress progress(*this, call, call.dialled, activity);
    DWORD result = lineCall.Run(progress);
    bool over;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutdown) return;  // Shutdown ends the call
        over = call.over;
        if (call.refused) result = call.refused;
    }
    if (!over) {
        // The outcome, unless a hang-up came first.
        StateFolder::Lock lock(m_folder);
        auto record = m_folder.ReadCall(call.handle);
        over = !record || record->releasing;
        if (!over) {
            // A line's own process may have written the same already.
            m_folder.ChangeCall(*record, [&](CallRecord& r) {
                if (result != 0) {
                    r.error = result;
                    return;
                }
                r.state = RASCS_Connected;
                r.connected = WallNow();
                if (entry.onlineFor > 0) r.dropAt = r.connected + (entry.onlineFor + 999) / 1000;
            });
        }
    }
    if (over) {
        call.notify(call.handle, WM_RASDIALEVENT, call.reached, ERROR_USER_DISCONNECTION, 0);
    } else if (result != 0) {
        call.notify(call.handle, WM_RASDIALEVENT, call.reached, result, 0);
    } else {
        call.notify(call.handle, WM_RASDIALEVENT, RASCS_Connected, 0, 0);
        // From here on the caller learns of a drop only by asking.
        Watch(call, entry, activity);
    }
}

// Stays on the call's thread until the connection drops or is hung up. It returns at once when
// there is no prompt to show, no timed end and no line to look at.
void Service::Watch(LocalCall& call, const PhonebookEntry& entry, clk::Activity& activity) {
    const bool watchLine = m_line->WatchesLine();
    if (!entry.prompt && entry.onlineFor == 0 && !watchLine) return;
    // A negative value means that there is no timed end.
    const clk::Ms drops = entry.onlineFor > 0 ? clk::Get().Now() + entry.onlineFor : -1;
    {
        std::lock_guard lock(m_mutex);
        // Changed passes over calls without this flag, so it must be set before the first look at
        // the record, or a change just after that look would wake nobody.
        call.watched = true;
    }
    // A drop by another process shows in the call's record, which the
    // folder's watch tells of as it happens; the thread looks once a second
    // only at a line its backend watches, or where the folder cannot be
    // watched. The watch starts before the first look, so nothing is missed.
    const bool look = watchLine || (entry.prompt && !WatchFolder());
    for (;;) {
        {
            // Held from the read to the write, so a hang-up cannot come in between and be
            // overwritten.
            StateFolder::Lock lock(m_folder);
            auto record = m_folder.ReadCall(call.handle);
            if (!record || record->releasing) return;  // hung up
            if (record->state == RASCS_Disconnected) break;
            const bool dropsNow =
                (drops >= 0 && clk::Get().Now() >= drops) || (watchLine && !m_line->LineUp(*record));
            if (dropsNow) {
                record->state = RASCS_Disconnected;
                record->error = ERROR_PORT_DISCONNECTED;
                m_folder.WriteCall(*record);
                break;
            }
        }
        const clk::Ms now = clk::Get().Now();
        // Sleeps until the timed end, or for kLongWait without one, but no longer than to the next
        // look where looks are needed. With a drop 5000 ms away and looks every 1000, it first
        // wakes after 1000. A wake proves nothing by itself; the loop reads the record again.
        clk::Ms due = drops >= 0 ? drops : now + kLongWait;
        if (look) due = std::min(due, now + kLookInterval);
        if (!WaitUntil(call, due, activity)) return;
    }
    // Dropped, here or by another process (the line tool).
    if (entry.prompt) ShowPrompt(entry.name);
}

// Tried once for the process, and m_watching keeps the answer. m_mutex is held across Start so
// that two calls cannot both start the watch, and is let go before Spawn, which locks it itself.
bool Service::WatchFolder() {
    {
        std::lock_guard lock(m_mutex);
        if (m_watching != Watching::notYet || m_shutdown) return m_watching == Watching::yes;
        std::string why;
        if (!m_watch.Start(m_folder.path(), &why)) {
            std::fprintf(stderr, "quorline: %s; the line's state is looked at once a second\n", why.c_str());
            m_watching = Watching::cannot;
            return false;
        }
        m_watching = Watching::yes;
    }
    // Real time, holding no activity: a change wakes the call it concerns,
    // and that wake counts as the call's activity from then on.
    Spawn([this] { m_watch.Run([this](HRASCONN handle) { Changed(handle); }); });
    return true;
}

void Service::Changed(HRASCONN handle) {
    std::lock_guard lock(m_mutex);
    for (auto& [h, call] : m_local) {
        if (!call->watched || (handle != 0 && h != handle)) continue;
        // The flag is for a thread that is not waiting just now and so has nothing to wake.
        call->changed = true;
        if (call->wait) call->wait->Wake();
    }
}

// Called on a call's thread, while prompts belong to the window thread, so the work is posted
// there with its own copy of the name.
void Service::ShowPrompt(const std::string& entry) {
    if (!m_prompts) return;
    win::Post([entry] { ReconnectPrompt::Open(entry); });
}

// Marks the call as hung up at once and leaves the slow part, freeing the port, to a thread.
// Hanging up a call that is already being released succeeds and does nothing more.
DWORD Service::HangUp(HRASCONN handle) {
    if (handle == 0) return ERROR_INVALID_HANDLE;
    if (DWORD e = Ready()) return e;
    int releaseFd = -1;
    CallRecord record;
    {
        StateFolder::Lock lock(m_folder);
        bool found = false;
        for (auto& r : Live()) {
            if (r.handle == handle) {
                record = std::move(r);
                found = true;
            }
        }
        if (!found) return ERROR_INVALID_HANDLE;
        if (record.releasing) return 0;
        // Taken before the record says releasing, because Live removes a releasing record whose
        // release lock nobody holds.
        releaseFd = m_folder.HoldRelease(handle);
        if (releaseFd < 0) return 0;  // another process is releasing it
        record.releasing = true;
        record.state = RASCS_Disconnected;  // already, for anyone who asks
        m_folder.WriteCall(record);
        m_line->HangUp(record);
    }
    {
        std::lock_guard lock(m_mutex);
        // Only a call dialled by this process is found here; its thread is woken and sees that it
        // is over.
        if (auto it = m_local.find(handle); it != m_local.end()) {
            it->second->over = true;
            if (it->second->wait) it->second->wait->Wake();
        }
    }
    // The port is free a set time after the hang-up, however soon the
    // thread that frees it gets to run.
    const clk::Ms due = clk::Get().Now() + kReleaseDelay;
    auto activity = std::make_shared<clk::Activity>();
    Spawn([this, record, releaseFd, due, activity] { Release(record, releaseFd, due, *activity); });
    return 0;
}

void Service::Release(const CallRecord& record, int releaseFd, clk::Ms due, clk::Activity& activity) {
    const HRASCONN handle = record.handle;
    auto wait = std::make_shared<clk::Wait>();
    bool shutdown;
    {
        std::lock_guard lock(m_mutex);
        shutdown = m_shutdown;
        if (!shutdown) m_releaseWaits.insert(wait);
    }
    // The line may take longer than the delay to let the port go.
    for (clk::Ms until = due, bound = due + kReleaseBound; !shutdown;) {
        wait->Until(until, activity);
        {
            std::lock_guard lock(m_mutex);
            m_releaseWaits.erase(wait);
            shutdown = m_shutdown;
        }
        if (shutdown || until >= bound || m_line->PortFree(record, activity)) break;
        until = std::min(bound, until + kPortLook);
        wait = std::make_shared<clk::Wait>();
        std::lock_guard lock(m_mutex);
        shutdown = m_shutdown;
        if (!shutdown) m_releaseWaits.insert(wait);
    }
    {
        StateFolder::Lock lock(m_folder);
        m_folder.RemoveCall(handle);
    }
    close(releaseFd);
    Forget(handle);
    // Calls here that wait for the port look again at once.
    std::lock_guard lock(m_mutex);
    for (auto& [h, call] : m_local) {
        if (!call->awaitPort) continue;
        call->changed = true;
        if (call->wait) call->wait->Wake();
    }
}

// Closes the owner lock and drops the call from the map. Live may have done both already, in which
// case nothing is left to do.
void Service::Forget(HRASCONN handle) {
    std::lock_guard lock(m_mutex);
    auto it = m_local.find(handle);
    if (it == m_local.end()) return;
    if (it->second->ownerFd >= 0) close(it->second->ownerFd);
    it->second->ownerFd = -1;
    m_local.erase(it);
}

DWORD Service::Status(HRASCONN handle, CallRecord* out) {
    // A line that cannot start has no calls to show, so that failure is answered as an unknown
    // handle too.
    if (handle == 0 || Ready() != 0) return ERROR_INVALID_HANDLE;
    StateFolder::Lock lock(m_folder);
    for (auto& r : Live()) {
        if (r.handle == handle) {
            *out = std::move(r);
            return 0;
        }
    }
    return ERROR_INVALID_HANDLE;
}

// The list also holds calls that are in progress, failed, dropped or being released, so a caller
// has to look at each state.
DWORD Service::Connections(std::vector<CallRecord>* calls) {
    if (DWORD e = Ready()) return e;
    StateFolder::Lock lock(m_folder);
    if (!lock.held()) return ERROR_CANNOT_OPEN_PHONEBOOK;
    *calls = Live();
    return 0;
}

DWORD Service::Entries(std::vector<PhonebookEntry>* entries) {
    if (DWORD e = Ready()) return e;
    std::string why;
    if (m_line->ReadPhonebook(entries, &why)) return 0;
    std::fprintf(stderr, "quorline: %s\n", why.c_str());
    return ERROR_CANNOT_OPEN_PHONEBOOK;
}

// Writes a finished connection straight into the folder, without owner lock, thread or
// notification. Live keeps it because only calls below RASCS_Connected need an owner, and Live
// also applies its dropAt.
DWORD Service::Connect(const std::string& name, const std::string& number, HRASCONN* handle) {
    if (DWORD e = Ready()) return e;
    PhonebookEntry entry;
    DWORD error = ERROR_CANNOT_FIND_PHONEBOOK_ENTRY;
    if (name.empty() || !FindEntry(name, &entry, &error)) return error;
    StateFolder::Lock lock(m_folder);
    if (!lock.held()) return ERROR_CANNOT_OPEN_PHONEBOOK;
    // Unlike Dial, this does not wait for a port that is being released; any listed call of the
    // entry refuses the new one.
    for (const auto& r : Live())
        if (r.entry == name) return ERROR_PORT_NOT_AVAILABLE;
    CallRecord record;
    record.handle = m_folder.NewHandle(&record.seq);
    record.entry = name;
    record.number = number.empty() ? entry.number : number;
    record.state = RASCS_Connected;
    record.started = record.connected = WallNow();
    if (entry.onlineFor > 0) record.dropAt = record.connected + (entry.onlineFor + 999) / 1000;
    if (!m_folder.WriteCall(record)) return ERROR_CANNOT_OPEN_PHONEBOOK;
    *handle = record.handle;
    return 0;
}

// Changes only the record. The process that dialled the connection finds the new state in its own
// Watch and puts up the prompt from there.
DWORD Service::Drop(HRASCONN handle) {
    if (DWORD e = Ready()) return e;
    StateFolder::Lock lock(m_folder);
    for (auto& r : Live()) {
        if (r.handle != handle) continue;
        if (r.releasing || r.state != RASCS_Connected) return ERROR_INVALID_PARAMETER;
        r.state = RASCS_Disconnected;
        r.error = ERROR_PORT_DISCONNECTED;
        return m_folder.WriteCall(r) ? 0 : ERROR_CANNOT_OPEN_PHONEBOOK;
    }
    return ERROR_INVALID_HANDLE;
}

void Service::Shutdown() {
    std::vector<std::shared_ptr<LocalCall>> calls;
    {
        std::lock_guard lock(m_mutex);
        if (m_shutdown) return;
        m_shutdown = true;
        for (auto& [handle, call] : m_local) {
            // The copied pointers let the calls be gone through below without m_mutex, which keeps
            // the lock order, even if other threads erase them from the map meanwhile.
            calls.push_back(call);
            if (call->wait) call->wait->Wake();
        }
        for (auto& wait : m_releaseWaits) wait->Wake();
        if (m_watching == Watching::yes) m_watch.Stop();
    }
    bool ready;
    {
        std::lock_guard lock(m_mutex);
        ready = m_ready;
    }
    if (ready) {
        // Calls still in progress (or failed and not yet hung up) end with
        // the process that dialled them; connections stay up.
        StateFolder::Lock lock(m_folder);
        for (auto& call : calls) {
            auto record = m_folder.ReadCall(call->handle);
            // A call already being released is left to its Release thread, which was woken above
            // and removes the record itself.
            if (record && !record->releasing && record->state < RASCS_Connected) {
                m_line->HangUp(*record);
                m_folder.RemoveCall(call->handle);
            }
        }
    }
    // Give the threads a moment to end; one stuck in a caller's notification
    // is left to the end of the process.
    std::unique_lock lock(m_mutex);
    // Waits at most half a second of real time. The wait lets go of m_mutex, which the ending
    // threads need to count themselves out.
    m_threadsDone.wait_for(lock, std::chrono::milliseconds(500), [this] { return m_threads == 0; });
}

}  // namespace ras
