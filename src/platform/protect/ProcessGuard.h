// What the process sets for itself at start-up, and gives back to the
// programs it starts: resource limits and ignored signals survive exec.
#pragma once

namespace protect {

// Sets the soft core-size limit to 0, so that decrypted passwords never reach
// a core dump, and ignores SIGXFSZ, so that a write beyond the file-size
// limit fails with its message instead of killing the process halfway.
// (Not PR_SET_DUMPABLE: that would also shut the desktop's file dialogs and
// our own tools out of the process's /proc entries.)
void GuardProcess();

// In a child between fork and exec: the limit and the signal as they were
// before GuardProcess. Makes only async-signal-safe calls.
void UnguardChild();

}  // namespace protect
