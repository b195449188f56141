/*
 * Lists the phonebook in two calls that share bytes and count: the first may find room for one
 * entry too little and report what is needed, the second reads the names.
 */
#include "dialing/PhonebookEntries.h"

#include <vector>

#include "platform/afx/WinApp.h"
#include "platform/ras/RasApi.h"

CString EnumPhonebookEntries() {
    std::vector<RASENTRYNAME> entries(1);
    entries[0].dwSize = sizeof(RASENTRYNAME);
    DWORD bytes = sizeof(RASENTRYNAME);
    DWORD count = 0;
    if (RasEnumEntriesA(nullptr, nullptr, entries.data(), &bytes, &count) == ERROR_BUFFER_TOO_SMALL) {
        // The old element is replaced by count zeroed ones, so the structure size must be set
        // again in the first.
        entries.assign(count, RASENTRYNAME{});
        entries[0].dwSize = sizeof(RASENTRYNAME);
    }
    // Asked twice whatever the first answer was, with the room it reported.
    if (RasEnumEntriesA(nullptr, nullptr, entries.data(), &bytes, &count) != 0) {
        AfxMessageBox("RasEnumEntries() error.");
        return CString();
    }
    CString list;
    for (DWORD i = 0; i < count; ++i) {
        list += entries[i].szEntryName;
        list += "\r\n";
    }
    return list;
}
