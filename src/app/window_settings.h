#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

namespace vorlane::app {

// What the window remembers between program runs, in the user's settings
// file: the kits loaded last (newest first), where the window was, and how
// the list was shown (its sort, its column widths, the id column).
class WindowSettings {
public:
    WindowSettings();

    QString LastKit() const;
    QStringList RecentKits() const;
    // Puts kitFolder first among the recent kits.
    void AddRecentKit(const QString& kitFolder);

    QByteArray Geometry() const;
    QByteArray WindowState() const;
    void SetGeometry(const QByteArray& geometry, const QByteArray& state);

    // The list's header: its sort column and order, and its column widths.
    QByteArray ListHeader() const;
    void SetListHeader(const QByteArray& state);

    // The language of the kits' names (empty: the default).
    QString Language() const;
    void SetLanguage(const QString& code);

    bool IdColumnShown() const;
    void SetIdColumnShown(bool shown);

    // The folder of the selection file last saved or loaded.
    QString SelectionFolder() const;
    void SetSelectionFolder(const QString& folder);

private:
    QSettings m_settings;
};

} // namespace vorlane::app
