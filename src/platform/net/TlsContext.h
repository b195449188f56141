// The client TLS context of the process: made once and shared by every
// connection of every thread (a configured context only ever is read), with
// the trust store it verifies servers against and the sessions servers gave,
// for resuming. When the trust store's files change (the file and folder
// SSL_CERT_FILE and SSL_CERT_DIR name, else the system's), the next
// connection gets a new context; connections still using the old one keep
// it until they end, so a live context is never changed.
//
// Certificates are looked up by their subject's hash in the store's folder,
// loading only those a chain needs. Only a chain that finds no trusted
// issuer there is verified again against the whole store (the file and the
// folder), which is then read once for the context's life.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

struct ssl_st;
struct ssl_ctx_st;
struct ssl_session_st;
struct x509_store_st;
struct x509_store_ctx_st;

namespace net {

class TlsContext {
  public:
    // The context for a new connection: the one in use while the trust
    // store's files are unchanged. Null, with the reason in failure, when
    // no context can be made.
    static std::shared_ptr<TlsContext> Current(std::string& failure);

    TlsContext(const std::string& file, const std::string& folder);
    ~TlsContext();
    TlsContext(const TlsContext&) = delete;
    TlsContext& operator=(const TlsContext&) = delete;

    ssl_ctx_st* get() const { return m_ctx; }
    // Offers the session last given by peer (a host and port) for resuming.
    void Resume(ssl_st* ssl, const std::string& peer);
    // Keeps a session a server gave, for the next connection to peer.
    void Remember(const std::string& peer, ssl_session_st* session);
    // Whether the whole store has been read (tests look at it).
    bool ReadWholeStore() const;

  private:
    static constexpr std::size_t kMostPeers = 64;

    static int VerifyChain(x509_store_ctx_st* chain, void* self);
    static int NewSession(ssl_st* ssl, ssl_session_st* session);
    x509_store_st* WholeStore();

    std::string m_file, m_folder;
    ssl_ctx_st* m_ctx = nullptr;
    mutable std::mutex m_mutex;  // guards m_sessions and m_whole
    std::map<std::string, ssl_session_st*> m_sessions;
    x509_store_st* m_whole = nullptr;
    bool m_wholeTried = false;
};

}  // namespace net
