// Drives the configuration sheet as a user would: it is opened with the
// main window's command inside the running main window, and the test acts
// on the widgets themselves (tabs, typing, clicks, double-clicks).
#pragma once

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTest>
#include <deque>
#include <functional>
#include <string>

#include "platform/win/Window.h"
#include "res/ResourceIds.h"
#include "settings/Registry.h"
#include "settings/SettingsKeys.h"
#include "support/Scenario.h"

class Sheet {
  public:
    explicit Sheet(HWND sheet) : m_sheet(sheet) {}
    HWND handle() const { return m_sheet; }

    // The page shown, and one of its controls.
    HWND Page() const {
        for (HWND c : win::Find(m_sheet)->children)
            if (win::Window* w = win::Find(c); w && w->className == "#32770" && w->visible) return c;
        return nullptr;
    }
    HWND Item(int id) const { return ::GetDlgItem(Page(), id); }
    QWidget* Peer(int id) const { return win::Find(Item(id))->peer; }

    std::vector<std::string> Tabs() const { return win::Find(::GetDlgItem(m_sheet, 0x3020))->items; }
    int CurrentTab() const {
        return static_cast<int>(::SendMessageA(::GetDlgItem(m_sheet, 0x3020), TCM_GETCURSEL, 0, 0));
    }
    // Chooses a tab as a click on it would.
    void Tab(int index) {
        win::Find(::GetDlgItem(m_sheet, 0x3020))->peer->findChild<QTabBar*>()->setCurrentIndex(index);
    }

    void Click(int id) { ::SendMessageA(Item(id), BM_CLICK, 0, 0); }
    void Ok() { ::SendMessageA(::GetDlgItem(m_sheet, IDOK), BM_CLICK, 0, 0); }
    void Apply() { ::SendMessageA(::GetDlgItem(m_sheet, ID_APPLY_NOW), BM_CLICK, 0, 0); }
    void Cancel() { ::SendMessageA(::GetDlgItem(m_sheet, IDCANCEL), BM_CLICK, 0, 0); }
    bool ApplyEnabled() const { return ::IsWindowEnabled(::GetDlgItem(m_sheet, ID_APPLY_NOW)); }
    bool Open() const { return ::IsWindowVisible(m_sheet); }

    // Replaces the box's text by typing.
    void Type(int id, const std::string& text) {
        QWidget* p = Peer(id);
        p->setFocus();
        QTest::keyClick(p, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(p, Qt::Key_Delete);
        QTest::keyClicks(p, QString::fromStdString(text));
    }
    std::string Text(int id) const {
        char buf[4096];
        ::GetWindowTextA(Item(id), buf, sizeof buf);
        return buf;
    }
    bool Checked(int id) const { return ::SendMessageA(Item(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    void Key(int id, Qt::Key key) { QTest::keyClick(Peer(id), key); }

  private:
    HWND m_sheet;
};

// Opens the sheet with the main window's command; body runs inside the
// sheet's loop and ends it (OK, Cancel) or leaves it to be cancelled.
inline void WithSheet(Scenario& s, const std::function<void(Sheet&)>& body) {
    bool ran = false;
    s.modals().OnModal(modal::Kind::PropertySheet, [&](const modal::Event& e) -> std::optional<int> {
        if (ran) return std::nullopt;
        ran = true;
        EXPECT_EQ(e.caption, "QuorLine Settings");
        Sheet sheet(e.window);
        body(sheet);
        return ::IsWindowVisible(e.window) ? std::optional<int>(IDCANCEL) : std::nullopt;
    });
    s.Command(ids::kCmdConfiguration);
    EXPECT_TRUE(ran) << "the sheet did not open";
}

// The file dialogs answer with these paths in turn (empty: Cancel).
inline void AnswerFiles(Scenario& s, std::deque<std::string> paths) {
    auto queue = std::make_shared<std::deque<std::string>>(std::move(paths));
    s.modals().OnModal(modal::Kind::FileDialog, [queue](const modal::Event&) -> std::optional<int> {
        if (queue->empty()) return IDCANCEL;
        std::string path = queue->front();
        queue->pop_front();
        if (path.empty()) return IDCANCEL;
        modal::SetFileAnswer(path);
        return IDOK;
    });
}

inline CString Setting(const char* name, const char* key = settings::kSettingsKey) {
    CRegistry reg(key, HKEY_CURRENT_USER);
    return reg.ReadString(name);
}
inline DWORD Number(const char* name, const char* key = settings::kSettingsKey) {
    CRegistry reg(key, HKEY_CURRENT_USER);
    return reg.ReadNumber(name);
}
