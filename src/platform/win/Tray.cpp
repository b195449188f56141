// The tray icon behind Shell_NotifyIconA. Activations arrive at the owner
// window as its callback message with the mouse message the program expects;
// a host that draws the menu itself gets the program's tray menu. Where no
// tray shows the icon, its balloons go to the desktop's notification server.
#include <QApplication>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstring>
#include <map>

#include "platform/win/DesktopNotification.h"
#include "platform/win/Icons.h"
#include "platform/win/MenuBar.h"
#include "platform/win/TrayControl.h"
#include "platform/win/TrayHost.h"
#include "platform/win/WinApi.h"
#include "platform/win/Window.h"
#include "platform/win/WindowThread.h"

namespace win {
namespace {

struct Icon {
    HWND owner;
    UINT id;
    UINT callback;
    std::string tip;
    HICON icon;
    std::string balloonTitle, balloonText;
    QPointer<QSystemTrayIcon> qt;
    QPointer<QTimer> pendingClick;
    HMENU menuHandle = nullptr;  // the menu resource handed to the host
    QPointer<QMenu> menu;        // its popup, as the host shows it
};

std::map<std::pair<HWND, UINT>, Icon>& icons() {
    static std::map<std::pair<HWND, UINT>, Icon> i;
    return i;
}
bool g_virtualTray = false;
bool g_virtualTrayShown = true;

// Qt draws its icons on the offscreen platform nowhere; no tray is there.
bool RealTray() {
    return !g_virtualTray && QGuiApplication::platformName() != QLatin1String("offscreen");
}

// Asked anew each time: a tray may have come or gone meanwhile.
bool ShownByTray(const Icon& icon) {
    return icon.qt && icon.qt->isVisible() && QSystemTrayIcon::isSystemTrayAvailable();
}

void Notify(const Icon& icon, UINT mouseMessage) {
    if (icon.callback) PostMessageA(icon.owner, icon.callback, icon.id, static_cast<LPARAM>(mouseMessage));
}

// What the host reported, as the mouse messages the program expects.
void Activate(std::pair<HWND, UINT> key, QSystemTrayIcon::ActivationReason reason) {
    auto it = icons().find(key);
    if (it == icons().end()) return;
    Icon& i = it->second;
    switch (reason) {
        case QSystemTrayIcon::DoubleClick:
            if (i.pendingClick) i.pendingClick->stop();
            Notify(i, WM_LBUTTONDBLCLK);
            break;
        case QSystemTrayIcon::Trigger: {
            Notify(i, WM_LBUTTONUP);
            // StatusNotifier hosts report no double-clicks: there a plain
            // activation that no double-click follows stands for one.
            // XEmbed trays report them, and a single click does nothing.
            if (HostKind() != TrayHost::StatusNotifier) break;
            if (!i.pendingClick) {
                i.pendingClick = new QTimer();
                i.pendingClick->setSingleShot(true);
                QObject::connect(i.pendingClick, &QTimer::timeout, [key] {
                    auto it2 = icons().find(key);
                    if (it2 != icons().end()) Notify(it2->second, WM_LBUTTONDBLCLK);
                });
            }
            i.pendingClick->start(QApplication::doubleClickInterval() + 50);
            break;
        }
        case QSystemTrayIcon::Context:
            // A host that draws the handed menu shows that one.
            if (!i.menu) Notify(i, WM_RBUTTONUP);
            break;
        default:
            break;
    }
}

void Connect(Icon& icon) {
    auto key = std::make_pair(icon.owner, icon.id);
    QObject::connect(icon.qt, &QSystemTrayIcon::activated,
                     [key](QSystemTrayIcon::ActivationReason reason) { Activate(key, reason); });
}

// Drops the menu handed to the host.
void Forget(Icon& icon) {
    delete icon.menu;
    if (icon.menuHandle) DestroyMenu(icon.menuHandle);
    icon.menuHandle = nullptr;
}

}  // namespace

void UseVirtualTray(bool on) {
    g_virtualTray = on;
    UseVirtualHost(on);
}

void ShowVirtualTray(bool shown) {
    g_virtualTrayShown = shown;
}

void UseVirtualTrayHost(bool statusNotifier) {
    UseVirtualHost(true);
    SetVirtualHost(statusNotifier ? TrayHost::StatusNotifier : TrayHost::XEmbed);
}

void ClickVirtualTray(HWND owner, UINT id, TrayClick click) {
    static const std::map<TrayClick, QSystemTrayIcon::ActivationReason> kReasons = {
        {TrayClick::Single, QSystemTrayIcon::Trigger},
        {TrayClick::Double, QSystemTrayIcon::DoubleClick},
        {TrayClick::Context, QSystemTrayIcon::Context},
    };
    Activate({owner, id}, kReasons.at(click));
}

std::vector<HandedTrayItem> HandedTrayMenu(HWND owner, UINT id) {
    std::vector<HandedTrayItem> items;
    auto it = icons().find({owner, id});
    if (it == icons().end() || !it->second.menu) return items;
    for (QAction* a : it->second.menu->actions())
        if (!a->isSeparator()) items.push_back({FromQt(a->text()), a->isChecked(), a});
    return items;
}

void FollowMark(HMENU menu, UINT command, UINT check) {
    for (auto& [key, icon] : icons())
        if (icon.menuHandle && ::GetMenu(icon.owner) == menu)
            ::CheckMenuItem(icon.menuHandle, command, MF_BYCOMMAND | (check & MF_CHECKED));
}

std::optional<TrayIconState> GetTrayIcon(HWND owner, UINT id) {
    auto it = icons().find({owner, id});
    if (it == icons().end()) return std::nullopt;
    return TrayIconState{it->second.tip, it->second.callback, it->second.icon != nullptr,
                         it->second.balloonTitle, it->second.balloonText};
}

}  // namespace win

using namespace win;

BOOL SetTrayIconMenu(HWND owner, UINT id, UINT menuId) {
    BOOL result = FALSE;
    Invoke([&] {
        auto it = icons().find({owner, id});
        if (it == icons().end()) return;
        result = TRUE;
        Icon& icon = it->second;
        // No host to hand it to (offscreen), or an XEmbed tray, which would
        // pop a handed menu up beside the program's own.
        if ((!icon.qt && !g_virtualTray) || HostKind() != TrayHost::StatusNotifier) return;
        Forget(icon);
        icon.menuHandle = LoadMenuA(nullptr, menuId);
        HMENU popup = GetSubMenu(icon.menuHandle, 0);
        // The marks the program's popup carries: those of the owner's menu bar.
        HMENU bar = ::GetMenu(owner);
        for (int i = 0, n = GetMenuItemCount(popup); i < n; ++i) {
            UINT command = GetMenuItemID(popup, i);
            UINT state = command ? GetMenuState(bar, command, MF_BYCOMMAND) : 0xFFFFFFFFu;
            if (state != 0xFFFFFFFFu) CheckMenuItem(popup, command, MF_BYCOMMAND | (state & MF_CHECKED));
        }
        icon.menu = BuildPopup(popup, owner);
        if (icon.qt) icon.qt->setContextMenu(icon.menu);
    });
    return result;
}

BOOL IsTrayIconShown(HWND owner, UINT id) {
    BOOL shown = FALSE;
    Invoke([&] {
        auto it = icons().find({owner, id});
        if (it == icons().end()) return;
        if (g_virtualTray) {
            shown = g_virtualTrayShown;
            return;
        }
        shown = ShownByTray(it->second);
    });
    return shown;
}

BOOL Shell_NotifyIconA(DWORD message, NOTIFYICONDATAA* data) {
    if (!data || data->cbSize < sizeof(NOTIFYICONDATAA)) return FALSE;
    BOOL result = FALSE;
    Invoke([&] {
        // The icon is kept even while no tray is there: a tray that starts
        // later (as at login) picks it up where the toolkit can.
        bool real = RealTray();
        auto key = std::make_pair(data->hWnd, data->uID);
        auto it = icons().find(key);
        char tip[64];
        std::memcpy(tip, data->szTip, sizeof(tip));
        tip[63] = 0;
        switch (message) {
            case NIM_ADD: {
                if (it != icons().end() || !Find(data->hWnd)) return;
                Icon icon{data->hWnd, data->uID, 0, "", nullptr, "", "", nullptr, nullptr, nullptr, nullptr};
                if (data->uFlags & NIF_MESSAGE) icon.callback = data->uCallbackMessage;
                if (data->uFlags & NIF_ICON) icon.icon = data->hIcon;
                if (data->uFlags & NIF_TIP) icon.tip = tip;
                if (real) {
                    HostKind();  // asked before the toolkit decides, and kept
                    icon.qt = new QSystemTrayIcon(IconFor(icon.icon));
                    icon.qt->setToolTip(ToQt(icon.tip));
                    icon.qt->show();
                }
                icons()[key] = icon;
                if (real) Connect(icons()[key]);
                result = TRUE;
                return;
            }
            case NIM_MODIFY: {
                if (it == icons().end()) return;
                Icon& icon = it->second;
                if (data->uFlags & NIF_MESSAGE) icon.callback = data->uCallbackMessage;
                if (data->uFlags & NIF_ICON) icon.icon = data->hIcon;
                if (data->uFlags & NIF_TIP) icon.tip = tip;
                if (icon.qt) {
                    icon.qt->setIcon(IconFor(icon.icon));
                    icon.qt->setToolTip(ToQt(icon.tip));
                }
                if (data->uFlags & NIF_INFO) {
                    icon.balloonTitle.assign(data->szInfoTitle,
                                             strnlen(data->szInfoTitle, sizeof data->szInfoTitle));
                    icon.balloonText.assign(data->szInfo, strnlen(data->szInfo, sizeof data->szInfo));
                    if (ShownByTray(icon))
                        icon.qt->showMessage(ToQt(icon.balloonTitle), ToQt(icon.balloonText),
                                             QSystemTrayIcon::Information);
                    else if (!g_virtualTray)  // the tests' tray keeps its balloons to itself
                        NotifyDesktop(icon.owner, icon.id, icon.callback, icon.balloonTitle,
                                      icon.balloonText);
                }
                result = TRUE;
                return;
            }
            case NIM_DELETE: {
                if (it == icons().end()) return;
                if (it->second.qt) {
                    it->second.qt->hide();
                    delete it->second.qt;
                }
                Forget(it->second);
                delete it->second.pendingClick;
                icons().erase(it);
                result = TRUE;
                return;
            }
            default:
                return;
        }
    });
    return result;
}
