/*
 * Cuts a launch value at its last separator, which neither part keeps: "C:\Tools\a.exe" gives
 * "C:\Tools" and "a.exe".
 */
#include "dialing/LaunchPath.h"

LaunchPath SplitLaunchPath(const CString& value) {
    const CString::size_type last = value.find_last_of("/\\");
    if (last == CString::npos) return {CString(), value};
    // A program in "/" itself runs in "/".
    CString folder = last == 0 && value[0] == '/' ? CString(1, '/') : value.substr(0, last);
    return {folder, value.substr(last + 1)};
}
