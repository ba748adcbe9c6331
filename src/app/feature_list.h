#pragma once

#include "manifest/kit.h"

#include <QString>
#include <QTreeWidget>

#include <cstdint>
#include <optional>
#include <vector>

namespace vorlane::app {

// Data of a feature-list row (on its name column) besides its texts.
inline constexpr int kFeatureIdRole = Qt::UserRole;
inline constexpr int kDisplayNameRole = Qt::UserRole + 1;
inline constexpr int kBytesRole = Qt::UserRole + 2;        // bytes leaving the archive
inline constexpr int kManifestSizeRole = Qt::UserRole + 3; // the manifest's uncompressed size

inline constexpr int kNameColumn = 0;
inline constexpr int kSizeColumn = 1;
inline constexpr int kIdColumn = 2;

// A size as people read it: "2.6 MiB", "96.0 KiB", "512 bytes".
QString ReadableSize(std::int64_t bytes);

// True when a comes before b with numbers read as numbers ("Component 2"
// before "Component 10"), letter case aside.
bool NaturalLess(const QString& a, const QString& b);

// One row of the list: an installfeature, and the uncompressed bytes its
// removal alone would take out of the archive (none when the archive could not
// be read).
struct FeatureRow {
    ListedFeature feature;
    std::optional<std::uint64_t> bytesLeaving;
};

// The "Optional Features:" list: name, size and id columns; a click on a
// header sorts by that column, names and ids in natural order. The size is
// what would leave the archive (the manifest's figure in its tooltip).
// Extended selection; a filter hides the rows whose name and id lack its text.
class FeatureList : public QTreeWidget {
public:
    explicit FeatureList(QWidget* parent);

    // Replaces the rows, sorted by name.
    void ShowFeatures(const std::vector<FeatureRow>& rows);
    // Hides the rows whose name and id do not hold text (letter case aside).
    void SetFilter(const QString& text);
    void SetIdColumnShown(bool shown);

    QString IdOf(const QTreeWidgetItem* row) const;
    QString NameOf(const QTreeWidgetItem* row) const;
    // The selected rows, top to bottom.
    QList<QTreeWidgetItem*> SelectedRowsInOrder() const;
    // The ids of the selected rows, top to bottom.
    std::vector<WideString> SelectedIds() const;
    // Selects the rows of these ids (and no other), as far as the list has them.
    void SelectIds(const std::vector<WideString>& ids);
    // Selects every row that the filter shows; Select None clears all.
    void SelectAllShown();

protected:
    // A right click opens the context menu without changing the selection.
    bool viewportEvent(QEvent* event) override;
};

} // namespace vorlane::app
