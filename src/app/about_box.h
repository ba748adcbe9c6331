#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace vorlane::app {

// "Vorlane Version N" with the version of the build.
QString VersionText();

// "About Vorlane": the icon, the version, what Vorlane is, its licence and
// an OK button.
class AboutBox : public QDialog {
public:
    explicit AboutBox(QWidget* parent);

    QLabel* IconLabel() const { return m_icon; }
    QLabel* VersionLabel() const { return m_version; }
    QLabel* DescriptionLabel() const { return m_description; }
    QPushButton* OkButton() const { return m_ok; }

private:
    QLabel* m_icon;
    QLabel* m_version;
    QLabel* m_description;
    QPushButton* m_ok;
};

} // namespace vorlane::app
