/*
 * Recognises the toolkit's options in an argument list from one table, which also supplies the
 * help line. Find matches a single argument to its table entry; ToolkitOptionLength uses that to
 * tell a caller how many arguments belong together, and ToolkitOptionValue walks a whole list by
 * the same rule to fetch one option's value. Nothing is kept between calls.
 */
#include "platform/afx/ToolkitOptions.h"

#include <cstring>

namespace afx {
namespace {

// How an option takes its value: not at all, as the next argument, in either form, or only after
// '='.
enum class Value { None, Next, NextOrEquals, Equals };

struct ToolkitOption {
    const char* name;
    Value value;
    const char* shown;  // in the one line of --help
};

// The options the toolkit's widget and GUI layers and its X11 platform read;
// each may also be written with two dashes.
constexpr ToolkitOption kToolkitOptions[] = {
    {"-style", Value::NextOrEquals, "-style NAME"},
    {"-stylesheet", Value::NextOrEquals, "-stylesheet FILE"},
    {"-platform", Value::Next, "-platform NAME[:OPTIONS]"},
    {"-platformpluginpath", Value::Next, "-platformpluginpath PATH"},
    {"-platformtheme", Value::Next, "-platformtheme NAME"},
    {"-plugin", Value::Next, "-plugin NAME"},
    {"-display", Value::Next, "-display HOST:SCREEN"},
    {"-qwindowgeometry", Value::Next, "-qwindowgeometry GEOMETRY"},
    {"-geometry", Value::Next, "-geometry GEOMETRY"},
    {"-qwindowtitle", Value::Next, "-qwindowtitle TITLE"},
    {"-title", Value::Next, "-title TITLE"},
    {"-qwindowicon", Value::Next, "-qwindowicon FILE"},
    {"-icon", Value::Next, "-icon FILE"},
    {"-session", Value::Next, "-session ID"},
    {"-reverse", Value::None, "-reverse"},
    {"-widgetcount", Value::None, "-widgetcount"},
    {"-nograb", Value::None, "-nograb"},
    {"-dograb", Value::None, "-dograb"},
    {"-qmljsdebugger", Value::Equals, "-qmljsdebugger=PORT"},
};

// The option an argument names, and whether its value came with it after '='.
const ToolkitOption* Find(const std::string& arg, bool* withValue) {
    const char* name = arg.c_str();
    // Skips one dash, so --style compares as -style.
    if (std::strncmp(name, "--", 2) == 0) ++name;
    for (const auto& o : kToolkitOptions) {
        const std::size_t n = std::strlen(o.name);
        if (std::strncmp(name, o.name, n) != 0) continue;
        // A matching prefix is not enough: -stylesheet also begins with -style, but the character
        // after it is 's', so the search goes on to the longer name.
        if (name[n] == '\0' && o.value != Value::Equals) {
            *withValue = false;
            return &o;
        }
        if (name[n] == '=' && (o.value == Value::NextOrEquals || o.value == Value::Equals)) {
            *withValue = true;
            return &o;
        }
    }
    return nullptr;
}

}  // namespace

int ToolkitOptionLength(const std::vector<std::string>& args, std::size_t i) {
    bool withValue = false;
    const ToolkitOption* o = Find(args[i], &withValue);
    if (!o) return 0;
    if (withValue || o->value == Value::None) return 1;
    // {"-title", "x"} gives 2, {"-title"} alone gives -1.
    return i + 1 < args.size() ? 2 : -1;
}

std::string ToolkitOptionValue(const std::vector<std::string>& toolkitArgs, const char* name) {
    std::string value;
    for (std::size_t i = 0; i < toolkitArgs.size(); ++i) {
        bool withValue = false;
        const ToolkitOption* o = Find(toolkitArgs[i], &withValue);
        if (!o) continue;
        // name must have the table's one-dash spelling, however the argument was written. A later
        // match overwrites an earlier one: -style a -style=b gives b.
        if (std::strcmp(o->name, name) == 0) {
            if (withValue)
                value = toolkitArgs[i].substr(toolkitArgs[i].find('=') + 1);
            else if (o->value != Value::None && i + 1 < toolkitArgs.size())
                value = toolkitArgs[i + 1];
        }
        // Steps over the value, so in {"-title", "-display"} the second argument is the title and
        // is not read as an option.
        if (!withValue && o->value != Value::None) ++i;
    }
    return value;
}

std::string ToolkitOptionsLine() {
    std::string line;
    for (const auto& o : kToolkitOptions) line += (line.empty() ? "" : ", ") + std::string(o.shown);
    return line;
}

}  // namespace afx
