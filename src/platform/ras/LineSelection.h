// Which line backend the service runs on.
#pragma once

#include <memory>
#include <string>

#include "platform/ras/Line.h"

namespace ras {

// The name SelectLine chose, "simulated" when it was not called.
std::string SelectedLine();
// The backend of that name, or null for an unknown name.
std::unique_ptr<Line> MakeLine(const std::string& name);

}  // namespace ras
