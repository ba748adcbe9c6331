#pragma once

#include <QLabel>

namespace vorlane::app {

// The status line: one line of plain text. A text wider than the line is
// shown elided in the middle, whole in the tooltip; text() is always whole.
// Only the first line of a text is shown.
class StatusLine : public QLabel {
public:
    explicit StatusLine(QWidget* parent);

    void SetStatus(const QString& text);
    // True when the text does not fit and is shown elided.
    bool IsElided() const;

    // The line takes the width the window gives it: its text never widens the window.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateToolTip();
};

} // namespace vorlane::app
