#include "dialing/LaunchPath.h"

LaunchPath SplitLaunchPath(const CString& value) {
    const CString::size_type last = value.find_last_of("/\\");
    if (last == CString::npos) return {CString(), value};
    CString folder = value.substr(0, last);
    if (last == 0 && value[0] == '/') folder = "/";
    return {folder, value.substr(last + 1)};
}
