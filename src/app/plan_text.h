#pragma once

#include "operation/selection_plan.h"

#include <QMap>
#include <QString>

#include <cstddef>

namespace vorlane::app {

// "3 installfeatures chosen (1 hidden by the filter)": the chosen rows, and
// how many of them the filter hides, as the plan pane and the confirmation say it.
QString ChosenText(std::size_t chosen, std::size_t hidden);

// The plan pane's text for a plan: what removing the selection would do, as
// the plan of the command line works it out: the entries and bytes leaving the
// archive, its size after, the backups kept, and which chosen installfeatures
// take no file out of the archive, and why. hidden: the chosen rows the filter
// hides; names: display names by id.
QString PlanPaneText(const SelectionPlan& plan, std::size_t hidden, const QString& kitFolder,
                     const QMap<QString, QString>& names);

} // namespace vorlane::app
