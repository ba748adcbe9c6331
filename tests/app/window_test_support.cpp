/*
 * Lets tests drive the main window without a person: boxes are answered from queues and flags, and
 * what they showed is recorded. Kits are generated from recipes, and helpers read folders and
 * archives back for comparison. WindowUnderTest ties this together by preparing settings and PATH,
 * creating the window with the scripted prompts, and working its controls by object name. Settings
 * are redirected when the application object is created, which has to come before the first
 * window.
 */
#include "window_test_support.h"

#include "support/kit_builder.h"
#include "support/temp_dir.h"

#include "app/feature_list.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTreeWidget>

namespace vorlane::test {

namespace {

// Settings of the test program's windows go to a folder of its own, never to
// the user's.
void UsePrivateSettings()
{
    // Static, so the folder lasts until the program exits and stays valid for every QSettings
    // opened meanwhile.
    static const QTemporaryDir folder;
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, folder.path());
}
// Qt calls the function while the QCoreApplication is being constructed, so the path is set before
// a test can open its settings. Only the INI format in user scope is redirected, the same pair
// that WindowUnderTest clears.
Q_COREAPP_STARTUP_FUNCTION(UsePrivateSettings)

} // namespace

void ScriptedPrompts::ShowMessage(QWidget* parent, const QString& text, app::MessageKind kind)
{
    // The three lists grow together, so one index finds a message's text, its parent and its kind.
    messages.append(text);
    messageParents.append(parent);
    messageKinds.append(kind);
}

bool ScriptedPrompts::Confirm(QWidget*, const QString& text, const QString& summary)
{
    // The question is recorded whatever the answer, so a test can also read one that it declined.
    confirmations.append(summary.isEmpty() ? text : text + QLatin1Char('\n') + summary);
    return confirmAnswer;
}

std::optional<QString> ScriptedPrompts::ChooseFile(QWidget*, const QString& startFolder)
{
    ++fileRequests;
    startFolders.append(startFolder);
    if (files.isEmpty()) {
        return std::nullopt;
    }
    // An entry may itself be nullopt, which lets a script cancel one dialog and still answer the
    // next.
    return files.takeFirst();
}

std::optional<QString> ScriptedPrompts::ChooseSelectionFile(QWidget*, app::SelectionFileUse, const QString&)
{
    if (selectionFiles.isEmpty()) {
        return std::nullopt;
    }
    return selectionFiles.takeFirst();
}

std::optional<QString> ScriptedPrompts::ChooseOutputFolder(QWidget*, const QString&)
{
    if (outputFolders.isEmpty()) {
        return std::nullopt;
    }
    return outputFolders.takeFirst();
}

void ScriptedPrompts::ShowAbout(QWidget*) { ++aboutRequests; }

bool ScriptedPrompts::ReportSuccess(QWidget*, const QString& text)
{
    successReports.append(text);
    return openFolderAnswer;
}

bool ScriptedPrompts::OpenFolder(const QString& folder)
{
    // The request is recorded even when fileManagerStarts makes it fail.
    openedFolders.append(folder);
    return fileManagerStarts;
}

namespace {

std::optional<std::string> AttributeValue(const QString& value)
{
    return value.isEmpty() ? std::nullopt : std::optional<std::string>(value.toStdString());
}

} // namespace

// Exceptions from the kit builder become a false result, and error is written only then. The
// manifest and properties come before the archive, so a failure while packing leaves them in the
// folder.
bool WriteKit(const QString& folder, const KitRecipe& recipe, QString* error)
{
    const std::filesystem::path kit = QFile::encodeName(folder).toStdString();
    try {
        if (recipe.withManifest) {
            std::vector<FeatureRecipe> features;
            for (const KitFeature& feature : recipe.features) {
                FeatureRecipe written = Feature(AttributeValue(feature.id), AttributeValue(feature.name))
                                            .Show(AttributeValue(feature.show))
                                            .Required(AttributeValue(feature.required));
                // Requires hands back the extended recipe, so its result has to be assigned for
                // the requirements to add up.
                for (const auto& [id, size] : feature.requirements)
                    written = written.Requires(id.toStdString(), std::to_string(size));
                features.push_back(std::move(written));
            }
            WriteFile(kit / "deploy" / "install.xml", ManifestXml(features));
            WriteFile(kit / "deploy" / "install_en.properties",
                      recipe.properties.join(QLatin1Char('\n')).toStdString() + "\n");
        }
        if (recipe.withArchive) {
            // The site tree is laid out in a folder of its own, so only the finished
            // updateSite.zip lands in the kit.
            const TempDir site;
            std::vector<SiteEntry> files;
            // Each file's content names its path, so no two different site files hold the same
            // bytes.
            for (const QString& file : recipe.siteFiles)
                files.push_back({file.toStdString(), "content of " + file.toStdString() + "\n", ""});
            WriteSite(site.path(), files);
            ZipWithTool(site.path(), kit / "updateSite.zip");
        }
    } catch (const std::exception& failure) {
        *error = QString::fromStdString(failure.what());
        return false;
    }
    return true;
}

// Covers the variants a feature list must handle: "true", "True" and "TRUE", a missing name and a
// "%" key without a text. Four features need org.sample.core.feature, so removing one of them
// leaves it needed by others. Charts needs 100 + 20 = 120 kilobytes, which is 122880 bytes.
KitRecipe StandardKit()
{
    KitRecipe recipe;
    recipe.features = {
        {QStringLiteral("com.example.spell"),
         QStringLiteral("%spell.name"),
         QStringLiteral("true"),
         {},
         {{QStringLiteral("org.sample.spell.feature"), 2}}},
        {QStringLiteral("com.example.hidden"),
         QStringLiteral("Hidden"),
         QStringLiteral("false"),
         {},
         {{QStringLiteral("org.sample.hidden.feature"), 5}}},
        {QStringLiteral("Quillon.Admin.Install"), QStringLiteral("Admin"), QStringLiteral("true"), {}, {}},
        {QStringLiteral("com.example.charts"),
         QStringLiteral("Charts"),
         QStringLiteral("true"),
         {},
         {{QStringLiteral("org.sample.charts.feature"), 100}, {QStringLiteral("org.sample.core.feature"), 20}}},
        {QStringLiteral("com.example.needed"),
         QStringLiteral("Needed"),
         QStringLiteral("true"),
         QStringLiteral("true"),
         {{QStringLiteral("org.sample.core.feature"), 20}}},
        {QStringLiteral("com.example.upper"),
         QStringLiteral("Upper"),
         QStringLiteral("true"),
         QStringLiteral("TRUE"),
         {{QStringLiteral("org.sample.upper.feature"), 1}}},
        {QStringLiteral("Quillon.Designer.Install"), QStringLiteral("Designer"), QStringLiteral("true"), {}, {}},
        {QStringLiteral("com.example.core"),
         QStringLiteral("Core"),
         QStringLiteral("True"),
         {},
         {{QStringLiteral("org.sample.core.feature"), 20}}},
        {QStringLiteral("com.example.nameless"), {}, QStringLiteral("true"), {}, {}},
        {QStringLiteral("com.example.editor"),
         QStringLiteral("%editor.name"),
         QStringLiteral("true"),
         {},
         {{QStringLiteral("org.sample.editor.feature"), 30}, {QStringLiteral("org.sample.core.feature"), 20}}},
        {QStringLiteral("com.example.unknown"),
         QStringLiteral("%missing.key"),
         QStringLiteral("true"),
         {},
         {{QStringLiteral("org.sample.unknown.feature"), 3}}},
    };
    recipe.properties = {QStringLiteral("# texts of the test kit"), QStringLiteral("spell.name=Spell checker"),
                         QStringLiteral("editor.name = Editor")};
    // The requirements of the hidden, upper and unknown features have no files here, and the
    // editor plug-in is a folder where the others are jars.
    recipe.siteFiles = {QStringLiteral("site.xml"),
                        QStringLiteral("features/org.sample.spell.feature_1.0.0.jar"),
                        QStringLiteral("plugins/org.sample.spell_1.0.0.jar"),
                        QStringLiteral("features/org.sample.charts.feature_1.0.0.jar"),
                        QStringLiteral("plugins/org.sample.charts_1.0.0.jar"),
                        QStringLiteral("features/org.sample.core.feature_1.0.0.jar"),
                        QStringLiteral("plugins/org.sample.core_1.0.0.jar"),
                        QStringLiteral("features/org.sample.editor.feature_1.0.0.jar"),
                        QStringLiteral("plugins/org.sample.editor_1.0.0/plugin.xml")};
    return recipe;
}

// Keys are full paths, so snapshots are comparable only for the same folder. The "unreadable" mark
// is 10 bytes long and cannot equal a 32-byte digest.
QMap<QString, QByteArray> FolderSnapshot(const QString& folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files[path] = file.open(QIODevice::ReadOnly)
                          ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                          : QByteArray("unreadable");
    }
    return files;
}

QStringList ArchiveEntryNames(const QString& archive)
{
    QProcess unzip;
    // -Z1 lists bare entry names, one a line. If unzip cannot start, the output and so the list
    // are empty.
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), archive});
    unzip.waitForFinished(60000);
    QStringList entries =
        QString::fromLocal8Bit(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    entries.sort();
    return entries;
}

WindowUnderTest::WindowUnderTest(bool withTools, Settings settings)
{
    if (settings == Settings::Fresh) {
        QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Vorlane"), QStringLiteral("vorlane"))
            .clear();
    }
    if (withTools) {
        for (const QString& tool : {QStringLiteral("zip"), QStringLiteral("unzip")}) {
            // The search runs before PATH is changed below, so it finds the installed tool. One
            // that is not installed simply gets no link.
            const QString real = QStandardPaths::findExecutable(tool);
            if (!real.isEmpty()) {
                QFile::link(real, QDir(currentDir.path()).filePath(tool));
            }
        }
    }
    savedPath = qgetenv("PATH");
    // The private folder goes in front and the old PATH stays behind it, so a tool placed in
    // currentDir wins while others are still found, even without the links.
    qputenv("PATH", QFile::encodeName(currentDir.path()) + ':' + savedPath);
    // The callback keeps this, which stays valid because the class can be neither copied nor
    // moved.
    window = std::make_unique<app::MainWindow>(prompts, [this](const WideString& line) { traced.push_back(line); });
    window->Controller().Session().SetEngine(EngineKind::Tools);
}

WindowUnderTest::~WindowUnderTest()
{
    // The window goes first, while the prompts it was given still exist and PATH is still the one
    // it ran with.
    window.reset();
    qputenv("PATH", savedPath);
}

void WindowUnderTest::Choose(const QString& path)
{
    // The path must be queued before the click, which asks for it. It joins the end of the queue,
    // so an unused earlier answer would be taken first.
    prompts.files.append(path);
    Control<QPushButton>("browseButton")->click();
}

QStringList WindowUnderTest::RowTexts() const
{
    QStringList texts;
    const auto* list = Control<QTreeWidget>("featureList");
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        // The size is stored as data on the name column, so it is read by role and formatted here.
        const std::int64_t size = item->data(app::kNameColumn, app::kManifestSizeRole).toLongLong();
        texts.append(item->text(app::kNameColumn) + QLatin1Char('\t') +
                     QString::fromStdString(UncompressedSizeText(size)));
    }
    return texts;
}

// Rows come in the same order as in RowTexts, so an index found here also fits that list and
// SelectRows.
QStringList WindowUnderTest::RowIds() const
{
    QStringList ids;
    const auto* list = Control<QTreeWidget>("featureList");
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        ids.append(list->topLevelItem(row)->data(app::kNameColumn, app::kFeatureIdRole).toString());
    }
    return ids;
}

void WindowUnderTest::SelectRows(const QList<int>& rows)
{
    auto* list = Control<QTreeWidget>("featureList");
    // Clearing first makes the selection exactly the given rows. Each must exist in the list as it
    // stands now, and a removal shifts the rows after it.
    list->clearSelection();
    for (int row : rows) {
        list->topLevelItem(row)->setSelected(true);
    }
}

void WindowUnderTest::Type(const QString& text)
{
    auto* edit = Control<QLineEdit>("locationEdit");
    edit->setFocus();
    edit->selectAll();
    // insert replaces the selected text, as typing would, whereas setText would also reset the
    // undo history. An empty text just clears the field.
    edit->insert(text);
}

} // namespace vorlane::test
