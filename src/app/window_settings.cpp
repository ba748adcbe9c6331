#include "app/window_settings.h"

namespace vorlane::app {
namespace {

const QString kLastFolderKey = QStringLiteral("kitDialog/lastFolder");
const QString kLastKitKey = QStringLiteral("kit/last");

} // namespace

WindowSettings::WindowSettings()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vorlane"), QStringLiteral("vorlane"))
{
}

QString WindowSettings::LastFolder() const { return m_settings.value(kLastFolderKey).toString(); }

void WindowSettings::SetLastFolder(const QString& folder) { m_settings.setValue(kLastFolderKey, folder); }

QString WindowSettings::LastKit() const { return m_settings.value(kLastKitKey).toString(); }

void WindowSettings::SetLastKit(const QString& kitFolder) { m_settings.setValue(kLastKitKey, kitFolder); }

} // namespace vorlane::app
