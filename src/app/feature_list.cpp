#include "app/feature_list.h"

#include <QHeaderView>
#include <QLocale>
#include <QMouseEvent>

#include <algorithm>
#include <set>

namespace vorlane::app {
namespace {

// The run of digits that begins at index, and where it ends.
qsizetype DigitsEnd(const QString& text, qsizetype index)
{
    while (index < text.size() && text.at(index).isDigit()) {
        ++index;
    }
    return index;
}

// Compares two runs of digits by their value: fewer digits without leading
// zeros is smaller, else the digits decide.
int CompareNumbers(QStringView a, QStringView b)
{
    while (a.size() > 1 && a.front() == QLatin1Char('0')) {
        a = a.mid(1);
    }
    while (b.size() > 1 && b.front() == QLatin1Char('0')) {
        b = b.mid(1);
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    return a.compare(b);
}

// Sorts names and ids as people count, sizes by their bytes.
class FeatureRowItem : public QTreeWidgetItem {
public:
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : kNameColumn;
        if (column == kSizeColumn) {
            return data(kNameColumn, kBytesRole).toULongLong() < other.data(kNameColumn, kBytesRole).toULongLong();
        }
        const QString mine = text(column);
        const QString theirs = other.text(column);
        if (mine.compare(theirs, Qt::CaseInsensitive) == 0) {
            // Equal names keep id order, so the order is always the same.
            return NaturalLess(text(kIdColumn), other.text(kIdColumn));
        }
        return NaturalLess(mine, theirs);
    }
};

} // namespace

QString ReadableSize(std::int64_t bytes) { return QLocale().formattedDataSize(bytes, 1, QLocale::DataSizeIecFormat); }

bool NaturalLess(const QString& a, const QString& b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            const qsizetype aEnd = DigitsEnd(a, i);
            const qsizetype bEnd = DigitsEnd(b, j);
            if (const int order = CompareNumbers(QStringView(a).mid(i, aEnd - i), QStringView(b).mid(j, bEnd - j));
                order != 0) {
                return order < 0;
            }
            i = aEnd;
            j = bEnd;
            continue;
        }
        const QChar x = a.at(i).toCaseFolded();
        const QChar y = b.at(j).toCaseFolded();
        if (x != y) {
            return x < y;
        }
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j) {
        return a.size() - i < b.size() - j;
    }
    // Equal but for letter case or leading zeros: a fixed order all the same.
    return a < b;
}

FeatureList::FeatureList(QWidget* parent) : QTreeWidget(parent)
{
    setColumnCount(3);
    setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Leaves the archive"), QStringLiteral("Id")});
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSortingEnabled(true);
    sortByColumn(kNameColumn, Qt::AscendingOrder);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setTextElideMode(Qt::ElideRight);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    header()->setStretchLastSection(false);
    header()->setSectionResizeMode(kNameColumn, QHeaderView::Stretch);
    header()->setSectionResizeMode(kSizeColumn, QHeaderView::ResizeToContents);
    header()->setSectionResizeMode(kIdColumn, QHeaderView::ResizeToContents);
}

void FeatureList::ShowFeatures(const std::vector<FeatureRow>& features)
{
    clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(features.size()));
    for (const FeatureRow& entry : features) {
        const ListedFeature& feature = entry.feature;
        const QString name = QString::fromStdU16String(feature.displayName);
        const QString id = QString::fromStdU16String(feature.id);
        auto row = std::make_unique<FeatureRowItem>();
        row->setText(kNameColumn, name);
        row->setToolTip(kNameColumn, name);
        row->setData(kNameColumn, kFeatureIdRole, id);
        row->setData(kNameColumn, kDisplayNameRole, name);
        row->setData(kNameColumn, kManifestSizeRole, QVariant::fromValue(feature.uncompressedSize));
        row->setText(kIdColumn, id);
        row->setToolTip(kIdColumn, id);
        const QString manifestSize = QStringLiteral("The manifest gives %1 %2")
                                         .arg(ReadableSize(feature.uncompressedSize))
                                         .arg(QString::fromStdString(UncompressedSizeText(feature.uncompressedSize)));
        if (entry.bytesLeaving) {
            const auto bytes = static_cast<std::int64_t>(*entry.bytesLeaving);
            row->setData(kNameColumn, kBytesRole, QVariant::fromValue(*entry.bytesLeaving));
            row->setText(kSizeColumn, ReadableSize(bytes));
            row->setToolTip(kSizeColumn, QStringLiteral("%1 bytes leave the archive with this installfeature alone.\n")
                                                 .arg(*entry.bytesLeaving) +
                                             manifestSize);
        } else {
            row->setText(kSizeColumn, QStringLiteral("?"));
            row->setToolTip(kSizeColumn, QStringLiteral("The archive could not be read.\n") + manifestSize);
        }
        row->setTextAlignment(kSizeColumn, Qt::AlignRight | Qt::AlignVCenter);
        rows.append(row.release()); // the list owns its rows
    }
    addTopLevelItems(rows);
}

void FeatureList::SetFilter(const QString& text)
{
    const QString wanted = text.trimmed();
    for (int index = 0; index < topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = topLevelItem(index);
        const bool shown = wanted.isEmpty() || NameOf(row).contains(wanted, Qt::CaseInsensitive) ||
                           IdOf(row).contains(wanted, Qt::CaseInsensitive);
        row->setHidden(!shown);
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

QList<QTreeWidgetItem*> FeatureList::SelectedRowsInOrder() const
{
    QList<QTreeWidgetItem*> rows = selectedItems();
    std::sort(rows.begin(), rows.end(), [this](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return indexOfTopLevelItem(a) < indexOfTopLevelItem(b);
    });
    return rows;
}

std::vector<WideString> FeatureList::SelectedIds() const
{
    std::vector<WideString> ids;
    for (const QTreeWidgetItem* row : SelectedRowsInOrder()) {
        ids.push_back(IdOf(row).toStdU16String());
    }
    return ids;
}

void FeatureList::SelectIds(const std::vector<WideString>& ids)
{
    const std::set<WideString> wanted(ids.begin(), ids.end());
    for (int index = 0; index < topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = topLevelItem(index);
        row->setSelected(wanted.count(IdOf(row).toStdU16String()) != 0);
    }
}

void FeatureList::SelectAllShown()
{
    for (int index = 0; index < topLevelItemCount(); ++index) {
        QTreeWidgetItem* row = topLevelItem(index);
        row->setSelected(!row->isHidden());
    }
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
