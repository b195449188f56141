/*
 * Starts a separate dbus-daemon and answers on it as the desktop's notification service.
 * PrivateSessionBus comes first, since the server connects to its address. Each Notify call is
 * recorded and answered with an id, which Invoke can send back as the ActionInvoked signal.
 */
#include "support/FakeNotificationServer.h"

#include <signal.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstring>

namespace {
// Qt keeps connections by name, and the destructor closes this one by the same name, so only one
// server can be in use at a time.
const QString kName = QStringLiteral("quorline-test-notifications");
}

PrivateSessionBus::PrivateSessionBus() {
    // --fork: the daemon is ready once it has printed its address and pid.
    FILE* out = ::popen("dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null", "r");
    if (!out) return;
    char address[512] = {}, pid[32] = {};
    const bool read = std::fgets(address, sizeof address, out) && std::fgets(pid, sizeof pid, out);
    ::pclose(out);
    if (!read) return;
    // fgets keeps the line end, which is not part of the address.
    address[std::strcspn(address, "\n")] = 0;
    m_address = address;
    m_pid = static_cast<pid_t>(std::atol(pid));
}

PrivateSessionBus::~PrivateSessionBus() {
    // The pid stays -1 when no daemon started, and kill with -1 would signal every process it may
    // reach.
    if (m_pid > 0) ::kill(m_pid, SIGTERM);
}

FakeNotificationServer::FakeNotificationServer(const std::string& address, QStringList capabilities)
    : m_bus(QDBusConnection::connectToBus(QString::fromStdString(address), kName)),
      m_capabilities(std::move(capabilities)) {
    // The object is exported before the name is claimed, so a client that sees the name finds it
    // there.
    m_registered =
        m_bus.isConnected() &&
        m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals) &&
        m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

FakeNotificationServer::~FakeNotificationServer() {
    QDBusConnection::disconnectFromBus(kName);
}

void FakeNotificationServer::Invoke(uint id, const QString& action) {
    emit ActionInvoked(id, action);
}

QStringList FakeNotificationServer::GetCapabilities() {
    return m_capabilities;
}

uint FakeNotificationServer::Notify(const QString& appName, uint replacesId, const QString& appIcon,
                                    const QString& summary, const QString& body, const QStringList& actions,
                                    const QVariantMap& hints, int expireTimeout) {
    m_received.push_back({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
    return static_cast<uint>(m_received.size()) + 40;  // numbers of the server's own
}

void FakeNotificationServer::CloseNotification(uint) {}
