#pragma once

#include "app/feature_rows.h"
#include "sys/strings.h"

#include <QString>
#include <QTreeWidget>

#include <set>
#include <vector>

namespace vorlane::app {

// Data of a feature-list row (on its name column) besides its texts.
inline constexpr int kFeatureIdRole = Qt::UserRole;
inline constexpr int kDisplayNameRole = Qt::UserRole + 1;
inline constexpr int kBytesRole = Qt::UserRole + 2;        // bytes leaving the archive
inline constexpr int kManifestSizeRole = Qt::UserRole + 3; // the manifest's uncompressed size
inline constexpr int kKitOrderRole = Qt::UserRole + 4;     // the row's place in the kit's list

inline constexpr int kNameColumn = 0;
inline constexpr int kSizeColumn = 1;    // the manifest's figure, as `list` shows it
inline constexpr int kLeavingColumn = 2; // what the plan of the row alone removes
inline constexpr int kIdColumn = 3;

// The "Optional Features:" list: name, size, what leaves the archive and id.
// It starts in the kit's order (ascending id, as the manifest and the command
// line give it); a click on a header sorts by that column, names naturally.
// Extended selection; a filter hides the rows whose name and id lack its text,
// and a hidden row keeps its selection.
class FeatureList : public QTreeWidget {
public:
    explicit FeatureList(QWidget* parent);

    // Replaces the rows; the sort stays as it was.
    void ShowFeatures(const std::vector<FeatureRow>& rows);
    void SetFilter(const QString& text);
    void SetIdColumnShown(bool shown);

    QString IdOf(const QTreeWidgetItem* row) const;
    QString NameOf(const QTreeWidgetItem* row) const;
    // The ids of every selected row, hidden ones too.
    std::set<WideString> SelectedIds() const;
    // Selects the rows of these ids and no other, in one change.
    void SelectIds(const std::set<WideString>& ids);

protected:
    // A right click opens the context menu without changing the selection.
    bool viewportEvent(QEvent* event) override;
};

} // namespace vorlane::app
