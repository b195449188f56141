/*
 * Picks the kind of tray host: the virtual one while it is switched on, else the session bus's
 * answer, kept from the first real query.
 */
#include "platform/win/TrayHost.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QVariant>
#include <optional>

namespace win {
namespace {

constexpr char kWatcher[] = "org.kde.StatusNotifierWatcher";
constexpr char kWatcherPath[] = "/StatusNotifierWatcher";

bool g_virtual = false;
TrayHost g_virtualHost = TrayHost::XEmbed;

bool StatusNotifierHostRegistered() {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface()) return false;
    if (!bus.interface()->isServiceRegistered(QString::fromLatin1(kWatcher))) return false;
    QDBusInterface watcher(QString::fromLatin1(kWatcher), QString::fromLatin1(kWatcherPath),
                           QString::fromLatin1(kWatcher), bus);
    // A property that cannot be read gives an invalid QVariant, which toBool turns into false, so
    // HostKind falls back to XEmbed.
    return watcher.property("IsStatusNotifierHostRegistered").toBool();
}

}  // namespace

TrayHost HostKind() {
    if (g_virtual) return g_virtualHost;
    static const TrayHost host = StatusNotifierHostRegistered() ? TrayHost::StatusNotifier : TrayHost::XEmbed;
    return host;
}

// Has no effect on HostKind until UseVirtualHost(true); the kind stays stored when that is
// switched off.
void SetVirtualHost(TrayHost host) {
    g_virtualHost = host;
}

void UseVirtualHost(bool on) {
    g_virtual = on;
}

}  // namespace win
