/*
 * Draws and measures a row through the same text layout, so the width asked for matches what is
 * painted. The style draws everything except the text, which paint then sets on top with its own
 * tab stops. Both methods lay the text out afresh on each call and keep nothing but the tab
 * distance.
 */
#include "app/feature_list_delegate.h"

#include <QApplication>
#include <QPainter>
#include <QStyle>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace vorlane::app {

// Tab stops count from the start of the text. With a distance of 200, the part after a tab starts
// at 200 behind a name 130 wide, but at 400 behind one 230 wide, so the columns line up only if
// the distance exceeds the widest name.
std::unique_ptr<QTextLayout> LayOutRowText(const QString& text, const QFont& font, qreal tabDistance)
{
    auto layout = std::make_unique<QTextLayout>(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(tabDistance);
    layout->setTextOption(option);
    layout->beginLayout();
    QTextLine line = layout->createLine();
    if (line.isValid()) {
        line.setPosition(QPointF(0, 0));
    }
    layout->endLayout();
    return layout;
}

FeatureListDelegate::FeatureListDelegate(int tabDistance, QObject* parent)
    : QStyledItemDelegate(parent), m_tabDistance(tabDistance)
{
}

void FeatureListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QString text = item.text;
    // The text is copied out first, then cleared so that the style does not draw it a second time.
    item.text.clear();

    // Background, selection and focus frame come from the style; the text is
    // drawn here because the style's text drawing knows no tab stops.
    const QWidget* widget = item.widget;
    QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);

    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const auto layout = LayOutRowText(text, item.font, m_tabDistance);
    const QPalette::ColorGroup group = !(item.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (item.state & QStyle::State_Active)  ? QPalette::Active
                                                                              : QPalette::Inactive;
    const QPalette::ColorRole role = (item.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text;

    painter->save();
    // Keeps a long text from running into what lies beside the row; restore lifts the clip again
    // for the next item.
    painter->setClipRect(textRect);
    painter->setPen(item.palette.color(group, role));
    const qreal lineHeight = layout->lineCount() > 0 ? layout->lineAt(0).height() : 0;
    const QPointF origin(textRect.left(), textRect.top() + (textRect.height() - lineHeight) / 2);
    layout->draw(painter, origin);
    painter->restore();
}

QSize FeatureListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const auto layout = LayOutRowText(item.text, item.font, m_tabDistance);
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (layout->lineCount() > 0) {
        // Rounded up, so that a fraction of a pixel does not cut off the end of the text.
        size.setWidth(std::max(size.width(), static_cast<int>(std::ceil(layout->lineAt(0).naturalTextWidth()))));
    }
    return size;
}

} // namespace vorlane::app
