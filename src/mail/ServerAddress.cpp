/*
 * Turns a server entry into host, port and TLS mode. ParseServer matches the scheme first, because
 * it decides both the mode and the default port, then leaves the remainder to SplitServerPort.
 * Outputs are written only on success, so a refused entry leaves the caller's values as they were.
 */
#include "mail/ServerAddress.h"

namespace mail {
namespace {

BOOL ReadPort(const CString& text, UINT& port) {
    // Five digits at most, so value cannot exceed 99999 and the sum below cannot overflow.
    if (text.empty() || text.size() > 5) return FALSE;
    UINT value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return FALSE;
        value = value * 10 + static_cast<UINT>(c - '0');
    }
    if (value < 1 || value > 65535) return FALSE;
    port = value;
    return TRUE;
}

struct Scheme {
    const char* prefix;
    TlsMode tls;
};
// Prefixes must be lower case here, since StartsWithScheme lowers only the entry's letters.
constexpr Scheme kSchemes[] = {
    {"pop3s://", TlsMode::Implicit},
    {"pop3+stls://", TlsMode::RequireStls},
    {"pop3://", TlsMode::Plain},
};

bool StartsWithScheme(const CString& text, const char* prefix) {
    size_t i = 0;
    for (; prefix[i]; ++i) {
        if (i >= text.size()) return false;
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

}  // namespace

BOOL ParseServer(const CString& server, UINT defaultPort, ServerAddress& address) {
    ServerAddress result;
    CString rest = server;
    for (const Scheme& scheme : kSchemes) {
        if (StartsWithScheme(server, scheme.prefix)) {
            result.tls = scheme.tls;
            rest = server.substr(CString(scheme.prefix).size());
            if (!rest.empty() && rest.back() == '/') rest.pop_back();
            break;
        }
    }
    // An unknown scheme still has its "://" at this point and is refused, as is a path after the
    // host.
    if (rest.find("://") != CString::npos || rest.find('/') != CString::npos) return FALSE;
    const UINT port = result.tls == TlsMode::Implicit ? kImplicitTlsPort : defaultPort;
    if (!SplitServerPort(rest, port, result.host, result.port) || result.host.empty()) return FALSE;
    address = result;
    return TRUE;
}

BOOL SplitServerPort(const CString& server, UINT defaultPort, CString& host, UINT& port) {
    if (!server.empty() && server[0] == '[') {
        size_t close = server.find(']');
        if (close == CString::npos) return FALSE;
        CString rest = server.substr(close + 1);
        UINT p = defaultPort;
        if (!rest.empty() && (rest[0] != ':' || !ReadPort(rest.substr(1), p))) return FALSE;
        // For "[::1]:110" close is 4, so the host is the 3 characters "::1" and p is 110.
        host = server.substr(1, close - 1);
        port = p;
        return TRUE;
    }
    size_t colon = server.find(':');
    if (colon == CString::npos || server.find(':', colon + 1) != CString::npos) {
        host = server;
        port = defaultPort;
        return TRUE;
    }
    UINT p = 0;
    // A colon with nothing after it fails here instead of falling back to defaultPort.
    if (!ReadPort(server.substr(colon + 1), p)) return FALSE;
    host = server.substr(0, colon);
    port = p;
    return TRUE;
}

}  // namespace mail
