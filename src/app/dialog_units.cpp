#include "app/dialog_units.h"

#include <QFontMetrics>
#include <QString>

namespace vorlane::app {
namespace {

// units * base / divisor, rounded to the nearest pixel (half away from zero).
int Scale(int units, int base, int divisor)
{
    const long long product = static_cast<long long>(units) * base;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

} // namespace

DialogUnits DialogUnits::ForFont(const QFont& font)
{
    // The average width is taken over the 52 Latin letters and rounded, the
    // way dialog templates have always measured a font.
    const QFontMetrics metrics(font);
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return DialogUnits((letters / 26 + 1) / 2, metrics.height());
}

int DialogUnits::X(int units) const { return Scale(units, m_baseWidth, 4); }

int DialogUnits::Y(int units) const { return Scale(units, m_baseHeight, 8); }

QRect DialogUnits::Rect(int x, int y, int width, int height) const { return QRect(X(x), Y(y), X(width), Y(height)); }

QSize DialogUnits::Size(int width, int height) const { return QSize(X(width), Y(height)); }

} // namespace vorlane::app
