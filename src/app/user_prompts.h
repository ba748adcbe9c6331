#pragma once

#include <QString>

#include <memory>
#include <optional>

class QFileDialog;
class QMessageBox;
class QWidget;

namespace vorlane::app {

class ConfirmationBox;

// Everything the window asks of the user in a box of its own. The window
// talks only to this, so tests can answer in place of a person.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A message under the application's name, with an OK button and no icon.
    // parent is null while the main window does not exist yet.
    virtual void ShowMessage(QWidget* parent, const QString& text) = 0;

    // "Confirmation", OK and Cancel: true when the user chose OK.
    virtual bool Confirm(QWidget* parent, const QString& text) = 0;

    // The file the user picked (it need not exist), or none when cancelled.
    virtual std::optional<QString> ChooseFile(QWidget* parent) = 0;

    virtual void ShowAbout(QWidget* parent) = 0;
};

// The boxes as the window shows them to a person (built here, run modally).
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text);
std::unique_ptr<ConfirmationBox> MakeConfirmationBox(QWidget* parent, const QString& text);
std::unique_ptr<QFileDialog> MakeKitFileDialog(QWidget* parent);

class DialogPrompts : public UserPrompts {
public:
    void ShowMessage(QWidget* parent, const QString& text) override;
    bool Confirm(QWidget* parent, const QString& text) override;
    std::optional<QString> ChooseFile(QWidget* parent) override;
    void ShowAbout(QWidget* parent) override;
};

} // namespace vorlane::app
