// The top-level widget of a dialog window: turns Qt's events into the
// window's messages (close box, size, minimise, Enter and Esc).
#pragma once

#include <QWidget>

#include "platform/win/WinTypes.h"

namespace win {

class DialogWidget : public QWidget {
    Q_OBJECT
  public:
    explicit DialogWidget(HWND handle);
    QWidget* client() const { return m_client; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void SendSize();
    HWND m_handle;
    QWidget* m_client;
    friend class ClientArea;
};

// Sends a dialog's Enter (default button) or Esc (cancel) command.
bool DialogKey(HWND dialog, int key);

}  // namespace win
