// The configuration sheet's resources: the five page templates and the
// context-help texts of their controls.
#pragma once

#include <vector>

#include "platform/win/Template.h"

namespace res {
std::vector<DialogTemplate> ConfigPageTemplates();
std::vector<HelpTopic> ConfigHelpTopics();
}  // namespace res
