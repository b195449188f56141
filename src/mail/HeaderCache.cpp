#include "mail/HeaderCache.h"

#include <unordered_set>

CHeaderCache& CHeaderCache::Shared() {
    static CHeaderCache cache;
    return cache;
}

// The separator keeps the parts apart: without it, port 11 with security 0 and port 1 with
// security 10 would both read "110".
CString CHeaderCache::Account(const CString& host, unsigned port, int tls, const CString& user) {
    // A line feed can be in none of the parts.
    return host + "\n" + std::to_string(port) + "\n" + std::to_string(tls) + "\n" + user;
}

bool CHeaderCache::HasAny(const CString& account) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_accounts.find(account);
    return it != m_accounts.end() && !it->second.empty();
}

bool CHeaderCache::Find(const CString& account, const CString& uid, const CString& listedSize,
                        Headers& headers) const {
    // With no listed size a reused id could not be told from the old message, so this counts as a
    // miss.
    if (listedSize.empty()) return false;
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_accounts.find(account);
    if (it == m_accounts.end()) return false;
    auto found = it->second.find(uid);
    if (found == it->second.end() || found->second.listedSize != listedSize) return false;
    headers = found->second;
    return true;
}

void CHeaderCache::Remember(const CString& account, const CString& uid, Headers headers) {
    if (uid.empty() || headers.listedSize.empty()) return;
    std::lock_guard<std::mutex> lock(m_mutex);
    Messages& messages = m_accounts[account];
    auto found = messages.find(uid);
    if (found != messages.end()) {
        found->second = std::move(headers);
    } else if (m_entries < kMostEntries) {
        messages.emplace(uid, std::move(headers));
        ++m_entries;
    }
}

void CHeaderCache::KeepOnly(const CString& account, const std::vector<CString>& uids) {
    // Built before the lock is taken, which keeps the other thread's wait short.
    const std::unordered_set<CString> listed(uids.begin(), uids.end());
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = m_accounts.find(account);
    if (it == m_accounts.end()) return;
    for (auto m = it->second.begin(); m != it->second.end();) {
        if (listed.count(m->first)) {
            ++m;
        } else {
            // erase returns the next position; the erased iterator may not be advanced.
            m = it->second.erase(m);
            --m_entries;
        }
    }
    if (it->second.empty()) m_accounts.erase(it);
}

size_t CHeaderCache::size() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_entries;
}
