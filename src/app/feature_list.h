#pragma once

#include "manifest/kit.h"

#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <vector>

namespace vorlane::app {

// Data of a feature-list row (on its name column) besides its texts.
inline constexpr int kFeatureIdRole = Qt::UserRole;
inline constexpr int kDisplayNameRole = Qt::UserRole + 1;

inline constexpr int kNameColumn = 0;
inline constexpr int kSizeColumn = 1;

// A size as people read it: "2.6 MiB", "96.0 KiB", "512 bytes".
QString ReadableSize(std::int64_t bytes);

// The "Optional Features:" list: a name column that takes the room there is
// (a name too long for it is elided, the whole name in its tooltip) and a
// right-aligned size column as wide as its widest size (the exact bytes in
// its tooltip). No header, no sorting: rows stay in id order; extended selection.
class FeatureList : public QTreeWidget {
public:
    explicit FeatureList(QWidget* parent);

    // Replaces the rows with the given installfeatures, in their order.
    void ShowFeatures(const std::vector<ListedFeature>& features);

    QString IdOf(const QTreeWidgetItem* row) const;
    QString NameOf(const QTreeWidgetItem* row) const;
    // The selected rows, top to bottom.
    QList<QTreeWidgetItem*> SelectedRowsInOrder() const;

protected:
    // A right click opens the context menu without changing the selection.
    bool viewportEvent(QEvent* event) override;
};

} // namespace vorlane::app
