// A private Dovecot POP3 server for the tests: its own configuration, state,
// logs and maildirs under a temporary folder, on a free loopback port. It is
// started by Start and stopped, with every process it started, when the
// object goes (or when the test process dies).
#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

class DovecotServer {
  public:
    DovecotServer();
    ~DovecotServer();
    DovecotServer(const DovecotServer&) = delete;
    DovecotServer& operator=(const DovecotServer&) = delete;

    // A user and the messages of their mailbox (each the whole text of a
    // message, lines ending in CR LF), in the order the server numbers them.
    // Call before Start.
    void AddMailbox(const std::string& user, const std::string& password,
                    const std::vector<std::string>& messages);
    // Offers STLS on the plain port and TLS from the first byte on a second
    // one, with this certificate and key (files). Call before Start.
    void EnableTls(const std::string& certificate, const std::string& key);
    // FALSE with the reason (and the server's log) in error.
    bool Start(std::string& error);
    // Replaces the messages of a mailbox while the server runs (as if mail
    // was fetched elsewhere and new mail came in); FALSE when it cannot.
    bool SetMessages(const std::string& user, const std::vector<std::string>& messages);
    // "127.0.0.1:port", the server entry for Login.
    std::string address() const;
    // The port that speaks TLS from the first byte (with EnableTls).
    unsigned tlsPort() const { return m_tlsPort; }
    std::string Log() const;

  private:
    struct Mailbox {
        std::string user, password;
        std::vector<std::string> messages;
    };
    bool Launch(const std::string& program, unsigned port, std::string& error);
    void Stop();
    bool WriteFiles(unsigned port, std::string& error);
    std::string TlsSettings() const;
    bool WriteMessages(const Mailbox& box);

    bool m_root = false;
    unsigned m_serial = 0;  // maildir names are never used twice

    std::string m_dir;
    std::vector<Mailbox> m_mailboxes;
    unsigned m_port = 0;
    unsigned m_tlsPort = 0;
    std::string m_certificate, m_key;
    pid_t m_pid = -1;
};
