// The floor for the start-up benchmark: a bare Qt 6 dialog program built the
// same way, with a status edit and three buttons, shown at start.
#include <QApplication>
#include <QDialog>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cstdio>

class Bare : public QDialog {
  protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        std::fprintf(stderr, "shown bare\n");
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    Bare dlg;
    for (int i = 0; i < 3; ++i) (new QPushButton("Button", &dlg))->move(5 + 45 * i, 5);
    (new QPlainTextEdit(&dlg))->setGeometry(6, 40, 300, 100);
    dlg.show();
    return app.exec();
}
