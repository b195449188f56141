// What the mail checks read of a mailbox, message by message, after Stat.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "mail/Pop3Client.h"

// "from|subject|size" for each message, or "failed" where Top failed; the
// fields are emptied before each Top, as the callers do.
inline std::vector<std::string> ReadMailbox(CPop3Client& client) {
    std::vector<std::string> read;
    for (int n = 1; n <= client.GetMessageCount(); ++n) {
        client.m_from = client.m_subject = client.m_size = "";
        read.push_back(client.Top(n, 20) ? client.m_from + "|" + client.m_subject + "|" + client.m_size
                                         : "failed");
    }
    return read;
}

inline double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
