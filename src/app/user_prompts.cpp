/*
 * Puts the window's questions and messages to the user in modal dialogs. The Make functions build
 * a dialog without running it and hand it to the caller as a unique_ptr; the DialogPrompts methods
 * run it with exec and reduce the outcome to a bool or an optional, where an empty optional means
 * that nothing was chosen. KitFileDialog adds a second way to finish, taking the folder on display
 * instead of a file.
 */
#include "app/user_prompts.h"

#include "app/about_box.h"
#include "app/app_icon.h"
#include "app/confirmation_box.h"

#include <QDesktopServices>
#include <QDir>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>
#include <QUrl>

namespace vorlane::app {

KitFileDialog::KitFileDialog(QWidget* parent) : QFileDialog(parent)
{
    setWindowIcon(AppIcon());
    setWindowTitle(kKitDialogTitle);
    // Qt's own dialog, so that it can carry the folder button.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    // Any file of the kit folder will do: the archive, deploy/install.xml or another.
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters(QStringList{kKitFilesFilter, kAllFilesFilter});
    selectNameFilter(kKitFilesFilter);

    // The button is made after the native dialog is turned off, because it needs Qt's own widgets
    // and layout around it.
    m_folderButton = new QPushButton(QStringLiteral("Choose &Folder"), this);
    m_folderButton->setObjectName(QStringLiteral("chooseFolderButton"));
    m_folderButton->setToolTip(QStringLiteral("Choose the folder shown as the kit folder"));
    // rowCount() is the index of the first free row, so the button goes below the existing rows
    // and spans all columns. If the layout were not a grid, the button would exist but have no
    // place in it.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(m_folderButton, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignRight);
    }
    connect(m_folderButton, &QPushButton::clicked, this, [this] {
        // The folder is stored before done ends the dialog, since Chosen reads it afterwards.
        // Calling done directly skips the check for an existing file that the Open button makes.
        m_folder = directory().absolutePath();
        done(QDialog::Accepted);
    });
}

std::optional<QString> KitFileDialog::Chosen() const
{
    // The folder button wins over a file that is still selected in the list.
    if (m_folder) {
        return m_folder;
    }
    if (selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return selectedFiles().constFirst();
}

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text, MessageKind kind)
{
    // A kind other than Failure or Refusal gets the information icon.
    const QMessageBox::Icon icon = kind == MessageKind::Failure   ? QMessageBox::Critical
                                   : kind == MessageKind::Refusal ? QMessageBox::Warning
                                                                  : QMessageBox::Information;
    auto box = std::make_unique<QMessageBox>(icon, kBoxTitle, text, QMessageBox::Ok, parent);
    box->setWindowIcon(AppIcon());
    // Paths and names are shown as they are, never read as markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

std::unique_ptr<ConfirmationBox> MakeConfirmationBox(QWidget* parent, const QString& text, const QString& summary)
{
    return std::make_unique<ConfirmationBox>(text, summary, parent);
}

std::unique_ptr<KitFileDialog> MakeKitFileDialog(QWidget* parent, const QString& startFolder)
{
    auto dialog = std::make_unique<KitFileDialog>(parent);
    // The empty string is ruled out first because QDir reads it as the current folder, which
    // exists. A start folder that is gone leaves the dialog at its own default.
    if (!startFolder.isEmpty() && QDir(startFolder).exists()) {
        dialog->setDirectory(startFolder);
    }
    return dialog;
}

std::unique_ptr<QMessageBox> MakeSuccessBox(QWidget* parent, const QString& text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::Information, kBoxTitle, text, QMessageBox::Ok, parent);
    box->setWindowIcon(AppIcon());
    box->setTextFormat(Qt::PlainText);
    box->addButton(kOpenKitFolderText, QMessageBox::ActionRole);
    // Enter then means OK, and opening the folder takes a deliberate choice.
    box->setDefaultButton(QMessageBox::Ok);
    return box;
}

void DialogPrompts::ShowMessage(QWidget* parent, const QString& text, MessageKind kind)
{
    // The temporary box lives to the end of this statement, so it outlasts exec and is deleted
    // right after.
    MakeMessageBox(parent, text, kind)->exec();
}

bool DialogPrompts::Confirm(QWidget* parent, const QString& text, const QString& summary)
{
    // A result other than Accepted counts as no.
    return MakeConfirmationBox(parent, text, summary)->exec() == QDialog::Accepted;
}

std::optional<QString> DialogPrompts::ChooseFile(QWidget* parent, const QString& startFolder)
{
    const auto dialog = MakeKitFileDialog(parent, startFolder);
    if (dialog->exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    return dialog->Chosen();
}

std::optional<QString> DialogPrompts::ChooseSelectionFile(QWidget* parent, SelectionFileUse use,
                                                          const QString& startFolder)
{
    // Qt separates the filters in one string by two semicolons.
    const QString filters = kSelectionFilesFilter + QStringLiteral(";;") + kAllFilesFilter;
    const QString chosen =
        use == SelectionFileUse::Save
            ? QFileDialog::getSaveFileName(parent, QStringLiteral("Save Selection"), startFolder, filters)
            : QFileDialog::getOpenFileName(parent, QStringLiteral("Load Selection"), startFolder, filters);
    // The static QFileDialog functions return an empty string when the user cancels.
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

std::optional<QString> DialogPrompts::ChooseOutputFolder(QWidget* parent, const QString& startFolder)
{
    // A name for a folder that does not exist yet, so a save dialog; nothing is overwritten.
    const QString chosen = QFileDialog::getSaveFileName(parent, QStringLiteral("Save Trimmed Kit As"), startFolder,
                                                        QString(), nullptr, QFileDialog::DontConfirmOverwrite);
    if (chosen.isEmpty()) {
        return std::nullopt;
    }
    return chosen;
}

void DialogPrompts::ShowAbout(QWidget* parent)
{
    AboutBox box(parent);
    box.exec();
}

bool DialogPrompts::ReportSuccess(QWidget* parent, const QString& text)
{
    const auto box = MakeSuccessBox(parent, text);
    box->exec();
    // The box has two buttons, so one that is not OK is the button that opens the folder. A null
    // button means that none was pressed and counts as no. The box is held in a variable because
    // it owns the buttons compared here.
    return box->clickedButton() != nullptr && box->clickedButton() != box->button(QMessageBox::Ok);
}

// fromLocalFile keeps characters such as # and ? as part of the path, where parsing the text as a
// URL would split it there.
bool DialogPrompts::OpenFolder(const QString& folder) { return QDesktopServices::openUrl(QUrl::fromLocalFile(folder)); }

} // namespace vorlane::app
