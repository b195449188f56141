// What the settings tests share: a store on the settings key, the text of the
// hive file, and a recorder of the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/reg/RegApi.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"
#include "support/ModalRecorder.h"

class SettingsTest : public testing::Test {
  protected:
    // The hive file, or the one beside it with that suffix (".bak").
    static std::string HiveText(const std::string& suffix = "") {
        std::ifstream in(reg::HivePath() + suffix, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string KeyPath() { return reg::HiveFolder() + "/key"; }
    std::vector<modal::Event> Boxes() const { return m_modals.boxes(); }

    ModalRecorder m_modals;
    CRegistry m_reg{settings::kSettingsKey, HKEY_CURRENT_USER};
};
