// The sender, subject and size of messages already read in this run, by
// account and unique id, so that checking a mailbox that has not changed
// reads no message again. Kept in memory only, and bounded.
//
// The background check and the check-now worker share one cache, the only
// data the two share: every call takes the lock.
#pragma once

#include <cstddef>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/afx/String.h"

class CHeaderCache {
  public:
    static constexpr size_t kMostEntries = 100000;

    struct Headers {
        CString from, subject, size;  // as Top gives them
        CString listedSize;           // the size the server lists: some servers reuse ids
    };

    // The cache of this process.
    static CHeaderCache& Shared();

    // An account is the host, port, kind of security and login name the
    // headers were read with.
    static CString Account(const CString& host, unsigned port, int tls, const CString& user);

    bool HasAny(const CString& account) const;
    // The headers of the message with this id, if they were read for a
    // message of the same listed size.
    bool Find(const CString& account, const CString& uid, const CString& listedSize, Headers& headers) const;
    // Stores the headers of a message (nothing when the cache is full).
    void Remember(const CString& account, const CString& uid, Headers headers);
    // Forgets the account's messages whose ids are not listed.
    void KeepOnly(const CString& account, const std::vector<CString>& uids);
    size_t size() const;

  private:
    using Messages = std::unordered_map<CString, Headers>;
    mutable std::mutex m_mutex;
    std::unordered_map<CString, Messages> m_accounts;
    size_t m_entries = 0;
};
