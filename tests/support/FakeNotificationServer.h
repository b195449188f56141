// A session bus of the test's own (a dbus-daemon started for it) and a
// desktop notification server on it that records what it is sent.
#pragma once

#include <sys/types.h>

#include <QDBusConnection>
#include <QObject>
#include <QStringList>
#include <QVariantMap>
#include <string>
#include <vector>

class PrivateSessionBus {
  public:
    PrivateSessionBus();  // address() is empty when dbus-daemon cannot start
    ~PrivateSessionBus();
    const std::string& address() const { return m_address; }

  private:
    std::string m_address;
    pid_t m_pid = -1;
};

class FakeNotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
  public:
    struct Notification {
        QString appName;
        uint replacesId;
        QString appIcon, summary, body;
        QStringList actions;
        QVariantMap hints;
        int expireTimeout;
    };
    // Registers on the bus at the address under the notification service's name.
    FakeNotificationServer(const std::string& address, QStringList capabilities);
    ~FakeNotificationServer() override;
    bool registered() const { return m_registered; }
    const std::vector<Notification>& received() const { return m_received; }
    // As a user's click on the notification's action.
    void Invoke(uint id, const QString& action);

  public slots:
    QStringList GetCapabilities();
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int expireTimeout);
    void CloseNotification(uint id);

  signals:
    void ActionInvoked(uint id, const QString& action);

  private:
    QDBusConnection m_bus;
    QStringList m_capabilities;
    std::vector<Notification> m_received;
    bool m_registered = false;
};
