// A mail account of the server list: server name, login name and password,
// kept as one text with the fields separated by single blanks. The password
// is the last field, so it may hold blanks itself; in the stored form it is
// protected (Passwords.h), which holds none.
#pragma once

#include <vector>

#include "platform/afx/String.h"
#include "platform/win/WinTypes.h"

class CRegistry;

struct CServerEntry {
    CString server;
    CString login;
    CString password;
    // Read from the store, its protected password did not open: the password
    // is empty and must not be used.
    bool unopened = false;

    // Splits at the first two blanks: the server is the text before the
    // first, the login the text between the first and the second, the
    // password all the text after the second. Without a blank, server and
    // login are empty and the whole text is the password; with one, the
    // login is empty and the password is the text after it.
    static CServerEntry Split(const CString& text);
    // The three fields joined by single blanks.
    CString Join() const;
    // The three fields.
    bool operator==(const CServerEntry& other) const {
        return server == other.server && login == other.login && password == other.password;
    }

    // A stored entry, split as it is stored, its password field unprotected.
    static CServerEntry FromStored(const CString& stored);
    // The stored form, its password protected; FALSE when it cannot be.
    BOOL ToStored(CString* stored) const;
};

// The stored server list, passwords unprotected: from server1 up to the first
// empty value or server256.
std::vector<CServerEntry> ReadServerList(CRegistry& reg);

// Replaces the stored server list with lines ("server login password", the
// password plain), each stored as ToStored makes it, in the way of
// WriteList. When a password cannot be protected, the store's box is shown
// for that entry and the stored list is left as it was. Returns how many
// entries were written.
int WriteServerList(CRegistry& reg, const std::vector<CString>& lines);
