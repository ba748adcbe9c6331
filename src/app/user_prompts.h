#pragma once

#include <QFileDialog>
#include <QString>

#include <memory>
#include <optional>

class QMessageBox;
class QWidget;

namespace vorlane::app {

class ConfirmationBox;

// A note carries the information icon, a refusal (nothing was done) the
// warning icon, a failure the critical icon.
enum class MessageKind { Note, Refusal, Failure };

// What a selection file dialog is for.
enum class SelectionFileUse { Save, Load };

// Everything the window asks of the user in a box of its own. The window
// talks only to this, so tests can answer in place of a person.
class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A message titled "Vorlane" with an OK button. parent is
    // null while the main window does not exist yet.
    virtual void ShowMessage(QWidget* parent, const QString& text, MessageKind kind) = 0;

    // "Vorlane", OK and Cancel, with a summary that stays in view below
    // the text: true when the user chose OK.
    virtual bool Confirm(QWidget* parent, const QString& text, const QString& summary) = 0;

    // The file or folder the user picked (a file need not exist), or none
    // when cancelled. The dialog opens in startFolder when it is not empty.
    virtual std::optional<QString> ChooseFile(QWidget* parent, const QString& startFolder) = 0;

    // A selection file to save to or load from, or none when cancelled.
    virtual std::optional<QString> ChooseSelectionFile(QWidget* parent, SelectionFileUse use,
                                                       const QString& startFolder) = 0;

    // The new folder that a trimmed kit is written into (it need not exist),
    // or none when cancelled.
    virtual std::optional<QString> ChooseOutputFolder(QWidget* parent, const QString& startFolder) = 0;

    virtual void ShowAbout(QWidget* parent) = 0;

    // The message after a successful run: true when the user asked to open
    // the kit folder.
    virtual bool ReportSuccess(QWidget* parent, const QString& text) = 0;

    // Opens the folder in the desktop's file manager: false when none could
    // be started.
    [[nodiscard]] virtual bool OpenFolder(const QString& folder) = 0;
};

// "Choose a Kit": an existing file of the kit folder, filters for the kit's
// files and for all files, and a button that chooses the folder shown.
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

inline const QString kBoxTitle = QStringLiteral("Vorlane");
inline const QString kKitDialogTitle = QStringLiteral("Choose a Kit");
inline const QString kKitFilesFilter = QStringLiteral("Kit files (updateSite.zip install.xml)");
inline const QString kAllFilesFilter = QStringLiteral("All files (*)");
inline const QString kSelectionFilesFilter = QStringLiteral("Selection files (*.txt)");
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
    std::optional<QString> ChooseSelectionFile(QWidget* parent, SelectionFileUse use,
                                               const QString& startFolder) override;
    std::optional<QString> ChooseOutputFolder(QWidget* parent, const QString& startFolder) override;
    void ShowAbout(QWidget* parent) override;
    bool ReportSuccess(QWidget* parent, const QString& text) override;
    [[nodiscard]] bool OpenFolder(const QString& folder) override;
};

} // namespace vorlane::app
