// A POP3 server on loopback that answers from a script, on a thread of its
// own: for the replies a real server will not give (pieces, silence, a
// connection cut in the middle, refusals, replies that are not POP3).
#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class ScriptedServer {
  public:
    // What the server does once a reply is sent.
    enum class Then { Continue, Close, Silence };
    // In a reply, this byte marks where one piece ends and the next is sent
    // after a pause.
    static constexpr char kPiece = '\x01';

    ScriptedServer();
    ~ScriptedServer();

    void Greet(std::string text, Then then = Then::Continue);
    // The reply to a command line (as sent, without its CR LF). Commands the
    // script does not know get "-ERR unknown".
    void On(std::string command, std::string reply, Then then = Then::Continue);
    // Sends every byte as a piece of its own.
    void SendBytewise();

    // "127.0.0.1:port", for Login.
    std::string address() const;
    unsigned port() const { return m_port; }
    // The command lines received so far, in order, and the connections accepted.
    std::vector<std::string> Received() const;
    int Connections() const { return m_connections; }
    // Command lines that had arrived before the reply to the one ahead of
    // them was sent: the client did not wait for it.
    int Pipelined() const { return m_pipelined; }

  private:
    struct Step {
        std::string reply;
        Then then;
    };
    Step StepFor(const std::string* command) const;  // null: the greeting
    void Run();
    void Serve(int fd);
    bool Send(int fd, const std::string& text);
    void Hold(int fd);

    int m_listener = -1;
    unsigned m_port = 0;
    Step m_greeting{"+OK ready\r\n", Then::Continue};
    std::map<std::string, Step> m_script;
    std::atomic<bool> m_bytewise{false};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_received;
    std::atomic<int> m_connections{0};
    std::atomic<int> m_pipelined{0};
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The lines of a TOP reply, each ending in CR LF, the closing "." included.
std::string TopReply(const std::vector<std::string>& lines);
