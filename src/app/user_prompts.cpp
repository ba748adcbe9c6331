#include "app/user_prompts.h"

#include "app/about_box.h"
#include "app/confirmation_box.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QStringList>

namespace vorlane::app {

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& text)
{
    auto box = std::make_unique<QMessageBox>(QMessageBox::NoIcon, QCoreApplication::applicationName(), text,
                                             QMessageBox::Ok, parent);
    // Paths and names are shown as they are, never read as markup.
    box->setTextFormat(Qt::PlainText);
    return box;
}

std::unique_ptr<ConfirmationBox> MakeConfirmationBox(QWidget* parent, const QString& text)
{
    return std::make_unique<ConfirmationBox>(text, parent);
}

std::unique_ptr<QFileDialog> MakeKitFileDialog(QWidget* parent)
{
    auto dialog = std::make_unique<QFileDialog>(parent);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // Any file of the kit folder will do, even a name typed in that does not exist.
    dialog->setFileMode(QFileDialog::AnyFile);
    // "*" rather than "*.*": here "*.*" would hide every name without a dot.
    // The part in the last parentheses is the pattern; only the rest is shown.
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    dialog->setNameFilters(QStringList{QStringLiteral("ALL Files (*.*) (*)"), QStringLiteral("All Files (*.*) (*)")});
    dialog->selectNameFilter(QStringLiteral("ALL Files (*.*) (*)"));
    return dialog;
}

void DialogPrompts::ShowMessage(QWidget* parent, const QString& text) { MakeMessageBox(parent, text)->exec(); }

bool DialogPrompts::Confirm(QWidget* parent, const QString& text)
{
    return MakeConfirmationBox(parent, text)->exec() == QDialog::Accepted;
}

std::optional<QString> DialogPrompts::ChooseFile(QWidget* parent)
{
    const auto dialog = MakeKitFileDialog(parent);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) {
        return std::nullopt;
    }
    return dialog->selectedFiles().constFirst();
}

void DialogPrompts::ShowAbout(QWidget* parent)
{
    AboutBox box(parent);
    box.exec();
}

} // namespace vorlane::app
