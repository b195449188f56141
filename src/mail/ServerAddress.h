// A mail server entry is a host, optionally with a port: "host:port" or
// "[v6address]:port". A bare IPv6 address ("fe80::1") has colons of its own
// and is never split. A scheme in front says how the connection is secured:
//   host          plain, but upgraded with STLS when the server offers it
//   pop3s://host  TLS from the first byte, port 995 unless one is given
//   pop3+stls://host  STLS or nothing: no login unless the server offers it
//   pop3://host   plain by the user's choice, never STLS
// The scheme may be written in any case, with or without a "/" after the host.
#pragma once

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

namespace mail {

// Splits server into host and port; without a port the port is
// defaultPort. FALSE when the port is not a number from 1 to 65535 or the
// brackets are not closed.
BOOL SplitServerPort(const CString& server, UINT defaultPort, CString& host, UINT& port);

enum class TlsMode { UpgradeWhenOffered, Implicit, RequireStls, Plain };
constexpr UINT kImplicitTlsPort = 995;

struct ServerAddress {
    CString host;
    UINT port = 0;
    TlsMode tls = TlsMode::UpgradeWhenOffered;
};

// Reads a server entry with its scheme; FALSE when the scheme is unknown, the
// host is empty or the port is not valid.
BOOL ParseServer(const CString& server, UINT defaultPort, ServerAddress& address);

}  // namespace mail
