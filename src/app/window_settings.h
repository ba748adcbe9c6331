#pragma once

#include <QSettings>
#include <QString>

namespace vorlane::app {

// What the window remembers between program runs, in the user's settings
// file: the folder the file dialog last chose in, and the last kit loaded.
class WindowSettings {
public:
    WindowSettings();

    QString LastFolder() const;
    void SetLastFolder(const QString& folder);
    QString LastKit() const;
    void SetLastKit(const QString& kitFolder);

private:
    QSettings m_settings;
};

} // namespace vorlane::app
