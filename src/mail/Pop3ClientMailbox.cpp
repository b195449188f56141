// CPop3Client, the mailbox as a whole: the listings read once for every
// message (LIST, UIDL), the count STAT claimed held to the listing, the
// headers kept from an earlier check, and the TOP commands sent ahead when
// the server pipelines.
#include <algorithm>

#include "mail/Pop3Client.h"
#include "mail/Pop3Reply.h"

namespace {

constexpr size_t kLongestUid = 70;

void AddTopCommand(CString& batch, int message, int lines) {
    batch += "TOP ";
    batch += afx::Decimal(message);
    batch += ' ';
    batch += afx::Decimal(lines);
    batch += "\r\n";
}

}  // namespace

void CPop3Client::Prepare() {
    if (m_prepared) return;
    m_prepared = true;
    if (!m_cache || m_messageCount <= 0 || (m_capaAnswered && !m_canUidl)) return;
    if (!ReadListing("UIDL\r\n", m_uids)) {
        m_uids.clear();
        return;
    }
    for (CString& uid : m_uids) {
        if (uid.size() > kLongestUid) uid.clear();
    }
    m_cache->KeepOnly(m_account, m_uids);
    // A known message is known only with the size the server lists now.
    m_cacheKnows = m_cache->HasAny(m_account);
    if (m_cacheKnows) ListedSize(1);
}

BOOL CPop3Client::CheckCount() {
    if (m_messageCount <= 0) return TRUE;
    ListedSize(0);
    if (m_broken) return Fail("the messages could not be listed");  // Fail gives why it broke
    // A refused or dropped listing backs nothing and says nothing against the
    // claim: each message's own TOP shows whether it is there.
    if (!m_listRead || static_cast<int>(m_listed.size()) >= m_messageCount) return TRUE;
    const CString claimed = afx::Decimal(m_messageCount);
    const CString listed = afx::Decimal(static_cast<int>(m_listed.size()));
    m_messageCount = static_cast<int>(m_listed.size());
    return Fail("the server claims " + claimed + " messages but lists " + listed);
}

BOOL CPop3Client::ReadListing(const CString& command, std::vector<CString>& byMessage) {
    ReadAhead();
    byMessage.clear();
    if (!Send(command) || !ReadReply(Reply::Listing)) return FALSE;
    m_renewDeadline = true;  // a long listing on a slow line: the floor bounds it
    size_t bytes = 0;
    std::string_view taken;
    CString line, rest;
    bool end = false;
    while (ReadBodyLine(taken, end) && !end) {
        bytes += taken.size() + 2;
        line.assign(taken);
        int message = 0;
        // Servers list their messages in order. Only the next one in that
        // order gets a slot, so the table grows with the lines the server
        // sends, never with the count it claims.
        if (bytes > kLargestListing || !pop3::ReadListingLine(line, message, rest) ||
            message > m_messageCount || static_cast<size_t>(message) != byMessage.size() + 1)
            continue;
        byMessage.push_back(std::move(rest));
    }
    m_renewDeadline = false;
    if (!end) return Broken();
    if (bytes <= kLargestListing) return TRUE;
    byMessage.clear();  // read to its end, so the conversation is in step
    return FALSE;
}

CString CPop3Client::ListedSize(int message) {
    if (!m_listTried && m_messageCount > 0 && !m_broken) {
        m_listTried = true;
        m_listRead = ReadListing("LIST\r\n", m_listed);
        for (CString& size : m_listed) {
            if (!pop3::IsSizeText(size)) size.clear();
        }
    }
    if (message < 1 || static_cast<size_t>(message) > m_listed.size()) return CString();
    return m_listed[static_cast<size_t>(message - 1)];
}

CString CPop3Client::ListSize(int message) {
    ReadAhead();
    if (!Command("LIST " + afx::Decimal(message) + "\r\n", Reply::List)) return CString();
    return pop3::SizeFromList(m_status, message);
}

BOOL CPop3Client::Cached(int message, Fetched& fetched) const {
    if (!m_cache || !m_cacheKnows || message < 1 || static_cast<size_t>(message) > m_uids.size() ||
        static_cast<size_t>(message) > m_listed.size()) {
        return FALSE;
    }
    const size_t i = static_cast<size_t>(message - 1);
    CHeaderCache::Headers headers;
    if (m_uids[i].empty() || !m_cache->Find(m_account, m_uids[i], m_listed[i], headers)) return FALSE;
    fetched.message = message;
    fetched.ok = TRUE;
    fetched.from = headers.from;
    fetched.subject = headers.subject;
    fetched.size = headers.size;
    return TRUE;
}

void CPop3Client::Remember(int message, Fetched& fetched) {
    if (!m_cache || message < 1 || static_cast<size_t>(message) > m_uids.size()) return;
    const size_t i = static_cast<size_t>(message - 1);
    CString listed = i < m_listed.size() && !m_listed[i].empty() ? m_listed[i] : fetched.size;
    m_cache->Remember(
        m_account, m_uids[i],
        {std::move(fetched.from), std::move(fetched.subject), std::move(fetched.size), std::move(listed)});
}

BOOL CPop3Client::Fetch(int message, int lines, Fetched& fetched) {
    if (!m_readAhead.empty() && m_readAhead.front().message == message) {
        fetched = std::move(m_readAhead.front());
        m_readAhead.pop_front();
        return fetched.ok;
    }
    // Asked out of the order the replies come in: those replies go unused.
    if (!m_readAhead.empty() || (!m_asked.empty() && (m_asked.front() != message || lines != m_aheadLines))) {
        ReadAhead();
        m_readAhead.clear();
    }
    if (!SendAhead(message, lines)) return FALSE;
    m_asked.pop_front();
    fetched.message = message;
    return ReadTop(fetched);
}

BOOL CPop3Client::SendAhead(int first, int lines) {
    if (m_broken) return FALSE;
    const int window = m_canPipeline && m_messageCount > 0 ? kPipelineWindow : 1;
    if (m_asked.empty()) {
        m_askedUpTo = first - 1;
        m_aheadLines = lines;
    } else if (static_cast<int>(m_asked.size()) > window / 2) {
        return TRUE;  // topped up in batches, not a command at a time
    }
    const int last = std::max(first, std::min(m_messageCount, first + window - 1));
    CString batch;
    Fetched known;
    for (int message = std::max(first, m_askedUpTo + 1); message <= last; ++message) {
        if (message != first && Cached(message, known)) continue;
        AddTopCommand(batch, message, lines);
        m_asked.push_back(message);
    }
    m_askedUpTo = std::max(m_askedUpTo, last);
    return batch.empty() || Send(batch);
}

void CPop3Client::ReadAhead() {
    while (!m_asked.empty()) {
        Fetched fetched;
        fetched.message = m_asked.front();
        m_asked.pop_front();
        if (!m_broken) ReadTop(fetched);
        m_readAhead.push_back(std::move(fetched));
    }
}
