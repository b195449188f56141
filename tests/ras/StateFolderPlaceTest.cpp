// Where the line's records are kept by default: the modem line's outlive a
// logout, which empties $XDG_RUNTIME_DIR.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ras/StateFolder.h"

namespace {

// Sets an environment variable for the test's length.
class Env {
  public:
    Env(const char* name, const char* value) : m_name(name) {
        if (const char* old = getenv(name)) m_old = old, m_had = true;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Env() {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

  private:
    const char* m_name;
    std::string m_old;
    bool m_had = false;
};

TEST(StateFolderPlaceTest, ThePppdLinesRecordsAreKeptUnderTheStateHomeOthersUnderTheRuntimeFolder) {
    const std::string base = std::string(getenv("QL_TEST_DIR")) + "/place";
    std::filesystem::create_directories(base + "/run");  // the login manager's
    Env own("QUORLINE_RAS_DIR", nullptr);
    Env runtime("XDG_RUNTIME_DIR", (base + "/run").c_str());
    Env state("XDG_STATE_HOME", (base + "/state").c_str());
    std::string why;
    ras::StateFolder pppd, simulated;
    ASSERT_TRUE(pppd.Open("pppd", "/home/me/hkcu.reg", &why)) << why;
    EXPECT_EQ(pppd.path().rfind(base + "/state/quorline-ras/pppd-hkcu.reg-", 0), 0u) << pppd.path();
    ASSERT_TRUE(simulated.Open("simulated", "/home/me/hkcu.reg", &why)) << why;
    EXPECT_EQ(simulated.path().rfind(base + "/run/quorline-ras/simulated-", 0), 0u) << simulated.path();

    // Without a home to keep them in, the runtime folder serves.
    Env noState("XDG_STATE_HOME", nullptr);
    std::ofstream(base + "/file") << "x";
    Env noHome("HOME", (base + "/file/home").c_str());  // cannot be made, even by root
    ras::StateFolder homeless;
    ASSERT_TRUE(homeless.Open("pppd", "/home/me/hkcu.reg", &why)) << why;
    EXPECT_EQ(homeless.path().rfind(base + "/run/quorline-ras/pppd-", 0), 0u) << homeless.path();
}

}  // namespace
