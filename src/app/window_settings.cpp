/*
 * Keeps each remembered value under its own key of an INI file in user scope. Nothing is cached in
 * the class: getters read through QSettings and convert, so a key that was never written comes out
 * as an empty list, string or byte array, or as false for the id column.
 */
#include "app/window_settings.h"

namespace vorlane::app {
namespace {

// These keys are the stored format: a renamed key no longer finds what earlier runs saved under
// the old one.
const QString kRecentKitsKey = QStringLiteral("kit/recent");
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kListHeaderKey = QStringLiteral("window/listHeader");
const QString kStateKey = QStringLiteral("window/state");
const QString kLanguageKey = QStringLiteral("kit/language");
const QString kIdColumnKey = QStringLiteral("list/idColumn");
const QString kSelectionFolderKey = QStringLiteral("selection/folder");
constexpr qsizetype kRecentKitsKept = 8;

} // namespace

WindowSettings::WindowSettings()
    : m_settings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vorlane"), QStringLiteral("vorlane"))
{
}

QString WindowSettings::LastKit() const
{
    const QStringList recent = RecentKits();
    // constFirst needs a non-empty list, so a user without recent kits gets an empty string
    // instead.
    return recent.isEmpty() ? QString() : recent.constFirst();
}

QStringList WindowSettings::RecentKits() const { return m_settings.value(kRecentKitsKey).toStringList(); }

void WindowSettings::AddRecentKit(const QString& kitFolder)
{
    QStringList recent = RecentKits();
    // Taking the folder out first moves a known kit to the front instead of listing it twice: A,
    // B, C with C added becomes C, A, B. The match is by exact text, so two spellings of one
    // folder stay two entries.
    recent.removeAll(kitFolder);
    recent.prepend(kitFolder);
    // With eight kits kept, a ninth one pushes the oldest off the end.
    m_settings.setValue(kRecentKitsKey, recent.mid(0, kRecentKitsKept));
}

QByteArray WindowSettings::Geometry() const { return m_settings.value(kGeometryKey).toByteArray(); }

QByteArray WindowSettings::WindowState() const { return m_settings.value(kStateKey).toByteArray(); }

void WindowSettings::SetGeometry(const QByteArray& geometry, const QByteArray& state)
{
    m_settings.setValue(kGeometryKey, geometry);
    m_settings.setValue(kStateKey, state);
}

QByteArray WindowSettings::ListHeader() const { return m_settings.value(kListHeaderKey).toByteArray(); }

void WindowSettings::SetListHeader(const QByteArray& state) { m_settings.setValue(kListHeaderKey, state); }

QString WindowSettings::Language() const { return m_settings.value(kLanguageKey).toString(); }

void WindowSettings::SetLanguage(const QString& code) { m_settings.setValue(kLanguageKey, code); }

bool WindowSettings::IdColumnShown() const { return m_settings.value(kIdColumnKey, false).toBool(); }

void WindowSettings::SetIdColumnShown(bool shown) { m_settings.setValue(kIdColumnKey, shown); }

QString WindowSettings::SelectionFolder() const { return m_settings.value(kSelectionFolderKey).toString(); }

void WindowSettings::SetSelectionFolder(const QString& folder) { m_settings.setValue(kSelectionFolderKey, folder); }

} // namespace vorlane::app
