#include "platform/win/OwnerBlock.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace win {
namespace {

struct Entry {
    const OwnerBlock* block;
    QPointer<QWidget> owner, modal;
};

std::vector<Entry>& entries() {
    static std::vector<Entry> list;
    return list;
}

bool UserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::Shortcut:
            return true;
        default:
            return false;
    }
}

// The innermost modal that blocks the window, or null.
QWidget* ModalOver(const QWidget* window) {
    auto& list = entries();
    for (auto it = list.rbegin(); it != list.rend(); ++it)
        if (it->owner == window) return it->modal;
    return nullptr;
}

class Filter : public QObject {
  public:
    bool eventFilter(QObject* target, QEvent* event) override {
        if (entries().empty() || !target->isWidgetType()) return false;
        QWidget* window = static_cast<QWidget*>(target)->window();
        if (!OwnerBlock::Blocked(window)) return false;
        switch (event->type()) {
            case QEvent::ShortcutOverride:
                // Taken by the owner itself, so no shortcut of its fires; the key
                // press that follows is swallowed below.
                event->accept();
                return true;
            case QEvent::Close:
                if (target != window) return false;
                event->ignore();
                return true;
            case QEvent::WindowActivate:
                if (target == window) BringForward(window);
                return false;
            default:
                return UserInput(event->type());
        }
    }

  private:
    static void BringForward(QWidget* owner) {
        QPointer<QWidget> modal = ModalOver(owner);
        if (!modal) return;
        // After the activation is done, or the window manager's own raise of
        // the owner would come last.
        QTimer::singleShot(0, modal, [modal] {
            if (!modal || !modal->isVisible()) return;
            modal->raise();
            modal->activateWindow();
        });
    }
};

void InstallFilter() {
    static Filter* filter = nullptr;
    if (filter || !qApp) return;
    filter = new Filter;
    filter->setParent(qApp);
    qApp->installEventFilter(filter);
}

}  // namespace

OwnerBlock::OwnerBlock(QWidget* owner, QWidget* modal)
    : m_owner(owner ? owner->window() : nullptr), m_modal(modal ? modal->window() : nullptr) {
    if (!m_owner || m_owner == m_modal) return;
    InstallFilter();
    entries().push_back({this, m_owner, m_modal});
}

OwnerBlock::~OwnerBlock() {
    std::erase_if(entries(), [this](const Entry& e) { return e.block == this; });
    // The run is over: the owner takes the activation back from its modal,
    // as the platform gives it back, so the focus is where the owner left
    // it (the box at fault after a validation box), whatever the window
    // manager would pick.
    QWidget* active = QApplication::activeWindow();
    if (m_owner && m_owner->isVisible() && !m_owner->isMinimized() &&
        (!active || active == m_modal || !active->isVisible()))
        m_owner->activateWindow();
}

bool OwnerBlock::Blocked(const QWidget* window) {
    if (!window) return false;
    return std::any_of(entries().begin(), entries().end(),
                       [window](const Entry& e) { return e.owner == window; });
}

}  // namespace win
