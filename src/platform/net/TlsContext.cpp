/*
 * Keeps one shared TLS client context and replaces it when the trust store's stamps differ from
 * those it was made with. Current compares the stamps under a lock and hands out a shared pointer,
 * so an old context lives on with its connections. During a handshake OpenSSL calls back into
 * VerifyChain, which falls back on WholeStore, and into NewSession, which files sessions through
 * Remember for a later Resume. The session map and the whole store share one mutex, as connections
 * of several threads use them.
 */
#include "platform/net/TlsContext.h"

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <sys/stat.h>

#include <cstdlib>

namespace net {
namespace {

// What says a file or folder changed: which one it is, its size and times.
struct Stamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{}, changed{};

    static Stamp Of(const std::string& path) {
        // A path that cannot be read keeps the empty stamp, so two looks at a missing file compare
        // equal until one appears.
        Stamp stamp;
        struct stat st {};
        if (path.empty() || ::stat(path.c_str(), &st) != 0) return stamp;
        stamp = {true, st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
        return stamp;
    }
    // The inode shows a file replaced by renaming, and the change time an edit whose modification
    // time was set back.
    bool operator==(const Stamp& o) const {
        return exists == o.exists && device == o.device && inode == o.inode && size == o.size &&
               modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
               changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
    }
};

// The trust store as the environment names it, with its files' stamps.
struct TrustStore {
    std::string file, folder;
    Stamp fileStamp, folderStamp;

    static TrustStore Now() {
        const char* file = std::getenv(X509_get_default_cert_file_env());
        const char* folder = std::getenv(X509_get_default_cert_dir_env());
        TrustStore store;
        store.file = file ? file : X509_get_default_cert_file();
        store.folder = folder ? folder : X509_get_default_cert_dir();
        store.fileStamp = Stamp::Of(store.file);
        store.folderStamp = Stamp::Of(store.folder);
        return store;
    }
    bool operator==(const TrustStore& o) const {
        return file == o.file && folder == o.folder && fileStamp == o.fileStamp &&
               folderStamp == o.folderStamp;
    }
};

// The errors of a chain that found no trusted issuer.
bool LacksIssuer(int error) {
    return error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT ||
           error == X509_V_ERR_UNABLE_TO_GET_ISSUER_CERT_LOCALLY ||
           error == X509_V_ERR_SELF_SIGNED_CERT_IN_CHAIN || error == X509_V_ERR_DEPTH_ZERO_SELF_SIGNED_CERT;
}

// The context in use and the store it was made for. Never destroyed: a
// worker may still connect while the process exits.
struct Shared {
    std::mutex mutex;
    std::shared_ptr<TlsContext> context;
    TrustStore store;
};

Shared& TheShared() {
    static Shared* shared = new Shared;
    return *shared;
}

}  // namespace

std::shared_ptr<TlsContext> TlsContext::Current(std::string& failure) {
    // The stamps are taken before the context reads the store: should a file change in between,
    // the older stamp is kept and the next call makes a new context.
    TrustStore now = TrustStore::Now();
    Shared& shared = TheShared();
    std::lock_guard<std::mutex> lock(shared.mutex);
    if (shared.context && shared.store == now) return shared.context;
    auto context = std::make_shared<TlsContext>(now.file, now.folder);
    if (!context->get()) {
        unsigned long e = ERR_get_error();
        ERR_clear_error();
        char text[256] = "no TLS context";
        if (e != 0) ERR_error_string_n(e, text, sizeof text);
        failure = std::string("the TLS handshake failed (") + text + ")";
        // The shared entry is left as it was, so the next call tries again.
        return nullptr;
    }
    shared.context = context;
    shared.store = now;
    return context;
}

TlsContext::TlsContext(const std::string& file, const std::string& folder) : m_file(file), m_folder(folder) {
    m_ctx = SSL_CTX_new(TLS_client_method());
    if (!m_ctx) return;
    SSL_CTX_set_min_proto_version(m_ctx, TLS1_2_VERSION);
    SSL_CTX_set_verify(m_ctx, SSL_VERIFY_PEER, nullptr);
    // A folder that is missing or holds no hashed names finds nothing, and
    // the whole store is then read.
    if (!m_folder.empty()) X509_STORE_load_path(SSL_CTX_get_cert_store(m_ctx), m_folder.c_str());
    // A failed load leaves an entry in the thread's error queue, where a later SSL_get_error would
    // take it for a connection's failure.
    ERR_clear_error();
    // This takes the place of OpenSSL's own chain check, so VerifyChain has to run that check
    // itself. The callbacks use this object, so it must outlive the connections made from m_ctx.
    SSL_CTX_set_cert_verify_callback(m_ctx, &TlsContext::VerifyChain, this);
    SSL_CTX_set_app_data(m_ctx, this);
    // Sessions are kept here by peer, not in OpenSSL's cache, which a client
    // would have to search itself.
    SSL_CTX_set_session_cache_mode(m_ctx, SSL_SESS_CACHE_CLIENT | SSL_SESS_CACHE_NO_INTERNAL_STORE);
    SSL_CTX_sess_set_new_cb(m_ctx, &TlsContext::NewSession);
}

TlsContext::~TlsContext() {
    for (auto& [peer, session] : m_sessions) SSL_SESSION_free(session);
    if (m_whole) X509_STORE_free(m_whole);
    if (m_ctx) SSL_CTX_free(m_ctx);
}

void TlsContext::Resume(ssl_st* ssl, const std::string& peer) {
    // Only the pointer is stored, for NewSession to read: the string must stay alive and unchanged
    // as long as ssl can receive sessions.
    SSL_set_app_data(ssl, const_cast<std::string*>(&peer));
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_sessions.find(peer);
    // SSL_set_session takes its own reference, so Remember may free the stored one later.
    if (found != m_sessions.end()) SSL_set_session(ssl, found->second);
}

// Takes over the caller's reference to session. A known peer has its entry replaced; with 64 peers
// kept, a 65th pushes out the first in key order, which need not be the oldest.
void TlsContext::Remember(const std::string& peer, ssl_session_st* session) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = m_sessions.find(peer);
    if (found != m_sessions.end()) {
        SSL_SESSION_free(found->second);
        found->second = session;
        return;
    }
    if (m_sessions.size() >= kMostPeers) {
        SSL_SESSION_free(m_sessions.begin()->second);
        m_sessions.erase(m_sessions.begin());
    }
    m_sessions.emplace(peer, session);
}

// TLS 1.3 servers send sessions after the handshake, so this can also run inside a later read, and
// more than once; the last session stays. Returning 0 leaves the reference with OpenSSL.
int TlsContext::NewSession(ssl_st* ssl, ssl_session_st* session) {
    auto* self = static_cast<TlsContext*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    auto* peer = static_cast<const std::string*>(SSL_get_app_data(ssl));
    if (!self || !peer || !SSL_SESSION_is_resumable(session)) return 0;
    self->Remember(*peer, session);
    return 1;  // the session is ours to free
}

bool TlsContext::ReadWholeStore() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_wholeTried;
}

x509_store_st* TlsContext::WholeStore() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_wholeTried) {
        // Set before the reading, so a store that could not be made is not tried again. The lock
        // is held throughout, and other threads wait for the one result.
        m_wholeTried = true;
        m_whole = X509_STORE_new();
        if (m_whole) {
            // Either may be missing, as with the system's default paths.
            if (!m_file.empty()) X509_STORE_load_file(m_whole, m_file.c_str());
            if (!m_folder.empty()) X509_STORE_load_path(m_whole, m_folder.c_str());
        }
        ERR_clear_error();
    }
    return m_whole;
}

int TlsContext::VerifyChain(x509_store_ctx_st* chain, void* arg) {
    if (X509_verify_cert(chain) == 1) return 1;
    // More issuers would not cure another error, an expired certificate for example, so that
    // refuses at once.
    if (!LacksIssuer(X509_STORE_CTX_get_error(chain))) return 0;
    x509_store_st* whole = static_cast<TlsContext*>(arg)->WholeStore();
    X509_STORE_CTX* again = whole ? X509_STORE_CTX_new() : nullptr;
    if (!again) return 0;
    int ok = 0;
    if (X509_STORE_CTX_init(again, whole, X509_STORE_CTX_get0_cert(chain),
                            X509_STORE_CTX_get0_untrusted(chain)) == 1) {
        // The connection's checks (server purpose, host name or address).
        X509_VERIFY_PARAM_set1(X509_STORE_CTX_get0_param(again), X509_STORE_CTX_get0_param(chain));
        ok = X509_verify_cert(again) == 1 ? 1 : 0;
        // The second result is copied back because the connection takes its verify result from
        // chain; Handshake in TlsStream puts it in its message.
        X509_STORE_CTX_set_error(chain, X509_STORE_CTX_get_error(again));
        X509_STORE_CTX_set_error_depth(chain, X509_STORE_CTX_get_error_depth(again));
        // get1 gives a reference of its own and set0 takes it over, so the chain outlives the
        // freeing of again.
        if (ok) X509_STORE_CTX_set0_verified_chain(chain, X509_STORE_CTX_get1_chain(again));
    }
    X509_STORE_CTX_free(again);
    return ok;
}

}  // namespace net
