// The hive file itself: where it really is, reading it without trusting what
// stands at its path, and putting a new version in its place so that neither
// a killed writer nor a power cut leaves it torn or empty. The callers hold
// the hive's lock.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

namespace reg {

// Far above any real hive; what is larger is not read at all.
constexpr off_t kMaxHiveBytes = off_t{64} << 20;

// The file a hive path names: symbolic links followed, to a target that need
// not exist yet, so that a write replaces the target and not the link.
std::string HiveTarget(const std::string& path);

// Why what stands at target cannot be a hive at all ("it is not a regular
// file"); empty when it is a regular file or there is nothing there yet.
std::string RefusalOf(const std::string& target);

struct HiveBytes {
    enum Status { Ok, Missing, Failed } status = Ok;
    // Wiped when it goes: a password written into the file by hand is in
    // the clear in it, and its freed memory would keep it.
    std::string text;
    struct stat st {};  // Ok: the file that was read
    int fd = -1;        // Ok: that file, still open, for the caller to keep or close
    std::string why;    // Failed: what is wrong, in words for the user

    HiveBytes() = default;
    HiveBytes(Status s, std::string t, struct stat st0, int f, std::string w)
        : status(s), text(std::move(t)), st(st0), fd(f), why(std::move(w)) {}
    HiveBytes(HiveBytes&&) = default;
    HiveBytes& operator=(HiveBytes&&) = default;
    ~HiveBytes();
};
// Reads a regular file of at most kMaxHiveBytes; a FIFO, a device, a folder
// or anything larger fails without blocking or reading it.
HiveBytes ReadHiveFile(const std::string& target);

// Writes text, given in pieces, to a fresh temporary file beside the target
// with the given mode, flushes it to the disk, keeps the current file as target + ".bak"
// when keepBackup says there is one worth keeping, and renames the new file
// into place. On success *fd is the new file, open, and *st its status;
// otherwise the errno of the step that failed.
int StoreHiveFile(const std::string& target, const std::vector<std::string_view>& text, mode_t mode,
                  bool keepBackup, int* fd, struct stat* st);

// Makes the kept copy target + ".bak" the current file, when a copy is kept:
// after a write that took a secret out of the file, the copy from before it
// must not keep the secret readable.
void RenewHiveBackup(const std::string& target);

}  // namespace reg
