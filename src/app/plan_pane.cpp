#include "app/plan_pane.h"

#include "app/feature_list.h"
#include "app/trim_preview.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vorlane::app {
namespace {

const QString kIndent = QStringLiteral("  ");

QString ReasonText(NoFileReason reason)
{
    switch (reason) {
    case NoFileReason::NoRequirements:
        return QStringLiteral("it names no update-site feature");
    case NoFileReason::Shared:
        return QStringLiteral("its requirements are shared with kept installfeatures or have fewer than two dots");
    case NoFileReason::NoMatch:
        return QStringLiteral("no archive file begins with its deletion prefixes");
    }
    return QString();
}

QString Readable(std::uint64_t bytes) { return ReadableSize(static_cast<std::int64_t>(bytes)); }

} // namespace

QString PlanPaneText(const SelectionPlan& plan, const QString& kitFolder, const QMap<QString, QString>& names)
{
    const TrimPlan& removal = plan.removal;
    const std::size_t chosen = removal.features.size();
    QString text = chosen == 1 ? QStringLiteral("1 installfeature chosen.\n")
                               : QStringLiteral("%1 installfeatures chosen.\n").arg(chosen);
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
            text += kIndent + names.value(id, id) + QStringLiteral(": ") + ReasonText(feature.reason) +
                    QStringLiteral(".\n");
        }
    }
    return text.trimmed();
}

PlanPane::PlanPane(QWidget* parent) : QGroupBox(QStringLiteral("Plan"), parent), m_text(new QLabel(this))
{
    m_text->setObjectName(QStringLiteral("planText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text, 1);
}

void PlanPane::ShowPlan(const SelectionPlan& plan, const QString& kitFolder, const QMap<QString, QString>& names)
{
    m_shown = plan;
    m_text->setText(PlanPaneText(plan, kitFolder, names));
}

void PlanPane::ShowNote(const QString& note)
{
    m_shown.reset();
    m_text->setText(note);
}

QString PlanPane::Text() const { return m_text->text(); }

} // namespace vorlane::app
