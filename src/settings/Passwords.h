// Stored passwords. The value Password and the password field of every
// server-list entry are kept protected for the current user: the marker, then
// the protected bytes as printable text without blanks. A stored text without
// the marker is a plain password from an earlier version; it is used as it
// stands and stored protected at its next write. The password is plain only
// in memory; nothing else in the program writes one.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CRegistry;

// Begins every protected password; no plain password of an earlier version is
// taken to begin with it.
inline constexpr char kPasswordMarker[] = "{QL1}";

// The stored form of plain. FALSE when it cannot be protected (the user's key
// cannot be used; the user has been told why). An empty password stays empty.
BOOL ProtectPassword(const CString& plain, CString* stored);
// The password of a stored form into *plain: a marked one unprotected, an
// unmarked one (or an empty one) as it stands. FALSE, *plain empty, when a
// marked one does not open (the key is missing or another): never take that
// for an empty password.
BOOL OpenPassword(const CString& stored, CString* plain);
// As OpenPassword, for what is only shown or compared: empty when it does not open.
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
// The stored forms of every password of the settings: the value Password,
// then the password field of each server-list entry.
std::vector<CString> StoredPasswords(CRegistry& reg);
// Overwrites a password held in memory, then empties it: before it takes a
// new value, so that the old one is not left in freed memory.
void WipePassword(CString& plain);
// Stores plain protected. When it cannot be protected nothing is written and
// the store's own box for a value that cannot be set is shown. A stored
// password that opens to plain, or that cannot be opened while plain is
// empty, is kept as it is stored. A plain one it replaces leaves no copy.
void WritePassword(CRegistry& reg, const char* name, const CString& plain);
