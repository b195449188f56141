// The hive file shared by every thread and process of the user. Each
// operation takes a flock on the lock file beside the hive (shared to read,
// exclusive to write), opened afresh so that threads exclude each other too.
// A write reads the current file, changes it and puts a complete new file in
// its place with a rename, so no write is lost or torn, whoever else writes
// at the same time and whenever a process dies.
#pragma once

#include <functional>
#include <string>

#include "platform/reg/Hive.h"

namespace reg {

class HiveStore {
  public:
    // Calls read with the current contents, under the lock (so read must not
    // use the store itself); returns its result, or the error that kept the
    // hive from being read.
    static LONG Read(const std::function<LONG(const Hive& hive)>& read);
    // Calls write with the current contents to change them in place; when it
    // reports a change, the new contents are stored before the lock is let
    // go. It must report every change it makes: the contents it is given are
    // the ones every later operation reads while the file is unchanged.
    static LONG Write(const std::function<LONG(Hive& hive, bool* changed)>& write);
    // Lets the copy kept before the last write be the current file.
    static void RenewBackup();

  private:
    // One attempt; *offered names a good copy to ask the user about first.
    static LONG WriteOnce(const std::string& shown, const std::string& target,
                          const std::function<LONG(Hive& hive, bool* changed)>& write, std::string* notice,
                          std::string* offered);
};

}  // namespace reg
