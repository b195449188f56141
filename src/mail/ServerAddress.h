// A mail server entry is a host, optionally with a port: "host:port" or
// "[v6address]:port". A bare IPv6 address ("fe80::1") has colons of its own
// and is never split.
#pragma once

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

namespace mail {

// Splits server into host and port; without a port the port is
// defaultPort. FALSE when the port is not a number from 1 to 65535 or the
// brackets are not closed.
BOOL SplitServerPort(const CString& server, UINT defaultPort, CString& host, UINT& port);

}  // namespace mail
