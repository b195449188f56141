// The templates of the new-mail notice (133) and the check-now dialog (135).
#pragma once

#include "platform/win/Template.h"

namespace res {
DialogTemplate NewMailDialog();
DialogTemplate CheckMailDialog();
}  // namespace res
