// The same-widgets floor for the start-up benchmark: a Qt 6 dialog program
// with the main window's widgets (its menu bar and menus, three buttons, the
// status line, the log) and a tray icon with its menu, built the same way,
// shown at start.
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QSystemTrayIcon>
#include <cstdio>

namespace {

class Floor : public QDialog {
  protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        std::fprintf(stderr, "shown floor\n");
    }
};

// Menus of the main window's shape: names and items, "" a separator.
const char* const kMenus[][7] = {
    {"&Connect", "&Connect", "&Disconnect and Exit", "", "Check &Email Now", "", "&Exit"},
    {"&Settings", "&Enable Check Email", "Keep &Connection", "&Keep ICQ Online", "", "&Configuration",
     nullptr},
    {"&Help", "&Contents", "&About", nullptr, nullptr, nullptr, nullptr},
};

void Fill(QMenu* menu, const char* const* items, int count) {
    for (int i = 0; i < count && items[i]; ++i) {
        if (*items[i]) {
            menu->addAction(items[i]);
        } else {
            menu->addSeparator();
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Floor dlg;
    dlg.setWindowTitle("Floor V3.01");
    auto* bar = new QMenuBar(&dlg);
    for (const auto& menu : kMenus) Fill(bar->addMenu(menu[0]), menu + 1, 6);
    const char* buttons[] = {"Start", "Stop", "Next"};
    for (int i = 0; i < 3; ++i) (new QPushButton(buttons[i], &dlg))->setGeometry(8 + 66 * i, 30, 62, 24);
    (new QLabel("Status", &dlg))->setGeometry(9, 62, 40, 14);
    (new QLineEdit(&dlg))->setGeometry(54, 60, 34, 20);
    (new QPlainTextEdit(&dlg))->setGeometry(9, 84, 290, 100);
    dlg.resize(372, 250);
    QMenu trayMenu;
    const char* const trayItems[] = {"Check &Email Now",
                                     "&Enable Check Email",
                                     "Keep &Connection",
                                     "&Keep ICQ Online",
                                     "",
                                     "&Connect",
                                     "&Disconnect and Exit",
                                     "C&onfiguration",
                                     "",
                                     "Clo&se"};
    Fill(&trayMenu, trayItems, 10);
    QSystemTrayIcon tray(app.style()->standardIcon(QStyle::SP_ComputerIcon));
    tray.setContextMenu(&trayMenu);
    tray.show();
    dlg.show();
    return app.exec();
}
