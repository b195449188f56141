// Tells of changes to the call records of a state folder as they happen, so
// that a connection's thread learns of a drop made by another process
// without looking at the folder again and again. Records are written to a
// temporary name and renamed into place, or removed.
#pragma once

#include <functional>
#include <string>

#include "platform/ras/CallRecord.h"

namespace ras {

class FolderWatch {
  public:
    FolderWatch() = default;
    ~FolderWatch();
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;

    // Starts watching the folder; false with a reason when the system
    // cannot. Changes from here on are told by Run, even those made before
    // Run is called.
    bool Start(const std::string& folder, std::string* error);
    // Blocks, telling changed the handle of each call whose record changed,
    // until Stop. Real time: nothing here waits on the clock.
    void Run(const std::function<void(HRASCONN)>& changed);
    // Ends Run; from any thread.
    void Stop();

  private:
    int m_notify = -1;  // the folder's change notifications
    int m_stop = -1;    // readable once Stop was called
};

}  // namespace ras
