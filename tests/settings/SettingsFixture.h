// What the settings tests share: a store on the settings key, the text of the
// hive file, and a recorder of the message boxes shown.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <vector>

#include "platform/reg/RegApi.h"
#include "platform/win/Modal.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"

class SettingsTest : public testing::Test {
  protected:
    SettingsTest() {
        m_previousHook = modal::SetHook([this](const modal::Event& e) -> std::optional<int> {
            if (e.kind == modal::Kind::MessageBox) m_boxes.push_back(e);
            return IDOK;
        });
    }
    ~SettingsTest() override { modal::SetHook(m_previousHook); }

    static std::string HiveText() {
        std::ifstream in(reg::HivePath(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static std::string KeyPath() { return reg::HiveFolder() + "/key"; }

    CRegistry m_reg{settings::kSettingsKey, HKEY_CURRENT_USER};
    std::vector<modal::Event> m_boxes;

  private:
    modal::Hook m_previousHook;
};
