// The folder in which the service keeps the state that processes share: one
// file per call, the counts, and lock files. One folder per phonebook, under
// $XDG_RUNTIME_DIR/quorline-ras/ (or a private folder under the temporary
// folder); the pppd line's under $XDG_STATE_HOME/quorline-ras/ (default
// ~/.local/state), since its links outlive a logout; or the folder
// $QUORLINE_RAS_DIR, or the one the program chose
// (SetStateFolder in RasApi.h). Files are written whole to a
// temporary name and renamed; a file that does not read back is passed over
// and told once on standard error.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ras/CallRecord.h"

namespace ras {

class StateFolder {
  public:
    // Opens (and creates) the folder for the phonebook; false with a reason.
    bool Open(const std::string& lineName, const std::string& phonebookPath, std::string* error);
    const std::string& path() const { return m_path; }
    // Whether a file name in the folder is a call's record, and whose.
    static bool IsCallName(const char* name, HRASCONN* handle);

    // The folder's lock: every change and every read of the shared state is
    // made under it. Opened afresh each time, so threads exclude each other.
    class Lock {
      public:
        explicit Lock(const StateFolder& folder);
        ~Lock();
        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;
        bool held() const { return m_fd >= 0; }

      private:
        int m_fd = -1;
    };

    // The rest is called under the lock.
    std::vector<CallRecord> ReadCalls() const;  // in dialling order
    std::optional<CallRecord> ReadCall(HRASCONN handle) const;
    bool WriteCall(const CallRecord& record) const;
    // Applies change to the record read and writes it, unless it changed
    // nothing: each write wakes every process that watches the folder.
    bool ChangeCall(CallRecord& record, const std::function<void(CallRecord&)>& change) const;
    void RemoveCall(HRASCONN handle) const;  // with its lock files
    // A handle no call has had, and the call's place in dialling order.
    HRASCONN NewHandle(std::uint64_t* seq) const;
    // The count so far under key, counting one more.
    std::uint64_t NextCount(const std::string& key) const;

    // Who still has a part in a call is known by the locks they hold: the
    // process that dialled it holds its owner lock while it runs, and the
    // process that hung it up holds its release lock until the port is free.
    // Hold* returns the descriptor that holds the lock, or -1.
    int HoldOwner(HRASCONN handle) const { return Hold(handle, "owner"); }
    int HoldRelease(HRASCONN handle) const { return Hold(handle, "release"); }
    bool OwnerAlive(HRASCONN handle) const { return Held(handle, "owner"); }
    bool ReleaseHeld(HRASCONN handle) const { return Held(handle, "release"); }

  private:
    std::string CallPath(HRASCONN handle) const;
    int Hold(HRASCONN handle, const char* kind) const;
    bool Held(HRASCONN handle, const char* kind) const;
    bool ReadFile(const std::string& path, std::string* text) const;
    bool WriteFile(const std::string& path, const std::string& text) const;
    void ReportOnce(const std::string& path, const std::string& what) const;

    struct Counts;
    Counts ReadCounts() const;
    void WriteCounts(const Counts& counts) const;

    std::string m_path;
    mutable std::mutex m_reportMutex;
    mutable std::set<std::string> m_reported;
};

}  // namespace ras
