// Starting the link: pppd, under a supervisor of ours in a session of its
// own (quorline-ppp-supervisor), with the dialled line as its terminal. The
// user name and password reach pppd through an options file read from a
// pipe, never a command line, the environment or a file on disk.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/ras/RasApi.h"

namespace ras {

// Keys of the call's record that the supervisor writes.
namespace kept {
inline constexpr const char* kSupervisor = "ppp.supervisor";  // its ProcessIdentity
inline constexpr const char* kPppd = "ppp.pppd";              // pppd's ProcessIdentity
inline constexpr const char* kAddress = "ppp.address";        // the local IP address: the link is up
inline constexpr const char* kExit = "ppp.exit";              // pppd's exit status, or "exec:ERRNO"
inline constexpr const char* kLock = "ppp.lock";              // the device's UUCP lock
inline constexpr const char* kAliasLock = "ppp.lock.alias";   // the lock of the name given, where it differs
inline constexpr const char* kDevice = "ppp.device";          // the device as the entry names it
inline constexpr const char* kCause = "ppp.cause";            // the code pppd's own message names
}  // namespace kept

// pppd's own option syntax: a quoted word with \, " and control bytes escaped.
std::string PppdQuoted(const std::string& text);
// The text pppd reads from the pipe.
std::string PppdOptionsText(const std::string& user, const std::string& password);
// pppd's arguments after its name; options names the pipe pppd reads them
// from. Not /dev/fd/N: pppd is set-user-id and opens the file as the user,
// who may not open its /proc/self; the supervisor's /proc/PID/fd/N he may.
std::vector<std::string> PppdArguments(const std::string& peer, const std::string& options);
// The descriptors of the options pipe, and of the socket whose other end
// the dialling process holds, in the supervisor.
inline constexpr int kOptionsFd = 3;
inline constexpr int kOwnerFd = 4;

// The pppd to run: the system's, or the one QUORLINE_TEST_PPPD names (tests).
std::string PppdProgram();
// The supervisor beside the running program (or in the build tree).
std::string SupervisorProgram();

// Starts the supervisor for the call handle of the state folder, for the
// device named devicePath, with the options on a pipe, before the dial: its
// start-up is over by the time the modem connects. It starts pppd once
// StartPppd hands it the line; without that it ends, having started
// nothing. 0 or a code; *owner is this process's end of the socket that
// tells the supervisor it has gone, to be closed once the link is up.
DWORD LaunchSupervisor(const std::string& stateFolder, HRASCONN handle, const std::string& devicePath,
                       const std::string& peer, const std::string& optionsText, int* owner);
// Hands the connected line (fd) and the locks of its device, which pppd is
// to hold, to the supervisor at the other end of owner; 0 or a code.
DWORD StartPppd(int owner, int fd, const std::vector<std::string>& locks);
// The supervisor's end: the line (close-on-exec) and its locks; false when
// the dialling process has gone without sending them.
bool ReceiveLine(int owner, int* fd, std::vector<std::string>* locks);

// The code that a line of pppd's log names as the cause of its end, or 0.
DWORD PppdMessageCode(const std::string& line);
// The code of a call that pppd ended (status from kept::kExit) before the
// link came up; cause is the code its messages named (kept::kCause), or 0.
DWORD PppdExitCode(const std::string& status, DWORD cause = 0);

}  // namespace ras
