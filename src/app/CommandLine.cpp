/*
 * Turns the arguments into a CommandLine and builds the usage text from the same option table, so
 * an option the parser accepts is also listed in the help. Parsing runs from left to right and
 * stops at the first mistake or at a request for help or the version. Arguments the table does not
 * know are offered to the toolkit and, if it claims them, kept for it in the order given.
 */
#include "app/CommandLine.h"

#include <cstdio>

#include "platform/afx/ToolkitOptions.h"

namespace app {
namespace {

enum class Option { Headless, Hive, Line, Demo, Help, Version };

// A non-null argument does two jobs: it makes the parser demand a value, and it is the placeholder
// the usage text shows.
struct OptionSpec {
    const char* name;
    const char* shortName;  // null: none
    const char* argument;   // null: takes none
    Option option;
    const char* help;
};

// The usage text lists the rows in this order. A new row also needs its own case in
// ParseArguments, or the option would be accepted and do nothing.
constexpr OptionSpec kOptions[] = {
    {"--headless", nullptr, nullptr, Option::Headless,
     "run without a window: the status log goes to standard output, message boxes to standard error; "
     "offscreen whatever -platform says"},
    {"--hive", nullptr, "FILE", Option::Hive, "keep the settings in FILE instead of the default hive"},
    {"--line", nullptr, "NAME", Option::Line, "use the Remote Access line NAME (simulated, pppd)"},
    {"--demo", nullptr, nullptr, Option::Demo,
     "dial a demonstration phonebook on the simulated line, settings untouched"},
    {"--help", "-h", nullptr, Option::Help, "show this help and exit"},
    {"--version", "-V", nullptr, Option::Version, "show the version and exit"},
};

struct Topic {
    const char* name;
    const char* help;
};

constexpr Topic kEnvironment[] = {
    {"QUORLINE_HIVE", "the settings file, unless --hive names one"},
    {"QUORLINE_RAS_DIR", "the folder of the line's connection state"},
    {"XDG_CONFIG_HOME", "where the default settings live (~/.config)"},
    {"XDG_RUNTIME_DIR", "where the connection state lives (quorline-ras/)"},
};

constexpr Topic kFiles[] = {
    {"$XDG_CONFIG_HOME/quorline/hkcu.reg", "the settings (the hive)"},
    {"key", "beside the hive: the key of the stored passwords"},
    {"simulated-line.conf", "beside the hive: the simulated line's phonebook"},
    {"pppd-line.conf", "beside the hive: the modem line's phonebook (--line pppd)"},
    {"HIVE.lock", "beside the hive: taken for each read and write of it"},
    {"HIVE.instance", "beside the hive: held by the instance that runs on it"},
    {"$XDG_RUNTIME_DIR/quorline-ras/", "the state of the line's connections"},
};

// Pads the left part to 24 characters, or to two past its end if that is more, so the help never
// touches it: "--hive FILE" with its indent is 13 long and is padded to 24, while
// "$XDG_RUNTIME_DIR/quorline-ras/" makes 32 and is padded to 34.
void AddColumns(std::string& text, const std::string& left, const char* help) {
    std::string line = "  " + left;
    line.resize(std::max<std::size_t>(line.size() + 2, 24), ' ');
    text += line + help + "\n";
}

}  // namespace

std::string Usage() {
    std::string text =
        "Usage: quorline [OPTION]...\nDials the Internet over a modem, keeps the line and checks mail.\n\n";
    for (const auto& o : kOptions) {
        std::string left = o.shortName ? std::string(o.shortName) + ", " : "";
        left += std::string(o.name) + (o.argument ? std::string(" ") + o.argument : "");
        AddColumns(text, left, o.help);
    }
    text +=
        "\nThe toolkit's own options, passed to it (-platform NAME: the window system the window is "
        "shown on, such as xcb or wayland):\n  " +
        afx::ToolkitOptionsLine() + "\n";
    text += "\nEnvironment:\n";
    for (const auto& e : kEnvironment) AddColumns(text, e.name, e.help);
    text += "\nFiles:\n";
    for (const auto& f : kFiles) AddColumns(text, f.name, f.help);
    return text;
}

// Index 0 is parsed like the rest, so args must not include the program name. After a mistake, out
// may already hold the options before it.
int ParseArguments(const std::vector<std::string>& args, CommandLine& out) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const OptionSpec* spec = nullptr;
        std::string value;
        for (const auto& o : kOptions) {
            std::string name = o.name;
            if (arg == name || (o.shortName && arg == o.shortName)) {
                spec = &o;
            } else if (o.argument && arg.rfind(name + "=", 0) == 0) {
                spec = &o;
                // For "--hive=a.reg" the name has 6 characters, so the value starts at 7, past the
                // equals sign.
                value = arg.substr(name.size() + 1);
            }
            if (spec) break;
        }
        if (!spec) {
            // Negative means a toolkit option without its value, zero an option the toolkit does
            // not know, and a positive result is the number of arguments it takes up.
            const int toolkit = afx::ToolkitOptionLength(args, i);
            if (toolkit < 0) {
                std::fprintf(stderr, "quorline: option '%s' needs a value\n", arg.c_str());
                return 2;
            }
            if (toolkit == 0) {
                std::fprintf(stderr, "quorline: unknown option '%s'\nTry 'quorline --help'.\n", arg.c_str());
                return 2;
            }
            for (int k = 0; k < toolkit; ++k) out.options.toolkit.push_back(args[i + k]);
            // The loop's own ++i covers the last one: with two arguments at index 3, i becomes 4
            // here and 5 for the next round.
            i += toolkit - 1;
            continue;
        }
        if (spec->argument && value.empty()) {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                std::fprintf(stderr, "quorline: option '%s' needs %s\n", spec->name, spec->argument);
                return 2;
            }
            value = args[++i];
        }
        switch (spec->option) {
            case Option::Headless:
                out.options.headless = true;
                break;
            case Option::Hive:
                out.options.hive = value;
                break;
            case Option::Line:
                out.options.line = value;
                break;
            case Option::Demo:
                out.demo = true;
                break;
            case Option::Help:
                std::fputs(Usage().c_str(), stdout);
                return 0;
            case Option::Version:
                std::puts("QuorLine 3.10");
                return 0;
        }
    }
    return -1;
}

}  // namespace app
