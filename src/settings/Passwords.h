// Stored passwords. The value Password and the password field of every
// server-list entry are kept protected for the current user: the marker, then
// the protected bytes as printable text without blanks. A stored text without
// the marker is a plain password from an earlier version; it is used as it
// stands and stored protected at its next write. The password is plain only
// in memory; nothing else in the program writes one.
#pragma once

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CRegistry;

// Begins every protected password; no plain password of an earlier version is
// taken to begin with it.
inline constexpr char kPasswordMarker[] = "{QL1}";

// The stored form of plain. FALSE when it cannot be protected (the user's key
// cannot be used; the user has been told why). An empty password stays empty.
BOOL ProtectPassword(const CString& plain, CString* stored);
// The password of a stored form: a marked one unprotected, or empty when it
// does not open; an unmarked one as it stands.
CString UnprotectPassword(const CString& stored);

// Whether a stored form is protected (begins with the marker), and whether
// it is a password in the clear (set, without the marker).
bool IsProtectedPassword(const CString& stored);
bool IsPlainPassword(const CString& stored);
// After a plain stored password has been stored protected: the copy of the
// settings file kept from before that write still holds it in the clear, so
// the kept copy becomes the file as it is now.
void ForgetPlainCopies();

CString ReadPassword(CRegistry& reg, const char* name);
// Overwrites a password held in memory, then empties it: before it takes a
// new value, so that the old one is not left in freed memory.
void WipePassword(CString& plain);
// Stores plain protected. When it cannot be protected nothing is written and
// the store's own box for a value that cannot be set is shown. A stored
// password that opens to plain, or that cannot be opened while plain is
// empty, is kept as it is stored. A plain one it replaces leaves no copy.
void WritePassword(CRegistry& reg, const char* name, const CString& plain);
