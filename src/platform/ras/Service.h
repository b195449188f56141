// The Remote Access service of this process. The calls and connections are
// kept in the state folder, which every process on the same phonebook
// shares; this process runs a thread for each call it dials (the thread
// that notifies the caller, never the window thread) and for each port it
// releases. No lock of the service is held while the caller is notified.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/ras/FolderWatch.h"
#include "platform/ras/Line.h"
#include "platform/ras/StateFolder.h"

namespace ras {

class Service {
  public:
    // The service of this process, on the line chosen by SelectLine.
    static Service& Get();

    // Codes as the Ras* calls return them.
    DWORD Dial(DialRequest request, RASDIALFUNC1 notify, HRASCONN* handle);
    DWORD HangUp(HRASCONN handle);
    DWORD Status(HRASCONN handle, CallRecord* record);
    DWORD Connections(std::vector<CallRecord>* calls);
    DWORD Entries(std::vector<PhonebookEntry>* entries);
    std::string DeviceType() const { return m_line->DeviceType(); }
    std::string DeviceName() const { return m_line->DeviceName(); }

    // For the line tool. A connection of entry that is up at once, as if
    // another program had dialled it and got through (no process owns it).
    DWORD Connect(const std::string& entry, const std::string& number, HRASCONN* handle);
    // The line of a connection drops: it is listed as disconnected until
    // hung up, and the process that dialled it puts up its prompt.
    // ERROR_INVALID_PARAMETER when the call is not connected.
    DWORD Drop(HRASCONN handle);
    // Whether drops put up the reconnect prompt (the tool has no windows).
    void SetPrompts(bool on) { m_prompts = on; }

    // Ends this process's part: calls in progress are hung up and their
    // ports released; connections stay up. Runs at exit.
    void Shutdown();

  private:
    struct LocalCall;
    class Progress;

    explicit Service(std::unique_ptr<Line> line);
    DWORD Ready();
    // The calls that are still alive, with those whose processes have gone
    // cleaned up: a call in progress or failed without its dialling process
    // is ended, a port whose releasing process has gone is free.
    std::vector<CallRecord> Live();
    bool FindEntry(const std::string& name, PhonebookEntry* entry, DWORD* error);
    void Spawn(std::function<void()> fn);
    void RunCall(LocalCall& call, LineCall& lineCall, const PhonebookEntry& entry, clk::Activity& activity);
    // Waits on the clock until due, or until the record of a watched call
    // changes; false when the call is over here.
    // With fd, a wait that also ends (*readable) once fd is ready for events.
    bool WaitUntil(LocalCall& call, clk::Ms due, clk::Activity& activity, int fd = -1,
                   bool* readable = nullptr, short events = 0);
    // Waits, on the clock and bounded, until no other call of the entry
    // holds its port; false when the call is over here or must give up
    // (call.refused says why).
    bool AwaitPort(LocalCall& call, clk::Activity& activity);
    void Watch(LocalCall& call, const PhonebookEntry& entry, clk::Activity& activity);
    // Starts the watch of the state folder, once; false when it cannot run.
    bool WatchFolder();
    // From the folder's watch: the record of handle changed (0: any call's).
    void Changed(HRASCONN handle);
    void Release(const CallRecord& record, int releaseFd, clk::Ms due, clk::Activity& activity);
    void Forget(HRASCONN handle);
    void ShowPrompt(const std::string& entry);

    std::unique_ptr<Line> m_line;
    StateFolder m_folder;
    std::atomic<bool> m_prompts{true};

    std::mutex m_mutex;
    bool m_ready = false;
    bool m_reported = false;
    bool m_shutdown = false;
    int m_threads = 0;
    std::condition_variable m_threadsDone;
    std::map<HRASCONN, std::shared_ptr<LocalCall>> m_local;
    std::set<std::shared_ptr<clk::Wait>> m_releaseWaits;
    enum class Watching { notYet, yes, cannot };
    Watching m_watching = Watching::notYet;
    FolderWatch m_watch;
};

}  // namespace ras
