// Renders the window with a kit loaded, as a new user sees it after choosing
// the kit, into a PNG file. Run it with QT_QPA_PLATFORM=offscreen.

#include "app/main_window.h"
#include "app/user_prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <iostream>

namespace {

// Answers the window's questions without a person: the kit file is given,
// messages go to standard error, nothing is confirmed.
class SnapshotPrompts : public vorlane::app::UserPrompts {
public:
    explicit SnapshotPrompts(QString kitFile) : m_kitFile(std::move(kitFile)) {}

    void ShowMessage(QWidget*, const QString& text, vorlane::app::MessageKind) override
    {
        std::cerr << text.toStdString() << '\n';
    }
    bool Confirm(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> ChooseFile(QWidget*, const QString&) override { return m_kitFile; }
    std::optional<QString> ChooseSelectionFile(QWidget*, vorlane::app::SelectionFileUse, const QString&) override
    {
        return std::nullopt;
    }
    void ShowAbout(QWidget*) override {}
    bool ReportSuccess(QWidget*, const QString&) override { return false; }
    bool OpenFolder(const QString&) override { return false; }

private:
    QString m_kitFile;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("vorlane"));
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 3) {
        std::cerr << "usage: vorlane-snapshot KIT_FOLDER OUTPUT.png\n";
        return 2;
    }
    // The picture never depends on, nor changes, the user's own settings.
    const QTemporaryDir settings;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());

    const QString kitFile = QDir(arguments.at(1)).absoluteFilePath(QStringLiteral("updateSite.zip"));
    SnapshotPrompts prompts(kitFile);
    vorlane::app::MainWindow window(prompts, {});
    window.findChild<QPushButton*>(QStringLiteral("browseButton"))->click();

    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("featureList"));
    if (list == nullptr || list->topLevelItemCount() == 0) {
        std::cerr << "vorlane-snapshot: the kit lists no installfeatures\n";
        return 1;
    }
    // Show a selection the way a user makes one.
    list->topLevelItem(0)->setSelected(true);
    if (list->topLevelItemCount() > 2) {
        list->topLevelItem(2)->setSelected(true);
    }

    window.show();
    QApplication::processEvents();
    if (!window.grab().save(arguments.at(2), "PNG")) {
        std::cerr << "vorlane-snapshot: cannot write " << arguments.at(2).toStdString() << '\n';
        return 1;
    }
    return 0;
}
