// A launch-list value split into the folder to start the program in and the
// program's file name for the log.
#pragma once

#include "platform/afx/String.h"

struct LaunchPath {
    CString folder;    // empty when the value names no folder
    CString fileName;  // the whole value when it names no folder
};

// Split at the last "/" or "\". A program directly in the root folder gets
// "/" as its folder, which can be entered, rather than an empty one.
LaunchPath SplitLaunchPath(const CString& value);
