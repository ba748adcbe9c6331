/*
 * Shows a plan's text in a read-only label that scrolls, and keeps the plan the text tells. Each
 * call of Show replaces the title, the greying and the stored plan together, so they cannot
 * disagree.
 */
#include "app/plan_pane.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace vorlane::app {
namespace {

const QString kTitle = QStringLiteral("Plan");
const QString kPendingTitle = QStringLiteral("Plan (working it out...)");

} // namespace

PlanPane::PlanPane(QWidget* parent) : QGroupBox(kTitle, parent), m_text(new QLabel), m_area(new QScrollArea(this))
{
    m_text->setObjectName(QStringLiteral("planText"));
    m_text->setTextFormat(Qt::PlainText);
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setContentsMargins(4, 4, 4, 4);
    m_area->setObjectName(QStringLiteral("planArea"));
    m_area->setWidget(m_text); // the area owns the label
    // The label takes the area's width and wraps there, so a long text needs only the vertical
    // scroll bar.
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setMinimumSize(0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_area, 1);
}

void PlanPane::Show(const QString& text, const std::optional<SelectionPlan>& plan, bool pending)
{
    m_pending = pending;
    // While pending, the plan and the text passed in are both ignored: ShownPlan gives none,
    // although Text still returns the old, greyed text.
    m_shown = pending ? std::nullopt : plan;
    setTitle(pending ? kPendingTitle : kTitle);
    m_text->setEnabled(!pending);
    if (!pending) {
        m_text->setText(text);
    }
}

QString PlanPane::Text() const { return m_text->text(); }

} // namespace vorlane::app
