#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vorlane::app {

// "About Vorlane": the icon, the version text and an OK button.
class AboutBox : public QDialog {
public:
    explicit AboutBox(QWidget* parent);

    QLabel* IconLabel() const { return m_icon; }
    QLabel* VersionLabel() const { return m_version; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QLabel* m_icon;
    QLabel* m_version;
    QPushButton* m_ok;
};

} // namespace vorlane::app
