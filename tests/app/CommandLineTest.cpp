// The command line: short and long spellings, the help naming the
// environment and the files, and mistakes ending with status 2.
#include <gtest/gtest.h>

#include "app/CommandLine.h"

namespace {

// What one parse leaves behind. The tables below expect a negative status when parsing succeeds
// and the program should go on, 0 after help or version text, and 2 for a mistake.
struct Parsed {
    int status;
    std::string out;
    app::CommandLine line;
};

// Both streams are captured around the call, and both captures must be ended: the error text is
// fetched only to be dropped, because the test library allows one capture per stream at a time and
// the next Parse would abort on an open one.
Parsed Parse(const std::vector<std::string>& args) {
    Parsed p;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    p.status = app::ParseArguments(args, p.line);
    p.out = testing::internal::GetCapturedStdout();
    testing::internal::GetCapturedStderr();
    return p;
}

TEST(CommandLine, ShortAndLongSpellingsAndMistakes) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string out;  // "usage": the help text
    } cases[] = {
        {{"-h"}, 0, "usage"},
        {{"--help"}, 0, "usage"},
        {{"--headless", "-h"}, 0, "usage"},
        {{"-V"}, 0, "QuorLine 3.10\n"},
        {{"--version"}, 0, "QuorLine 3.10\n"},
        {{"--headless", "--hive", "a.reg", "--line=pppd"}, -1, ""},
        {{"--hive"}, 2, ""},
        {{"--hive", ""}, 2, ""},
        {{"-x"}, 2, ""},
        {{"--helpme"}, 2, ""},
    };
    // The word "usage" in a row is swapped for the real help text, so rewording the help needs no
    // change to the table.
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        EXPECT_EQ(p.status, c.status) << c.args.front();
        EXPECT_EQ(p.out, c.out == "usage" ? app::Usage() : c.out) << c.args.front();
    }
    // The table checks only status and output, so its accepted row is parsed again here for the
    // values: "--hive" takes the next argument, "--line=pppd" carries its own.
    Parsed p = Parse({"--headless", "--hive", "a.reg", "--line=pppd"});
    EXPECT_TRUE(p.line.options.headless);
    EXPECT_EQ(p.line.options.hive, "a.reg");
    EXPECT_EQ(p.line.options.line, "pppd");
}

// Toolkit arguments are expected in their given order with the program's own removed: "-style
// Fusion --headless" leaves "-style", "Fusion".
TEST(CommandLine, TheToolkitsOptionsPassThroughWithOrWithoutAValueAndOursStay) {
    struct Case {
        std::vector<std::string> args;
        int status;
        std::vector<std::string> toolkit;
    } cases[] = {
        {{"-style", "Fusion", "--headless"}, -1, {"-style", "Fusion"}},
        {{"-style=Fusion", "-reverse"}, -1, {"-style=Fusion", "-reverse"}},
        {{"--platform", "xcb", "--hive", "a.reg"}, -1, {"--platform", "xcb"}},
        {{"-display", ":1", "-qwindowgeometry", "640x480+10+10"},
         -1,
         {"-display", ":1", "-qwindowgeometry", "640x480+10+10"}},
        {{"-platform", "wayland:nodecorations", "-widgetcount", "-qmljsdebugger=port:1234"},
         -1,
         {"-platform", "wayland:nodecorations", "-widgetcount", "-qmljsdebugger=port:1234"}},
        // A toolkit option's value may look like one of ours.
        {{"-qwindowtitle", "--demo"}, -1, {"-qwindowtitle", "--demo"}},
        {{"-style"}, 2, {}},
        {{"-platform=xcb"}, 2, {}},  // the toolkit reads no '=' for it
        {{"-reverse=yes"}, 2, {}},
        {{"-styles", "Fusion"}, 2, {}},
        {{"-qmljsdebugger"}, 2, {}},
    };
    for (const Case& c : cases) {
        Parsed p = Parse(c.args);
        EXPECT_EQ(p.status, c.status) << c.args.front();
        // For a refused row the empty toolkit list is only a filler and is not compared.
        if (c.status < 0) {
            EXPECT_EQ(p.line.options.toolkit, c.toolkit) << c.args.front();
        }
    }
    Parsed p = Parse({"-style", "Fusion", "--headless", "--hive", "a.reg"});
    EXPECT_TRUE(p.line.options.headless);
    EXPECT_EQ(p.line.options.hive, "a.reg");
    // The title option consumes "--demo" as its value, so the demo flag must stay unset.
    EXPECT_FALSE(Parse({"-qwindowtitle", "--demo"}).line.demo);
}

TEST(CommandLine, HelpNamesTheEnvironmentAndTheFiles) {
    const std::string usage = app::Usage();
    // Each name is looked for separately without stopping at a failure, so one run reports every
    // name the help lacks.
    for (const char* name : {"QUORLINE_HIVE", "QUORLINE_RAS_DIR", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR",
                             "quorline/hkcu.reg", "simulated-line.conf", "pppd-line.conf", "quorline-ras/",
                             "-style NAME", "-platform NAME", "-display", "-qwindowgeometry", "-reverse"})
        EXPECT_NE(usage.find(name), std::string::npos) << name;
}

}  // namespace
