/*
 * Decides who answers a modal before it is shown. An event given to Offer goes to the installed
 * hook first; without an answer from it, a headless run takes a default for boxes, file dialogs
 * and menus, and in other cases an empty result tells the caller to run the modal itself. A chosen
 * file's path travels beside the numeric answer, left by SetFileAnswer and collected by
 * TakeFileAnswer.
 */
#include "platform/win/Modal.h"

#include <cstdio>

namespace modal {
namespace {
// Built on first use, so it is ready even for a caller that runs during static initialisation.
Hook& hook() {
    static Hook h;
    return h;
}
std::string& fileAnswer() {
    static std::string s;
    return s;
}
bool g_headless = false;

const char* KindName(Kind k) {
    switch (k) {
        case Kind::MessageBox:
            return "message box";
        case Kind::Dialog:
            return "dialog";
        case Kind::FileDialog:
            return "file dialog";
        case Kind::PopupMenu:
            return "menu";
        case Kind::PropertySheet:
            return "property sheet";
    }
    return "modal";
}

// The answer taken for the reader of a box that offered a choice.
const char* AnswerName(int id) {
    static const struct {
        int id;
        const char* name;
    } kNames[] = {{IDOK, "OK"},         {IDCANCEL, "Cancel"}, {IDABORT, "Abort"}, {IDRETRY, "Retry"},
                  {IDIGNORE, "Ignore"}, {IDYES, "Yes"},       {IDNO, "No"}};
    for (const auto& n : kNames)
        if (n.id == id) return n.name;
    return "?";
}
}  // namespace

Hook SetHook(Hook h) {
    Hook old = std::move(hook());
    hook() = std::move(h);
    return old;
}

const Hook& GetHook() {
    return hook();
}

void SetFileAnswer(const std::string& path) {
    fileAnswer() = path;
}

std::string TakeFileAnswer() {
    std::string s = std::move(fileAnswer());
    // A moved-from string has no promised content; clearing it makes sure one answer serves one
    // dialog.
    fileAnswer().clear();
    return s;
}

void SetHeadless(bool headless) {
    g_headless = headless;
}
bool IsHeadless() {
    return g_headless;
}

// The row is the button set, the column the default button. Style 0x104 has type 4 and default 1,
// which gives IDNO. Values outside the table fall back to row or column 0.
int DefaultAnswer(UINT style) {
    static const int kButtons[][3] = {
        {IDOK, IDOK, IDOK},      {IDOK, IDCANCEL, IDCANCEL}, {IDABORT, IDRETRY, IDIGNORE},
        {IDYES, IDNO, IDCANCEL}, {IDYES, IDNO, IDNO},        {IDRETRY, IDCANCEL, IDCANCEL},
    };
    UINT type = style & MB_TYPEMASK;
    if (type > 5) type = 0;
    UINT def = (style & MB_DEFMASK) >> 8;
    if (def > 2) def = 0;
    return kButtons[type][def];
}

std::optional<int> Offer(const Event& event) {
    if (const Hook& h = hook()) {
        Hook copy = h;  // the hook may replace itself
        if (auto answer = copy(event)) return answer;
    }
    if (!g_headless) return std::nullopt;
    switch (event.kind) {
        case Kind::MessageBox: {
            int answer = DefaultAnswer(event.style);
            std::fprintf(stderr, "[%s] %s: %s\n", KindName(event.kind), event.caption.c_str(),
                         event.text.c_str());
            if ((event.style & MB_TYPEMASK) != MB_OK)
                std::fprintf(stderr, "[%s] answered %s\n", KindName(event.kind), AnswerName(answer));
            std::fflush(stderr);
            return answer;
        }
        case Kind::FileDialog:
        case Kind::PopupMenu:
            // Menu command ids use 0 for separators, so this cannot be mistaken for a chosen
            // command.
            return 0;
        case Kind::Dialog:
        case Kind::PropertySheet:
            return std::nullopt;  // runs offscreen until the program ends it
    }
    return std::nullopt;
}

}  // namespace modal
