#pragma once

#include "operation/selection_plan.h"

#include <QGroupBox>
#include <QMap>
#include <QString>

#include <optional>

class QLabel;

namespace vorlane::app {

// Beside the list: what removing the current selection would do, as the
// plan of the command line works it out: the entries and bytes leaving the
// archive, its size after, the backups kept, and which chosen installfeatures
// take no file out of the archive, and why.
class PlanPane : public QGroupBox {
public:
    explicit PlanPane(QWidget* parent);

    // names: display names by id, for the installfeatures it lists.
    void ShowPlan(const SelectionPlan& plan, const QString& kitFolder, const QMap<QString, QString>& names);
    // Nothing chosen, or no kit: a short note in place of figures.
    void ShowNote(const QString& note);

    QString Text() const;
    // The plan shown now, if the pane shows one.
    const std::optional<SelectionPlan>& ShownPlan() const { return m_shown; }

private:
    QLabel* m_text;
    std::optional<SelectionPlan> m_shown;
};

// The pane's text for a plan.
QString PlanPaneText(const SelectionPlan& plan, const QString& kitFolder, const QMap<QString, QString>& names);

} // namespace vorlane::app
