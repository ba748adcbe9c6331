#include "app/status_line.h"

#include <QPainter>
#include <QStyle>

namespace vorlane::app {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent) { setTextFormat(Qt::PlainText); }

void StatusLine::SetStatus(const QString& text)
{
    setText(text);
    UpdateToolTip();
}

bool StatusLine::IsElided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

void StatusLine::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideMiddle, area.width());
    style()->drawItemText(&painter, area, static_cast<int>(alignment()), palette(), isEnabled(), shown,
                          foregroundRole());
}

void StatusLine::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    UpdateToolTip();
}

void StatusLine::UpdateToolTip() { setToolTip(IsElided() ? text() : QString()); }

} // namespace vorlane::app
