#pragma once

#include <QLayout>
#include <QRect>

#include <memory>
#include <vector>

namespace vorlane::app {

// Places each widget at its rectangle of the window's default size and, when
// the window grows, moves or stretches it along the edges it is anchored to:
// anchored left and right it widens, anchored right only it moves with the
// right edge; the same for top and bottom. At the default size the
// arrangement is exactly the designed one; the window never gets smaller.
class AnchorLayout : public QLayout {
public:
    enum Edge { Left = 1, Top = 2, Right = 4, Bottom = 8 };

    AnchorLayout(QWidget* parent, QSize baseSize);

    void AddWidget(QWidget* widget, const QRect& baseRect, int edges);

    // Takes the item, which keeps its place anchored top left.
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    QSize sizeHint() const override { return m_baseSize; }
    QSize minimumSize() const override { return m_baseSize; }
    void setGeometry(const QRect& rect) override;

private:
    struct Placed {
        std::unique_ptr<QLayoutItem> item;
        QRect baseRect;
        int edges;
    };

    QSize m_baseSize;
    std::vector<Placed> m_items;
};

// The rectangle that a widget at baseRect with the given anchors takes when
// the layout's size grows from baseSize to size.
QRect AnchoredRect(const QRect& baseRect, int edges, QSize baseSize, QSize size);

} // namespace vorlane::app
