#include "app/feature_list.h"

#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>

#include <algorithm>

namespace vorlane::app {

QString ReadableSize(std::int64_t bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat); }

FeatureList::FeatureList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTextElideMode(Qt::ElideRight);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(kSizeColumn, QHeaderView::ResizeToContents);
}

void FeatureList::ShowFeatures(const std::vector<ListedFeature>& features)
{
    clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(features.size()));
    for (const ListedFeature& feature : features) {
        const QString name = QString::fromStdU16String(feature.displayName);
        auto row = std::make_unique<QTreeWidgetItem>();
        row->setText(kNameColumn, name);
        row->setToolTip(kNameColumn, name);
        row->setData(kNameColumn, kFeatureIdRole, QString::fromStdU16String(feature.id));
        row->setData(kNameColumn, kDisplayNameRole, name);
        row->setText(kSizeColumn, ReadableSize(feature.uncompressedSize));
        row->setToolTip(kSizeColumn, QString::fromStdString(UncompressedSizeText(feature.uncompressedSize)));
        row->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row.release()); // the list owns its rows
    }
    addTopLevelItems(rows);
}

QString FeatureList::IdOf(const QTreeWidgetItem* row) const
{
    return row->data(kNameColumn, kFeatureIdRole).toString();
}

QString FeatureList::NameOf(const QTreeWidgetItem* row) const
{
    return row->data(kNameColumn, kDisplayNameRole).toString();
}

QList<QTreeWidgetItem*> FeatureList::SelectedRowsInOrder() const
{
    QList<QTreeWidgetItem*> rows = selectedItems();
    std::sort(rows.begin(), rows.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return indexOfTopLevelItem(a) < indexOfTopLevelItem(b);
    });
    return rows;
}

bool FeatureList::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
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
