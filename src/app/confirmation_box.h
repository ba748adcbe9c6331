#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QScrollArea;

namespace vorlane::app {

// Titled "Vorlane", with the question icon, the text, a summary below it and
// OK / Cancel. A long text scrolls, so the box always fits on the screen and
// its summary and buttons stay in view, however many names it lists.
class ConfirmationBox : public QDialog {
public:
    ConfirmationBox(const QString& text, const QString& summary, QWidget* parent);

    QString Text() const;
    QLabel* SummaryLabel() const { return m_summary; }
    QLabel* IconLabel() const { return m_icon; }
    QScrollArea* TextArea() const { return m_area; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    QLabel* m_icon;
    QLabel* m_text;
    QLabel* m_summary;
    QScrollArea* m_area;
    QDialogButtonBox* m_buttons;
};

} // namespace vorlane::app
