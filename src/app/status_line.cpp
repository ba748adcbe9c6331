/*
 * Paints a label's text shortened to the width at hand while the label keeps the full line.
 * SetStatus and resizeEvent both refresh the tooltip, because the text and the width together
 * decide whether the line fits.
 */
#include "app/status_line.h"

#include <QPainter>
#include <QStyle>

namespace vorlane::app {

StatusLine::StatusLine(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

QSize StatusLine::sizeHint() const
{
    // Width 0 lets a layout shrink the line below its text; the height is one row of text plus the
    // margins.
    return {0, fontMetrics().height() + contentsMargins().top() + contentsMargins().bottom()};
}

QSize StatusLine::minimumSizeHint() const { return sizeHint(); }

void StatusLine::SetStatus(const QString& text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    // "Done\nMore" breaks at index 4, so "Done" is kept.
    setText(end < 0 ? text : text.left(end));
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
