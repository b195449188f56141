#include "mail/ServerAddress.h"

namespace mail {
namespace {

BOOL ReadPort(const CString& text, UINT& port) {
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

}  // namespace

BOOL SplitServerPort(const CString& server, UINT defaultPort, CString& host, UINT& port) {
    if (!server.empty() && server[0] == '[') {
        size_t close = server.find(']');
        if (close == CString::npos) return FALSE;
        CString rest = server.substr(close + 1);
        UINT p = defaultPort;
        if (!rest.empty() && (rest[0] != ':' || !ReadPort(rest.substr(1), p))) return FALSE;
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
    if (!ReadPort(server.substr(colon + 1), p)) return FALSE;
    host = server.substr(0, colon);
    port = p;
    return TRUE;
}

}  // namespace mail
