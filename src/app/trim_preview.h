#pragma once

#include "operation/trim_plan.h"

#include <QString>
#include <QStringList>

#include <cstddef>

namespace vorlane::app {

// The confirmation heading and one line per display name, in order; when
// the filter hides some of them (hidden), a line that says so.
QString ConfirmationText(const QStringList& names, std::size_t hidden = 0);

// What OK in the confirmation will do, from the plan that `vorlane-cli plan`
// prints: the kit folder, how many archive entries and bytes go (or, plainly,
// that no file goes and only the manifest is edited), and the backups' names.
QString PreviewText(const QString& kitFolder, const TrimPlan& plan);

// The same for a trim into a new folder: the kit stays as it is, the folder
// gets the trimmed kit without backups.
QString OutputPreviewText(const QString& kitFolder, const QString& outputFolder, const TrimPlan& plan);

// path relative to the kit folder when it lies in it, else whole.
QString InKitFolder(const QString& kitFolder, const NarrowString& path);

// message with every path inside a run's private folder under tempRoot
// (ending with a separator) said as "the run's temporary folder": the
// folder is gone when the message is shown and means nothing to the user.
QString WithoutPrivateFolders(const QString& message, const QString& tempRoot);

// The names of the backups relative to the kit folder, for the status line.
QString BackupNamesInKit(const QString& kitFolder, const NarrowString& archiveBackup,
                         const NarrowString& manifestBackup);

} // namespace vorlane::app
