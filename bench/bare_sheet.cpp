// The floor for the settings sheet on a desktop: a bare Qt 6 dialog program
// with a menu bar whose Settings menu ends in Configuration, which runs a
// modal dialog owned by the main window: a tab widget of five pages of about
// the sheet's controls, and OK, Cancel and Apply. A new dialog at each
// opening, as the program makes a new sheet. bench/config_sheet_desktop.py
// drives it with X input as it drives the program.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// One page: its tab and how many of each kind of control it has.
struct PageShape {
    const char* caption;
    int groups, checks, edits, spins, labels, buttons, lists;
};
const PageShape kPages[] = {
    {"Configuration", 3, 7, 2, 2, 4, 0, 0}, {"Connection", 1, 2, 4, 0, 4, 1, 0},
    {"Launch", 1, 1, 2, 0, 2, 3, 1},        {"Numbers", 1, 1, 6, 0, 6, 2, 0},
    {"Email", 2, 3, 4, 1, 5, 4, 1},
};

QWidget* MakePage(const PageShape& shape) {
    auto* page = new QWidget;
    // Two columns, top to bottom.
    int x0 = 0, y = 8;
    auto place = [&](QWidget* w, int x, int width, int height) {
        if (y + height > 320) x0 += 250, y = 8;
        w->setGeometry(x0 + x, y, width, height);
        y += height + 4;
    };
    for (int i = 0; i < shape.groups; ++i) place(new QGroupBox("Group", page), 4, 230, 40);
    for (int i = 0; i < shape.checks; ++i) place(new QCheckBox("A check box", page), 16, 200, 20);
    for (int i = 0; i < shape.labels; ++i) place(new QLabel("A caption of a control", page), 16, 200, 16);
    for (int i = 0; i < shape.edits; ++i) place(new QLineEdit(page), 16, 200, 24);
    for (int i = 0; i < shape.spins; ++i) place(new QSpinBox(page), 16, 70, 24);
    for (int i = 0; i < shape.buttons; ++i) place(new QPushButton("Button", page), 16, 90, 26);
    for (int i = 0; i < shape.lists; ++i) {
        auto* list = new QListWidget(page);
        for (int n = 1; n <= 17; ++n) list->addItem(QString("Entry %1").arg(n));
        place(list, 16, 200, 100);
    }
    page->setMinimumSize(500, 330);
    return page;
}

void RunSheet(QWidget* owner) {
    QDialog sheet(owner);
    sheet.setWindowTitle("Floor Settings");
    auto* layout = new QVBoxLayout(&sheet);
    auto* tabs = new QTabWidget;
    for (const PageShape& shape : kPages) tabs->addTab(MakePage(shape), shape.caption);
    layout->addWidget(tabs);
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
    layout->addWidget(buttons);
    sheet.exec();
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QDialog main;
    main.setWindowTitle("Floor V3.01");
    auto* bar = new QMenuBar(&main);
    QMenu* connect = bar->addMenu("&Connect");
    connect->addAction("&Connect");
    connect->addAction("&Exit", &app, &QApplication::quit);
    QMenu* settings = bar->addMenu("&Settings");
    for (const char* item : {"&Enable Check Email", "Keep &Connection", "&Keep ICQ Online"})
        settings->addAction(item);
    settings->addSeparator();
    settings->addAction("Con&figuration", &main, [&main] { RunSheet(&main); });
    for (int i = 0; i < 3; ++i) (new QPushButton("Button", &main))->setGeometry(8 + 66 * i, 30, 62, 24);
    main.resize(372, 250);
    main.show();
    return app.exec();
}
