#pragma once

#include <QFileDialog>
#include <QString>

#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace vorlane::app {

class ConfirmationBox;

// A failure carries the warning icon; a note none.
enum class MessageKind { Note, Failure };

// Everything the window asks of the user in a box of its own. The window
// talks only to this, so tests can answer in place of a person.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A message under the application's name with an OK button. parent is
    // null while the main window does not exist yet.
    virtual void ShowMessage(QWidget* parent, const QString& text, MessageKind kind) = 0;

    // "Confirmation", OK and Cancel, with a summary that stays in view below
    // the text: true when the user chose OK.
    virtual bool Confirm(QWidget* parent, const QString& text, const QString& summary) = 0;

    // The file or folder the user picked (a file need not exist), or none
    // when cancelled. The dialog opens in startFolder when it is not empty.
    virtual std::optional<QString> ChooseFile(QWidget* parent, const QString& startFolder) = 0;

    virtual void ShowAbout(QWidget* parent) = 0;

    // The message after a successful run: true when the user asked to open
    // the kit folder.
    virtual bool ReportSuccess(QWidget* parent, const QString& text) = 0;

    // Opens the folder in the desktop's file manager.
    virtual void OpenFolder(const QString& folder) = 0;
};

// The file dialog for a kit: any file of the kit folder (even a typed name
// that does not exist), filters for the archive and for all files, and a
// button that chooses the folder shown.
class KitFileDialog : public QFileDialog {
public:
    explicit KitFileDialog(QWidget* parent);

    // The file chosen, or the folder when "Choose Folder" was pressed.
    std::optional<QString> Chosen() const;
    QPushButton* FolderButton() const { return m_folderButton; }

private:
    QPushButton* m_folderButton;
    std::optional<QString> m_folder;
};

inline const QString kArchiveFilter = QStringLiteral("updateSite.zip (updateSite.zip)");
inline const QString kAllFilesFilter = QStringLiteral("All Files (*)");
inline const QString kOpenKitFolderText = QStringLiteral("&Open Kit Folder");

// The boxes as the window shows them to a person (built here, run modally).
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, MessageKind kind);
std::unique_ptr<ConfirmationBox> MakeConfirmationBox(QWidget* parent, const QString& text, const QString& summary);
std::unique_ptr<KitFileDialog> MakeKitFileDialog(QWidget* parent, const QString& startFolder);
// The success message, with an information icon and an "Open Kit Folder" button.
std::unique_ptr<QMessageBox> MakeSuccessBox(QWidget* parent, const QString& text);

class DialogPrompts : public UserPrompts {
public:
    void ShowMessage(QWidget* parent, const QString& text, MessageKind kind) override;
    bool Confirm(QWidget* parent, const QString& text, const QString& summary) override;
    std::optional<QString> ChooseFile(QWidget* parent, const QString& startFolder) override;
    void ShowAbout(QWidget* parent) override;
    bool ReportSuccess(QWidget* parent, const QString& text) override;
    void OpenFolder(const QString& folder) override;
};

} // namespace vorlane::app
