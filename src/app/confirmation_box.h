#pragma once

#include <QDialog>

class QDialogButtonBox;
class QLabel;
class QScrollArea;

namespace vorlane::app {

// "Confirmation" with the question icon, the text and OK / Cancel. A long
// text scrolls, so the box always fits on the screen and its buttons stay
// reachable, however many names it lists.
class ConfirmationBox : public QDialog {
public:
    ConfirmationBox(const QString& text, QWidget* parent);

    QString Text() const;
    QLabel* IconLabel() const { return m_icon; }
    QScrollArea* TextArea() const { return m_area; }
    QDialogButtonBox* Buttons() const { return m_buttons; }

private:
    QLabel* m_icon;
    QLabel* m_text;
    QScrollArea* m_area;
    QDialogButtonBox* m_buttons;
};

} // namespace vorlane::app
