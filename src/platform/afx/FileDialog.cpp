#include "platform/afx/FileDialog.h"

#include <QFileDialog>

#include "platform/afx/FileFilters.h"
#include "platform/afx/ModalRun.h"
#include "platform/win/Modal.h"
#include "platform/win/ModalLoop.h"
#include "platform/win/Window.h"

CFileDialog::CFileDialog(BOOL openFileDialog, const char* defaultExt, const char* fileName, DWORD flags,
                         const char* filter, CWnd* parent)
    : m_open(openFileDialog),
      m_defaultExt(defaultExt ? defaultExt : ""),
      m_fileName(fileName ? fileName : ""),
      m_flags(flags),
      m_filters(SplitFilter(filter)),
      m_parent(parent) {}

std::vector<CString> CFileDialog::SplitFilter(const char* filter) {
    std::vector<CString> parts, pairs;
    CString text = filter ? filter : "";
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t bar = text.find('|', pos);
        if (bar == CString::npos) bar = text.size();
        parts.push_back(text.substr(pos, bar - pos));
        pos = bar + 1;
    }
    // "Text files(*.txt)|*.txt|All files(*.*)|*.*||" splits into five parts, the last one empty.
    // Taken two at a time they make two pairs, and the odd part at the end is dropped.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2)
        if (!parts[i].empty()) pairs.push_back(parts[i] + "|" + parts[i + 1]);
    return pairs;
}

long CFileDialog::DoModal() {
    modal::Event e{modal::Kind::FileDialog};
    // Named or not, the owner is the window on top (the settings sheet when
    // its page asks), as the platform's common dialogs take it.
    e.owner = afx::SafeOwner(m_parent);
    e.caption = m_open ? "Open" : "Save As";
    e.text = m_fileName;
    e.style = m_flags;
    e.items = m_filters;
    m_path.clear();
    if (auto answer = modal::Offer(e)) {
        CString chosen = modal::TakeFileAnswer();
        if (*answer != IDOK || chosen.empty()) return IDCANCEL;
        m_path = chosen;
        return IDOK;
    }
    win::Window* owner = win::Find(e.owner);
    QFileDialog dialog(owner ? owner->peer.data() : nullptr, win::ToQt(e.caption));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The program asks its own questions and adds its own extension.
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setAcceptMode(m_open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dialog.setFileMode(m_open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    if (!m_defaultExt.empty()) dialog.setDefaultSuffix(win::ToQt(m_defaultExt));
    afx::SetFileFilters(dialog, m_filters);
    if (!m_fileName.empty()) dialog.selectFile(win::ToQt(m_fileName));
    // The layer's own loop, like every modal of the program.
    int result = win::RunDialog(dialog, e.owner);
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return IDCANCEL;
    m_path = win::FromQt(dialog.selectedFiles().front());
    return m_path.empty() ? IDCANCEL : IDOK;
}
