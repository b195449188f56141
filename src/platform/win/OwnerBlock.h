// While a modal runs, its owner takes no input from the user: clicks, keys,
// the wheel, the menu bar and the close box are swallowed, and activating the
// owner brings the modal forward instead, as a disabled owner does on the
// platform. Messages and commands still reach it (the tray menu's, a timer's),
// and every other window, such as the new-mail notice, stays usable. The
// owner is not greyed out, and windows it owns are not blocked with it. When
// the run ends the owner is active again.
#pragma once

#include <QPointer>
#include <QWidget>

namespace win {

class OwnerBlock {
  public:
    // Blocks the owner's window for the lifetime of this object; modal is the
    // window brought forward when the owner is activated. Either may be null.
    OwnerBlock(QWidget* owner, QWidget* modal);
    ~OwnerBlock();
    OwnerBlock(const OwnerBlock&) = delete;
    OwnerBlock& operator=(const OwnerBlock&) = delete;

    // Whether a modal run blocks the user's input to this window now.
    static bool Blocked(const QWidget* window);

  private:
    QPointer<QWidget> m_owner, m_modal;
};

}  // namespace win
