#pragma once

#include "operation/selection_plan.h"

#include <QGroupBox>
#include <QString>

#include <optional>

class QLabel;
class QScrollArea;

namespace vorlane::app {

// Beside the list: what removing the current selection would do (the text of
// PlanPaneText), or a note. The text scrolls, so the pane's size never
// depends on it. While a new plan is worked out the text that stood is
// greyed and the title says so: no figure of an older selection looks current.
class PlanPane : public QGroupBox {
public:
    explicit PlanPane(QWidget* parent);

    // The text and the plan it tells (none for a note); pending: a newer plan
    // is being worked out.
    void Show(const QString& text, const std::optional<SelectionPlan>& plan, bool pending);

    QString Text() const;
    bool Pending() const { return m_pending; }
    // The plan shown now as current, if the pane shows one.
    const std::optional<SelectionPlan>& ShownPlan() const { return m_shown; }
    QScrollArea* TextArea() const { return m_area; }

private:
    QLabel* m_text;
    QScrollArea* m_area;
    std::optional<SelectionPlan> m_shown;
    bool m_pending = false;
};

} // namespace vorlane::app
