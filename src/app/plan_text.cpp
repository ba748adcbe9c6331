/*
 * Turns a SelectionPlan and a few counts into the text of the plan pane, reading the plan without
 * changing it. PlanPaneText opens with ChosenText, then tells what leaves the archive, where the
 * backups are and which installfeatures take no file out, with ReasonText supplying the why.
 * ChosenText also serves the confirmation text, so a change of wording here shows in both places.
 */
#include "app/plan_text.h"

#include "app/feature_rows.h"
#include "app/trim_preview.h"

namespace vorlane::app {
namespace {

const QString kIndent = QStringLiteral("  ");

QString ReasonText(NoFileReason reason)
{
    // A new NoFileReason needs a case of its own: a value without one gets the empty string, and
    // its line in the pane would end in a bare colon and full stop. These texts carry no full stop
    // because PlanPaneText adds it.
    switch (reason) {
    case NoFileReason::NoRequirements:
        return QStringLiteral("it names no update-site feature");
    case NoFileReason::Shared:
        return QStringLiteral("each requirement it names is shared with a kept installfeature, or too short to delete "
                              "(fewer than two dots)");
    case NoFileReason::NoMatch:
        return QStringLiteral("no archive file begins with its deletion prefixes");
    }
    return QString();
}

QString Readable(std::uint64_t bytes) { return ReadableSize(static_cast<std::int64_t>(bytes)); }

} // namespace

QString ChosenText(std::size_t chosen, std::size_t hidden)
{
    // Zero takes the plural form, "0 installfeatures chosen".
    QString text = chosen == 1 ? QStringLiteral("1 installfeature chosen")
                               : QStringLiteral("%1 installfeatures chosen").arg(chosen);
    if (hidden > 0) {
        text += QStringLiteral(" (%1 hidden by the filter)").arg(hidden);
    }
    return text;
}

QString PlanPaneText(const SelectionPlan& plan, std::size_t hidden, const QString& kitFolder,
                     const QMap<QString, QString>& names)
{
    const TrimPlan& removal = plan.removal;
    QString text = ChosenText(removal.features.size(), hidden) + QStringLiteral(".\n");
    if (removal.entries.empty()) {
        text += QStringLiteral("No file leaves updateSite.zip: only the manifest changes.\n");
    } else {
        text += QStringLiteral("Leaving the archive: %1 %2, %3 (%4 bytes uncompressed).\n")
                    .arg(removal.entries.size())
                    .arg(removal.entries.size() == 1 ? QStringLiteral("entry") : QStringLiteral("entries"))
                    .arg(Readable(removal.bytes))
                    .arg(removal.bytes);
        text += QStringLiteral("updateSite.zip: %1 now, about %2 after.\n")
                    .arg(Readable(plan.archiveBytes), Readable(plan.archiveBytesAfter));
    }
    text += QStringLiteral("\nBackups kept:\n") + kIndent + InKitFolder(kitFolder, removal.archiveBackup) +
            QLatin1Char('\n') + kIndent + InKitFolder(kitFolder, removal.manifestBackup) + QLatin1Char('\n');
    if (!plan.withoutFiles.empty()) {
        text += QStringLiteral("\nRemoving no file from the archive:\n");
        for (const FeatureWithoutFiles& feature : plan.withoutFiles) {
            const QString id = QString::fromStdU16String(feature.id);
            // An id without a display name is shown as itself.
            text += kIndent + names.value(id, id) + QStringLiteral(": ") + ReasonText(feature.reason) +
                    QStringLiteral(".\n");
        }
    }
    // Drops the newline that the last section ends with.
    return text.trimmed();
}

} // namespace vorlane::app
