#pragma once

#include "app/main_window.h"
#include "app/user_prompts.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

namespace vorlane::test {

// Answers the window's boxes as a test script says and records what was asked.
class ScriptedPrompts : public app::UserPrompts {
public:
    void ShowMessage(QWidget* parent, const QString& text, app::MessageKind kind) override;
    bool Confirm(QWidget* parent, const QString& text, const QString& summary) override;
    std::optional<QString> ChooseFile(QWidget* parent, const QString& startFolder) override;
    std::optional<QString> ChooseSelectionFile(QWidget* parent, app::SelectionFileUse use,
                                               const QString& startFolder) override;
    std::optional<QString> ChooseOutputFolder(QWidget* parent, const QString& startFolder) override;
    void ShowAbout(QWidget* parent) override;
    bool ReportSuccess(QWidget* parent, const QString& text) override;
    bool OpenFolder(const QString& folder) override;

    // Files to answer with, in order; none left means the dialog is cancelled.
    QList<std::optional<QString>> files;
    bool confirmAnswer = true;
    bool openFolderAnswer = false; // the answer to the success message
    bool fileManagerStarts = true;
    // Selection files to answer with, in order; none left means cancelled.
    QList<QString> selectionFiles;
    // Output folders to answer with, in order; none left means cancelled.
    QList<QString> outputFolders;

    QStringList messages;
    QList<QWidget*> messageParents;
    QList<app::MessageKind> messageKinds;
    QStringList confirmations; // each the text, then a line break and the summary if there is one
    QStringList startFolders;  // one per file dialog
    int fileRequests = 0;
    int aboutRequests = 0;
    QStringList successReports;
    QStringList openedFolders;
};

// One installfeature of a test manifest; an empty attribute value here
// leaves the attribute out.
struct KitFeature {
    QString id;
    QString name;
    QString show = QStringLiteral("true");
    QString required;
    QList<QPair<QString, int>> requirements; // update-site feature id, size in kilobytes
};

struct KitRecipe {
    QList<KitFeature> features;
    QStringList properties; // lines of deploy/install_en.properties
    QStringList siteFiles;  // files of the update site, relative paths
    bool withManifest = true;
    bool withArchive = true;
};

// Writes the kit into folder (which must exist) with the shared kit builder;
// the archive is packed with the real zip tool. Returns false with a reason in error when that fails.
[[nodiscard]] bool WriteKit(const QString& folder, const KitRecipe& recipe, QString* error);

// A kit like the ones administrators trim: hidden, required and fixed
// installfeatures, "%" names, a shared requirement, document order unlike id order.
KitRecipe StandardKit();

// Every file below folder, hidden ones too, with the SHA-256 of its bytes.
QMap<QString, QByteArray> FolderSnapshot(const QString& folder);

// Entries of a zip archive, as unzip lists them.
QStringList ArchiveEntryNames(const QString& archive);

// Whether a window starts from empty settings or from what earlier windows
// of the test left. Every test program keeps its settings in a private folder.
enum class Settings { Fresh, Kept };

// A window started in a private current directory, which is first on PATH
// while the window lives (tools come from PATH only). With tools, that
// directory holds links to the real zip and unzip. Its runs use the tools
// engine, whose stages these tests follow.
class WindowUnderTest {
public:
    explicit WindowUnderTest(bool withTools = true, Settings settings = Settings::Fresh);
    ~WindowUnderTest();
    WindowUnderTest(const WindowUnderTest&) = delete;
    WindowUnderTest& operator=(const WindowUnderTest&) = delete;

    template <typename T>
    T* Control(const char* name) const
    {
        return window->findChild<T*>(QString::fromLatin1(name));
    }

    // Chooses path in the file dialog ("..." pressed).
    void Choose(const QString& path);
    // Each row as name, tab, the manifest's size: "Charts\t(122880 bytes uncompressed)".
    QStringList RowTexts() const;
    QStringList RowIds() const;
    void SelectRows(const QList<int>& rows);
    // Types text into the location field, replacing what it held.
    void Type(const QString& text);

    QTemporaryDir currentDir;
    QByteArray savedPath;
    std::vector<WideString> traced;
    ScriptedPrompts prompts;
    std::unique_ptr<app::MainWindow> window;
};

} // namespace vorlane::test
