/*
 * Runs a private Dovecot POP3 server on a loopback port for the tests. Mailboxes and TLS paths are
 * collected first; Start then picks a port, writes users, configuration and mail into a temporary
 * folder, forks the server and waits until it greets. Only then is m_port set, so address() is
 * meaningful after a successful Start. SetMessages rewrites one mailbox's maildir and needs no
 * restart. Stop kills the server's process group, and the destructor calls it before removing the
 * folder.
 */
#include "DovecotServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr int kStartAttempts = 5;
constexpr auto kStartLimit = std::chrono::seconds(10);

std::string FindProgram() {
    // With PATH unset the string begins with a colon, so the first piece is empty; skipping empty
    // pieces keeps "/dovecot" in the root folder from being tried.
    std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    path += ":/usr/sbin:/usr/local/sbin:/sbin";
    std::stringstream dirs(path);
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (dir.empty()) continue;
        std::string candidate = dir + "/dovecot";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return "";
}

// Binds to port 0, which makes the kernel choose a free port, and reads the choice back with
// getsockname. The socket is closed again so that Dovecot can bind the number, which is therefore
// free only at this moment. 0 means failure.
unsigned FreeLoopbackPort() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    unsigned port = 0;
    if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0) {
        port = ntohs(a.sin_port);
    }
    if (fd >= 0) ::close(fd);
    return port;
}

// Whether a POP3 greeting comes from the port.
bool Greets(unsigned port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port));
    bool ok = false;
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) {
        pollfd p{fd, POLLIN, 0};
        char buffer[64] = {};
        // A connection can be accepted before the greeting is sent, hence the wait of up to two
        // seconds. The buffer is zeroed and one byte is held back, so it can be read as a C
        // string.
        ok = ::poll(&p, 1, 2000) > 0 && ::recv(fd, buffer, sizeof buffer - 1, 0) >= 3 &&
             std::string(buffer).rfind("+OK", 0) == 0;
    }
    if (fd >= 0) ::close(fd);
    return ok;
}

bool WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    // The flush brings out write errors that would otherwise surface only in the destructor, where
    // nobody sees them.
    return static_cast<bool>(out.flush());
}

}  // namespace

DovecotServer::DovecotServer() {
    // mkdtemp fills in the X's in place, so this must be a writable array. If it fails, Start
    // finds m_dir empty and refuses.
    char dirTemplate[] = "/tmp/quorline-dovecot-XXXXXX";
    if (const char* dir = ::mkdtemp(dirTemplate)) m_dir = dir;
}

DovecotServer::~DovecotServer() {
    Stop();
    std::error_code ec;
    // Setting QL_KEEP_TEST_DIR to anything, even an empty value, keeps the folder for inspection.
    // The error_code form keeps remove_all from reporting its failures by throwing out of a
    // destructor.
    if (!m_dir.empty() && !std::getenv("QL_KEEP_TEST_DIR")) fs::remove_all(m_dir, ec);
}

void DovecotServer::AddMailbox(const std::string& user, const std::string& password,
                               const std::vector<std::string>& messages) {
    // Only remembered here: WriteFiles puts it into the users file during Start, so a mailbox
    // added to a running server cannot log in.
    m_mailboxes.push_back({user, password, messages});
}

void DovecotServer::EnableTls(const std::string& certificate, const std::string& key) {
    m_certificate = certificate;
    m_key = key;
}

std::string DovecotServer::TlsSettings() const {
    if (m_certificate.empty()) return "ssl = no\n";
    // The "<" tells Dovecot to read the value from the named file, so m_certificate and m_key are
    // paths, not contents.
    return "ssl = yes\nssl_cert = <" + m_certificate + "\nssl_key = <" + m_key + "\n";
}

std::string DovecotServer::address() const {
    return "127.0.0.1:" + std::to_string(m_port);
}

std::string DovecotServer::Log() const {
    std::string text;
    // Start-up errors may reach stderr before the log file is in use, so both are read. A file
    // that does not exist adds nothing.
    for (const char* name : {"/log/dovecot.log", "/log/stderr.log"}) {
        std::ifstream in(m_dir + name);
        std::stringstream s;
        s << in.rdbuf();
        text += s.str();
    }
    return text;
}

bool DovecotServer::WriteFiles(unsigned port, std::string& error) {
    // Started as root, the mail belongs to nobody (Dovecot refuses uid 0);
    // otherwise everything runs as the user who runs the tests.
    const bool root = ::geteuid() == 0;
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    std::string self, group;
    if (root) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) {
            error = "no user 'nobody' to own the test mail";
            return false;
        }
        uid = nobody->pw_uid;
        gid = nobody->pw_gid;
    } else {
        const passwd* me = ::getpwuid(uid);
        const struct group* mine = ::getgrgid(gid);
        if (!me || !mine) {
            error = "the user running the tests has no name or group name";
            return false;
        }
        self = me->pw_name;
        group = mine->gr_name;
    }
    std::error_code ec;
    for (const char* sub : {"run", "state", "log", "home"}) fs::create_directories(m_dir + "/" + sub, ec);
    ::chmod(m_dir.c_str(), 0755);
    ::chmod((m_dir + "/home").c_str(), 0755);

    std::string users;
    for (const Mailbox& box : m_mailboxes) {
        const std::string home = m_dir + "/home/" + box.user;
        // Kept in a member because SetMessages calls WriteMessages later, without passing through
        // here.
        m_root = root;
        if (!WriteMessages(box)) {
            error = "cannot write the test mail under " + home;
            return false;
        }
        // The passwd-file fields are user, password, uid, gid, an unused one, home, and two left
        // empty. For ann with password secret and ids 1000 this gives
        // "ann:{PLAIN}secret:1000:1000::<home>::".
        users += box.user + ":{PLAIN}" + box.password + ":" + std::to_string(uid) + ":" +
                 std::to_string(gid) + "::" + home + "::\n";
    }
    std::ostringstream conf;
    conf << "instance_name = quorline-test-" << ::getpid() << "\n"
         << "base_dir = " << m_dir << "/run\n"
         << "state_dir = " << m_dir << "/state\n"
         << "log_path = " << m_dir << "/log/dovecot.log\n"
         << "info_log_path = " << m_dir << "/log/dovecot.log\n"
         << "protocols = pop3\n"
         << "listen = 127.0.0.1\n"
         << TlsSettings() << "disable_plaintext_auth = no\n"
         << "auth_mechanisms = plain login\n"
         << "auth_failure_delay = 0\n"
         << "first_valid_uid = " << uid << "\n"
         << "first_valid_gid = " << gid << "\n"
         << "mail_location = maildir:~/Maildir\n"
         << "passdb {\n  driver = passwd-file\n  args = " << m_dir << "/users\n}\n"
         << "userdb {\n  driver = passwd-file\n  args = " << m_dir
         << "/users\n}\n"
         // No chroot: only root may, and a throwaway instance gains nothing by it.
         << "service pop3-login {\n  chroot =\n  inet_listener pop3 {\n    address = 127.0.0.1\n    port = "
         << port << "\n  }\n";
    // The TLS listener is added beside the plain one, which stays open, so Greets can go on
    // probing without TLS.
    if (!m_certificate.empty()) {
        conf << "  inet_listener pop3s {\n    address = 127.0.0.1\n    port = " << m_tlsPort
             << "\n    ssl = yes\n  }\n";
    }
    // Mode 0 switches off the socket for login penalties. Together with auth_failure_delay = 0 it
    // lets tests with wrong passwords get their refusal without a growing delay.
    conf << "}\n"
         << "service anvil {\n  chroot =\n  unix_listener anvil-auth-penalty {\n    mode = 0\n  }\n}\n";
    // Without root Dovecot cannot switch to its usual internal accounts, so they are all set to
    // the current user and group.
    if (!root) {
        conf << "default_internal_user = " << self << "\ndefault_login_user = " << self
             << "\ndefault_internal_group = " << group << "\n";
    }
    if (!WriteFile(m_dir + "/users", users) || !WriteFile(m_dir + "/dovecot.conf", conf.str())) {
        error = "cannot write the configuration under " + m_dir;
        return false;
    }
    return true;
}

bool DovecotServer::WriteMessages(const Mailbox& box) {
    const std::string home = m_dir + "/home/" + box.user;
    std::error_code ec;
    // Replaces the whole content. Dovecot moves messages from new to cur once it has seen them, so
    // clearing new alone would leave old mail behind.
    for (const char* sub : {"new", "cur", "tmp"}) {
        fs::create_directories(home + "/Maildir/" + sub, ec);
        for (const auto& entry : fs::directory_iterator(home + "/Maildir/" + sub, ec))
            fs::remove(entry.path(), ec);
    }
    for (const std::string& message : box.messages) {
        char name[64];
        // The serial runs on across mailboxes and rewrites, so no name is used twice and names
        // sort in the order given: the third message is "1700000000.M000003P1.quorline".
        std::snprintf(name, sizeof name, "1700000000.M%06uP1.quorline", ++m_serial);
        // Written aside and moved in, as a delivery does.
        const std::string tmp = home + "/Maildir/tmp/" + name;
        if (!WriteFile(tmp, message)) return false;
        // A rename within one file system is atomic, so a running server sees either the complete
        // message or none.
        fs::rename(tmp, home + "/Maildir/new/" + name, ec);
        if (ec) return false;
    }
    if (m_root) {
        const passwd* nobody = ::getpwnam("nobody");
        if (!nobody) return false;
        // The server works as nobody and must be able to move and add files here, so folders
        // change owner too. In the loop chown stands before "&& owned", so one failure does not
        // skip the remaining entries.
        bool owned = ::chown(home.c_str(), nobody->pw_uid, nobody->pw_gid) == 0;
        for (const auto& entry : fs::recursive_directory_iterator(home))
            owned = ::chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) == 0 && owned;
        if (!owned) return false;
    }
    return true;
}

bool DovecotServer::SetMessages(const std::string& user, const std::vector<std::string>& messages) {
    for (Mailbox& box : m_mailboxes)
        if (box.user == user) {
            // Stored as well as written, so that a later Start writes the same mail again.
            box.messages = messages;
            return WriteMessages(box);
        }
    return false;
}

bool DovecotServer::Launch(const std::string& program, unsigned port, std::string& error) {
    const std::string conf = m_dir + "/dovecot.conf";
    const std::string errors = m_dir + "/log/stderr.log";
    pid_t pid = ::fork();
    if (pid < 0) {
        error = "cannot fork";
        return false;
    }
    // The child either becomes Dovecot or leaves through _exit, which skips the test process's
    // exit handlers. A failed exec then shows up below as a process that ended.
    if (pid == 0) {
        // Its own process group, so that Stop reaches every process it
        // starts; and it dies with the test process.
        ::setpgid(0, 0);
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        int fd = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        // Under its full path: Dovecot finds itself again through argv[0],
        // and a normal user's PATH has no /usr/sbin.
        ::execl(program.c_str(), program.c_str(), "-F", "-c", conf.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(pid, pid);
    // Because of -F Dovecot stays in the foreground, so this pid is its master process and also
    // the group number Stop needs.
    m_pid = pid;
    auto until = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < until) {
        int status = 0;
        // Checked before each greeting attempt, so a bad configuration is reported at once instead
        // of after the full limit. The process is reaped here, so m_pid is cleared to keep Stop
        // from signalling a number that may be reused.
        if (::waitpid(pid, &status, WNOHANG) == pid) {
            m_pid = -1;
            error = "dovecot ended at start-up:\n" + Log();
            return false;
        }
        if (Greets(port)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    error = "dovecot did not greet within 10 s:\n" + Log();
    Stop();
    return false;
}

bool DovecotServer::Start(std::string& error) {
    const std::string program = FindProgram();
    if (program.empty()) {
        error = "dovecot is not installed (Debian packages dovecot-core and dovecot-pop3d)";
        return false;
    }
    if (m_dir.empty()) {
        error = "no temporary folder for dovecot";
        return false;
    }
    // The free port may be taken by another process before the server binds
    // it; then try another one.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        unsigned port = FreeLoopbackPort();
        if (!m_certificate.empty()) m_tlsPort = FreeLoopbackPort();
        if (port == 0 || (!m_certificate.empty() && (m_tlsPort == 0 || m_tlsPort == port)) ||
            !WriteFiles(port, error)) {
            // Both calls may return the same number, since the first socket is closed before the
            // second asks. Only that clash is worth another round; a port of 0 or a failed write
            // is final.
            if (port != 0 && port == m_tlsPort) continue;
            return false;
        }
        if (Launch(program, port, error)) {
            m_port = port;
            return true;
        }
        // Launch appends the server's log to the error, so a failed bind can be recognised by its
        // text. Other failures would only repeat.
        if (error.find("in use") == std::string::npos) return false;
    }
    return false;
}

void DovecotServer::Stop() {
    // Makes a repeated Stop harmless. It also guards the negated pid below: 0 would signal the
    // tests' own process group, and -1 would address process 1.
    if (m_pid <= 0) return;
    // The instance is thrown away with its folder: no need for an orderly
    // shut-down, which takes a second or more.
    ::kill(-m_pid, SIGKILL);
    // Reaps the master so that no zombie stays behind and it has ended before the destructor
    // deletes its folder.
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_pid = -1;
}
