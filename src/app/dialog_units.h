#pragma once

#include <QFont>
#include <QRect>

namespace vorlane::app {

// Converts dialog-template units into pixels for one font: a horizontal unit
// is a quarter of the font's average character width, a vertical unit an
// eighth of its character height.
class DialogUnits {
public:
    DialogUnits(int baseWidth, int baseHeight) : m_baseWidth(baseWidth), m_baseHeight(baseHeight) {}
    static DialogUnits ForFont(const QFont& font);

    int BaseWidth() const { return m_baseWidth; }
    int BaseHeight() const { return m_baseHeight; }

    int X(int units) const;
    int Y(int units) const;
    QRect Rect(int x, int y, int width, int height) const;
    QSize Size(int width, int height) const;

private:
    int m_baseWidth;
    int m_baseHeight;
};

} // namespace vorlane::app
