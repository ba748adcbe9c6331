/*
 * Builds the texts shown around a trim: the question, the two previews and the names of the
 * backups. The previews read a TrimPlan without changing it, and an empty list of entries switches
 * them to the wording for a change of the manifest alone. InKitFolder shortens paths for
 * BackupNamesInKit and the plan pane, while WithoutPrivateFolders rewrites a message that is
 * already complete.
 */
#include "app/trim_preview.h"

#include "app/chosen_path.h"
#include "app/feature_rows.h"
#include "app/plan_text.h"

#include <QRegularExpression>

namespace vorlane::app {
namespace {

const QString kIndent = QStringLiteral("     ");

} // namespace

QString ConfirmationText(const QStringList& names, std::size_t hidden)
{
    // An empty list takes the singular heading too.
    QString text = names.size() > 1 ? QStringLiteral("Confirm you wish to remove these installfeatures:\n")
                                    : QStringLiteral("Confirm you wish to remove this installfeature:\n");
    for (const QString& name : names) {
        text += kIndent + name + QLatin1Char('\n');
    }
    if (hidden > 0) {
        // The names include the hidden ones, so their number is the chosen count that ChosenText
        // expects.
        text += QLatin1Char('\n') + ChosenText(static_cast<std::size_t>(names.size()), hidden) + QLatin1Char('.');
    }
    return text;
}

QString PreviewText(const QString& kitFolder, const TrimPlan& plan)
{
    QString text = QStringLiteral("Kit folder:\n") + kIndent + kitFolder + QLatin1Char('\n');
    if (plan.entries.empty()) {
        text += QStringLiteral("\nThis selection removes no file from updateSite.zip: ");
        // Two causes are told apart: the selection yielded no deletion prefix at all, or it
        // yielded some and no entry matched. This speaks for the selection as a whole, where the
        // plan pane gives a reason for each installfeature.
        text += plan.prefixes.empty()
                    ? QStringLiteral("each requirement it names is shared with a kept installfeature, or too short to "
                                     "delete (fewer than two dots).\n")
                    : QStringLiteral("no archive entry begins with its deletion prefixes.\n");
        text += QStringLiteral("OK only removes the installfeatures from the install manifest.\n");
    } else {
        text += QStringLiteral("\nArchive entries to delete: %1 (%2 bytes uncompressed, %3)\n")
                    .arg(plan.entries.size())
                    .arg(plan.bytes)
                    .arg(ReadableSize(static_cast<std::int64_t>(plan.bytes)));
    }
    text += QStringLiteral("\nBackups are kept:\n") + kIndent + ShownPath(plan.archiveBackup) + QLatin1Char('\n') +
            kIndent + ShownPath(plan.manifestBackup) + QLatin1Char('\n');
    return text;
}

QString OutputPreviewText(const QString& kitFolder, const QString& outputFolder, const TrimPlan& plan)
{
    QString text = QStringLiteral("Kit folder (left as it is):\n") + kIndent + kitFolder + QLatin1Char('\n');
    text += QStringLiteral("New folder for the trimmed kit:\n") + kIndent + outputFolder + QLatin1Char('\n');
    if (plan.entries.empty()) {
        text += QStringLiteral("\nNo file of updateSite.zip is left out: only the manifest differs.\n");
    } else {
        text += QStringLiteral("\nArchive entries left out: %1 (%2 bytes uncompressed, %3)\n")
                    .arg(plan.entries.size())
                    .arg(plan.bytes)
                    .arg(ReadableSize(static_cast<std::int64_t>(plan.bytes)));
    }
    text += QStringLiteral("\nThe new folder has no backups and no run record.\n");
    return text;
}

// With the root /tmp/, "cannot write /tmp/vorlane-ab12cd/a.zip: disk full" becomes "cannot write
// the run's temporary folder: disk full", as the colon ends the match. /var/tmp/vorlane-ab12cd
// stays as it is, because the root found inside it follows a letter.
QString WithoutPrivateFolders(const QString& message, const QString& tempRoot)
{
    // Without a root the pattern would begin at the program's name itself and replace plain
    // mentions of it.
    if (tempRoot.isEmpty()) {
        return message;
    }
    // A private folder is a name of the program's and six letters or digits; what follows it up to a blank.
    static const QString kFolderAndRest = QStringLiteral("vorlane[-\\w]*(/[^\\s:]*)?");
    // The root begins the path: at the start, or after a blank, a quote or a bracket.
    const QRegularExpression path(QStringLiteral("(?<![^\\s\"'(])") + QRegularExpression::escape(tempRoot) +
                                  kFolderAndRest);
    return QString(message).replace(path, QStringLiteral("the run's temporary folder"));
}

QString InKitFolder(const QString& kitFolder, const NarrowString& path)
{
    const QString shown = ShownPath(path);
    // The folder /kits/a/ and the path /kits/a/b.zip give b.zip. The comparison is case-sensitive,
    // and an empty kit folder leaves the path whole.
    return shown.startsWith(kitFolder) ? shown.mid(kitFolder.size()) : shown;
}

QString BackupNamesInKit(const QString& kitFolder, const NarrowString& archiveBackup,
                         const NarrowString& manifestBackup)
{
    return InKitFolder(kitFolder, archiveBackup) + QStringLiteral(", ") + InKitFolder(kitFolder, manifestBackup);
}

} // namespace vorlane::app
