/*
 * Computes every placement from the designed rectangle and the growth since the base size, not
 * from the current geometry, so repeated resizing adds up no error. Items enter through AddWidget
 * or addItem, and setGeometry runs each through AnchoredRect before shifting it to the layout's
 * origin.
 */
#include "app/anchor_layout.h"

#include <QWidget>
#include <QWidgetItem>

namespace vorlane::app {

QRect AnchoredRect(const QRect& baseRect, int edges, QSize baseSize, QSize size)
{
    const int dx = size.width() - baseSize.width();
    const int dy = size.height() - baseSize.height();
    QRect rect = baseRect;
    // With dx = 100, a rectangle at x 10 and 200 wide becomes 300 wide with both edges, moves to x
    // 110 with Right alone, and otherwise stays.
    if ((edges & AnchorLayout::Left) && (edges & AnchorLayout::Right)) {
        rect.setWidth(rect.width() + dx);
    } else if (edges & AnchorLayout::Right) {
        rect.translate(dx, 0);
    }
    if ((edges & AnchorLayout::Top) && (edges & AnchorLayout::Bottom)) {
        rect.setHeight(rect.height() + dy);
    } else if (edges & AnchorLayout::Bottom) {
        rect.translate(0, dy);
    }
    return rect;
}

AnchorLayout::AnchorLayout(QWidget* parent, QSize baseSize) : QLayout(parent), m_baseSize(baseSize)
{
    setContentsMargins(0, 0, 0, 0);
}

void AnchorLayout::AddWidget(QWidget* widget, const QRect& baseRect, int edges)
{
    addChildWidget(widget);
    m_items.push_back(Placed{std::make_unique<QWidgetItem>(widget), baseRect, edges});
    widget->setGeometry(baseRect);
    invalidate();
}

void AnchorLayout::addItem(QLayoutItem* item)
{
    m_items.push_back(Placed{std::unique_ptr<QLayoutItem>(item), item->geometry(), Left | Top});
    invalidate();
}

QLayoutItem* AnchorLayout::itemAt(int index) const
{
    return index >= 0 && index < count() ? m_items[static_cast<std::size_t>(index)].item.get() : nullptr;
}

QLayoutItem* AnchorLayout::takeAt(int index)
{
    if (index < 0 || index >= count()) {
        return nullptr;
    }
    const auto at = m_items.begin() + index;
    // Ownership passes to the caller; without release, erase would delete the item.
    QLayoutItem* item = at->item.release();
    m_items.erase(at);
    invalidate();
    return item;
}

void AnchorLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    // Growth never goes negative: with a base of 400 x 300, a rectangle of 380 x 350 counts as 400
    // x 350.
    const QSize size = rect.size().expandedTo(m_baseSize);
    for (const Placed& placed : m_items) {
        const QRect target = AnchoredRect(placed.baseRect, placed.edges, m_baseSize, size).translated(rect.topLeft());
        // Hidden widgets too: the progress bar appears in its place.
        if (QWidget* widget = placed.item->widget()) {
            // QWidgetItem::setGeometry skips a hidden widget, so the widget is set directly.
            widget->setGeometry(target);
        } else {
            placed.item->setGeometry(target);
        }
    }
}

} // namespace vorlane::app
