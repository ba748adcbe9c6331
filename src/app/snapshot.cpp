// Renders the window with a kit loaded and two installfeatures selected, as a
// user sees it, into a PNG file, and its plan pane into a second one. Run it
// with QT_QPA_PLATFORM=offscreen.

#include "app/main_window.h"
#include "app/user_prompts.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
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
    if (arguments.size() != 4) {
        std::cerr << "usage: vorlane-snapshot KIT_FOLDER WINDOW.png PLAN.png\n";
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

    window.resize(780, 440);
    window.show();
    // The plan pane follows the selection once it has settled.
    QEventLoop settle;
    QTimer::singleShot(200, &settle, &QEventLoop::quit);
    settle.exec();
    auto* pane = window.findChild<QWidget*>(QStringLiteral("planPane"));
    const QList<QPair<QWidget*, QString>> pictures{{&window, arguments.at(2)}, {pane, arguments.at(3)}};
    for (const auto& [widget, file] : pictures) {
        if (widget == nullptr || !widget->grab().save(file, "PNG")) {
            std::cerr << "vorlane-snapshot: cannot write " << file.toStdString() << '\n';
            return 1;
        }
    }
    return 0;
}
