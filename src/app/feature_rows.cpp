#include "app/feature_rows.h"

#include <QLocale>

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

bool FilterShows(const QString& filter, const QString& name, const QString& id)
{
    const QString wanted = filter.trimmed();
    return wanted.isEmpty() || name.contains(wanted, Qt::CaseInsensitive) || id.contains(wanted, Qt::CaseInsensitive);
}

} // namespace vorlane::app
