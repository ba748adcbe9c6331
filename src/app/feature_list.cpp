/*
 * Fills a flat, sortable tree with one row per feature and finds rows again by id. ShowFeatures
 * stores the id, name, sizes and kit order as data on the name column; sorting, filtering and
 * selecting read those values, so they do not depend on the shown size texts or on whether the id
 * column is visible. The selection lives in the tree's selection model and is passed in and out as
 * a set of ids, which stays valid when the rows are sorted or replaced.
 */
#include "app/feature_list.h"

#include <QHeaderView>
#include <QMouseEvent>

#include <QItemSelection>

namespace vorlane::app {
namespace {

// Sorts names naturally, sizes by their bytes and ids in the kit's order.
class FeatureRowItem : public QTreeWidgetItem {
public:
    // Ties end at the kit order, which differs for each row, so no two rows of the list compare as
    // equal. Two rows of 4096 bytes with orders 3 and 5 sort as 3, then 5.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : kIdColumn;
        const auto order = [](const QTreeWidgetItem& row) { return row.data(kNameColumn, kKitOrderRole).toInt(); };
        // A row whose archive could not be read has no kBytesRole; the missing value reads as 0,
        // so it sorts among the rows that free nothing.
        const auto number = [column](const QTreeWidgetItem& row) {
            return row.data(kNameColumn, column == kSizeColumn ? kManifestSizeRole : kBytesRole).toULongLong();
        };
        if (column == kSizeColumn || column == kLeavingColumn) {
            // Equal sizes keep the kit's order, so the order is always the same.
            return number(*this) != number(other) ? number(*this) < number(other) : order(*this) < order(other);
        }
        // Names that differ only in letter case count as equal here and fall through to the kit
        // order.
        if (column == kNameColumn && text(column).compare(other.text(column), Qt::CaseInsensitive) != 0) {
            return NaturalLess(text(column), other.text(column));
        }
        return order(*this) < order(other);
    }
};

QString Tip(std::uint64_t bytes, const QString& what)
{
    // The last two texts go in with one arg call, so a percent sign in either is not taken for a
    // placeholder. For 98304 bytes the text begins "98304 bytes (96.0 KiB)".
    return QStringLiteral("%1 bytes (%2) %3").arg(bytes).arg(ReadableSize(static_cast<std::int64_t>(bytes)), what);
}

} // namespace

FeatureList::FeatureList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(4);
    setHeaderLabels(
        {QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Leaves the archive"), QStringLiteral("Id")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(true);
    sortByColumn(kIdColumn, Qt::AscendingOrder);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTextElideMode(Qt::ElideRight);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(QHeaderView::Interactive);
    // This must follow the call for all columns, which would otherwise undo it. The name takes the
    // width that the other columns leave.
    header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header()->resizeSection(kSizeColumn, fontMetrics().horizontalAdvance(QStringLiteral("0000.0 MiB  ")));
    header()->resizeSection(kLeavingColumn, fontMetrics().horizontalAdvance(QStringLiteral("Leaves the archive  ")));
    header()->resizeSection(kIdColumn, fontMetrics().horizontalAdvance(QStringLiteral("com.example.feature.id")));
}

void FeatureList::ShowFeatures(const std::vector<FeatureRow>& features)
{
    // Deletes the old rows and with them the selection and the hidden state. A caller that wants
    // to keep the selection takes SelectedIds before this and gives it to SelectIds afterwards.
    clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(features.size()));
    int order = 0;
    for (const FeatureRow& entry : features) {
        const ListedFeature& feature = entry.feature;
        const QString name = QString::fromStdU16String(feature.displayName);
        const QString id = QString::fromStdU16String(feature.id);
        // Each row is filled before it joins the tree: in a sorted tree a changed value can move
        // the row at once, and the comparison needs the kit order to be there.
        auto row = std::make_unique<FeatureRowItem>();
        row->setText(kNameColumn, name);
        row->setToolTip(kNameColumn, name);
        row->setData(kNameColumn, kFeatureIdRole, id);
        row->setData(kNameColumn, kDisplayNameRole, name);
        row->setData(kNameColumn, kKitOrderRole, order++);
        row->setData(kNameColumn, kManifestSizeRole, QVariant::fromValue(feature.uncompressedSize));
        row->setText(kIdColumn, id);
        row->setToolTip(kIdColumn, id);
        row->setText(kSizeColumn, ReadableSize(static_cast<std::int64_t>(feature.uncompressedSize)));
        row->setToolTip(kSizeColumn,
                        Tip(feature.uncompressedSize, QStringLiteral("uncompressed, as the manifest gives it")));
        if (entry.bytesLeaving) {
            row->setData(kNameColumn, kBytesRole, QVariant::fromValue(*entry.bytesLeaving));
            row->setText(kLeavingColumn, ReadableSize(static_cast<std::int64_t>(*entry.bytesLeaving)));
            row->setToolTip(kLeavingColumn, Tip(*entry.bytesLeaving,
                                                QStringLiteral("leave the archive with this installfeature alone")));
        } else {
            row->setText(kLeavingColumn, QStringLiteral("?"));
            row->setToolTip(kLeavingColumn, QStringLiteral("The archive could not be read."));
        }
        row->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        row->setTextAlignment(kLeavingColumn, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row.release()); // the list owns its rows
    }
    addTopLevelItems(rows);
}

// The text is not kept: it applies to the rows present now, and rows that ShowFeatures adds later
// start out shown until this is called again.
void FeatureList::SetFilter(const QString& text)
{
    for (int index = 0; index < topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = topLevelItem(index);
        row->setHidden(!FilterShows(text, NameOf(row), IdOf(row)));
    }
}

void FeatureList::SetIdColumnShown(bool shown) { setColumnHidden(kIdColumn, !shown); }

QString FeatureList::IdOf(const QTreeWidgetItem* row) const
{
    return row->data(kNameColumn, kFeatureIdRole).toString();
}

QString FeatureList::NameOf(const QTreeWidgetItem* row) const
{
    return row->data(kNameColumn, kDisplayNameRole).toString();
}

std::set<WideString> FeatureList::SelectedIds() const
{
    std::set<WideString> ids;
    for (const QTreeWidgetItem* row : selectedItems()) {
        ids.insert(IdOf(row).toStdU16String());
    }
    return ids;
}

// Ids without a row are ignored, and an empty set clears the selection.
void FeatureList::SelectIds(const std::set<WideString>& ids)
{
    QItemSelection wanted;
    for (int index = 0; index < topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = topLevelItem(index);
        if (ids.count(IdOf(row).toStdU16String()) != 0) {
            // The selection model is used directly, without the view's rule of selecting whole
            // rows, so the range must span from the first column to the last.
            const QModelIndex first = indexFromItem(row, 0);
            wanted.select(first, first.siblingAtColumn(columnCount() - 1));
        }
    }
    selectionModel()->select(wanted, QItemSelectionModel::ClearAndSelect);
}

bool FeatureList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        // Press, release and double click of the right button stop here, before the tree can
        // change the selection. The context menu comes as an event of its own and still goes
        // through.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
            event->accept();
            return true;
        }
        break;
    default:
        break;
    }
    return QTreeWidget::viewportEvent(event);
}

} // namespace vorlane::app
