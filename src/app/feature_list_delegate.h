#pragma once

#include <QStyledItemDelegate>
#include <QTextLayout>

#include <memory>

namespace vorlane::app {

// Data roles of a feature-list row besides its text.
inline constexpr int kFeatureIdRole = Qt::UserRole;
inline constexpr int kDisplayNameRole = Qt::UserRole + 1;

// Lays out one line of row text with a tab stop every tabDistance pixels,
// measured from the start of the text.
std::unique_ptr<QTextLayout> LayOutRowText(const QString& text, const QFont& font, qreal tabDistance);

// Paints feature-list rows so that the text after a tab starts at the next
// tab stop: the sizes of all rows line up in one column.
class FeatureListDelegate : public QStyledItemDelegate {
public:
    FeatureListDelegate(int tabDistance, QObject* parent);

    int TabDistance() const { return m_tabDistance; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int m_tabDistance;
};

} // namespace vorlane::app
