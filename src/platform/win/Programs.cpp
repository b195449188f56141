// Starting programs and the program's help.
#include <sys/stat.h>
#include <unistd.h>
#include <QMessageBox>
#include <QProcess>
#include <QWhatsThis>

#include "platform/win/Modal.h"
#include "platform/win/Template.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"

UINT WinExecIn(LPCSTR path, UINT, LPCSTR folder) {
    if (!path || !*path) return 2;  // the platform's "file not found"
    // The whole value is the program: no shell, and no arguments parsed out
    // of it, so a path with blanks or quotes starts that very file.
    QString program = win::ToQt(path);
    QString dir = folder && *folder ? win::ToQt(folder) : QString();
    qint64 pid = 0;
    bool started = QProcess::startDetached(program, {}, dir, &pid);
    return started ? 33 : 2;
}

UINT WinExec(LPCSTR path, UINT cmdShow) {
    return WinExecIn(path, cmdShow, nullptr);
}

BOOL CanEnterFolder(LPCSTR folder) {
    if (!folder || !*folder) return FALSE;
    struct stat st {};
    if (stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return FALSE;
    return access(folder, X_OK) == 0 ? TRUE : FALSE;
}

BOOL WinHelpA(HWND hWnd, LPCSTR, UINT command, UINT_PTR data) {
    const res::Catalog* catalog = res::GetCatalog();
    if (!catalog) return FALSE;
    std::string text;
    std::string caption = "QuorLine Help";
    if (command == HELP_CONTEXTPOPUP || command == HELP_CONTEXT) {
        for (const auto& topic : catalog->helpTopics)
            if (topic.contextId == static_cast<DWORD>(data)) text = topic.text;
        if (text.empty()) return FALSE;
    } else if (command == HELP_QUIT) {
        return TRUE;
    } else {
        text = catalog->helpIndex;
    }
    modal::Event e{modal::Kind::MessageBox};
    e.owner = hWnd;
    e.caption = caption;
    e.text = text;
    e.style = MB_OK | MB_ICONINFORMATION;
    if (command == HELP_CONTEXTPOPUP || command == HELP_CONTEXT) e.helpContext = static_cast<DWORD>(data);
    if (modal::Offer(e)) return TRUE;
    if (command == HELP_CONTEXTPOPUP) {
        QWhatsThis::showText(QCursor::pos(), win::ToQt(text));
        return TRUE;
    }
    QWidget* parent = nullptr;
    if (win::Window* w = win::Find(hWnd)) parent = w->peer;
    QMessageBox::information(parent, win::ToQt(caption), win::ToQt(text));
    return TRUE;
}
