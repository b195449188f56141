/*
 * Shows a balloon through the desktop's notification server in two asynchronous bus calls: the
 * first asks what the server can do, and its reply leads to the second, which sends the
 * notification in a form that fits. The number the server returns is stored together with the
 * sender. That pair serves twice: the next notification names the number to take its place, and a
 * click signal is compared with it before the sender's window gets its message. One object, made
 * at the first send, holds this state, and the replies reach it through the event loop.
 */
#include "platform/win/DesktopNotification.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "platform/win/WinApi.h"
#include "platform/win/Window.h"

namespace win {
namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
const QString kDefaultAction = QStringLiteral("default");

// Where the last notification came from, for its action and its successor.
struct Sender {
    HWND owner = nullptr;
    UINT id = 0;
    UINT callback = 0;
};

class Notifier : public QObject {
    Q_OBJECT
  public:
    static Notifier& Get() {
        static Notifier* notifier = new Notifier;  // lives as long as the bus connection
        return *notifier;
    }

    void Send(const Sender& sender, const QString& title, const QString& text) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        if (!bus.isConnected()) return;
        // A failed connect leaves the flag false, so the next send tries again; after a success no
        // second connection is made, which would post each click twice.
        if (!m_listening)
            m_listening = bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                                      SLOT(OnAction(uint, QString)));
        // The server's capabilities first: whether it offers actions, and
        // whether its body is markup, where a sender's '<' would start a tag.
        auto* asked =
            new QDBusPendingCallWatcher(bus.asyncCall(QDBusMessage::createMethodCall(
                                            kService, kPath, kInterface, QStringLiteral("GetCapabilities"))),
                                        this);
        // The lambda holds copies of the sender and texts, because Send has returned long before
        // the reply comes.
        connect(asked, &QDBusPendingCallWatcher::finished, this, [this, sender, title, text](auto* call) {
            call->deleteLater();
            QDBusPendingReply<QStringList> capabilities = *call;
            if (capabilities.isError()) return;  // no server: nothing shows, as without a tray
            Notify(sender, title, text, capabilities.value());
        });
    }

  private slots:
    void OnAction(uint notification, const QString& action) {
        // The signal names a notification by number alone, so one that is not ours, or was since
        // replaced, is dropped here. A callback of 0 means the sender wants no message.
        if (notification != m_shown || action != kDefaultAction || !m_sender.callback) return;
        ::PostMessageA(m_sender.owner, m_sender.callback, m_sender.id,
                       static_cast<LPARAM>(NIN_BALLOONUSERCLICK));
    }

  private:
    void Notify(const Sender& sender, const QString& title, const QString& text,
                const QStringList& capabilities) {
        // Only the body is escaped: the protocol allows markup there and not in the title.
        const QString body =
            capabilities.contains(QStringLiteral("body-markup")) ? text.toHtmlEscaped() : text;
        QStringList actions;
        // The protocol reads this list in pairs, an action's key followed by its label.
        if (capabilities.contains(QStringLiteral("actions")))
            actions << kDefaultAction << QStringLiteral("Show");
        QVariantMap hints;
        hints.insert(QStringLiteral("desktop-entry"), QStringLiteral(QL_APP_ID));
        QDBusMessage message =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
        // The argument order and types are fixed by the protocol. m_shown is the number to
        // replace, where 0 asks for a new notification; the final -1 leaves the time on screen to
        // the server.
        message << QStringLiteral("QuorLine") << m_shown << QStringLiteral(QL_APP_ID) << title << body
                << actions << hints << -1;
        auto* sent = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(message), this);
        connect(sent, &QDBusPendingCallWatcher::finished, this, [this, sender](auto* call) {
            call->deleteLater();
            QDBusPendingReply<uint> id = *call;
            if (id.isError()) return;
            // Number and sender change together and only on success, so a failed call leaves the
            // former pair in force.
            m_shown = id.value();
            m_sender = sender;
        });
    }

    bool m_listening = false;
    uint m_shown = 0;  // the server's number of our last notification
    Sender m_sender;
};

}  // namespace

void NotifyDesktop(HWND owner, UINT id, UINT callback, const std::string& title, const std::string& text) {
    Notifier::Get().Send({owner, id, callback}, ToQt(title), ToQt(text));
}

}  // namespace win

#include "DesktopNotification.moc"
