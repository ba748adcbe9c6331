// A desktop user's way through the window: several removals in one start,
// the plan pane beside the list, finding and sorting rows, selection files.

#include "window_test_support.h"

#include "app/feature_list.h"
#include "app/plan_pane.h"
#include "app/trim_preview.h"
#include "operation/selection_file.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

using vorlane::test::WindowUnderTest;

namespace {

// An upper bound of two minutes for a whole run. The waits return as soon as their signal arrives,
// so a quick run costs no extra time.
constexpr int kRunTimeoutMs = 120000;

// QTemporaryDir gives its path without a closing slash; with one added, file names can be appended
// directly and the result matches the form in which the window reports a kit's folder.
QString Folder(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

// Collects the names from top to bottom as the list now stands. Sorting moves the items
// themselves, so the order is the one on screen, and rows hidden by the filter are left out.
QStringList ShownNames(const QTreeWidget* list)
{
    QStringList names;
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        if (!list->topLevelItem(row)->isHidden()) {
            names.append(list->topLevelItem(row)->text(vorlane::app::kNameColumn));
        }
    }
    return names;
}

// Makes the selection exactly the given ids, finding rows by the id stored under kFeatureIdRole
// and not by their text. An id the list does not have selects nothing and raises no error, so a
// misspelt one shows up only in later checks.
void SelectIds(WindowUnderTest& test, const QStringList& ids)
{
    auto* list = test.Control<QTreeWidget>("featureList");
    list->clearSelection();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        item->setSelected(ids.contains(item->data(vorlane::app::kNameColumn, vorlane::app::kFeatureIdRole).toString()));
    }
}

// Builds a feature whose number appears in its id, its name and its single requirement.
// Component("10") is named "Component 10" and requires "org.sample.c10.feature", so components
// with different numbers share no requirement.
vorlane::test::KitFeature Component(const QString& number)
{
    return {QStringLiteral("com.example.c") + number,
            QStringLiteral("Component ") + number,
            QStringLiteral("true"),
            {},
            {{QStringLiteral("org.sample.c") + number + QStringLiteral(".feature"), 1}}};
}

} // namespace

// Except for the test of private folders, which only rewrites text, each test writes a kit of its
// own into a temporary folder, because a removal changes the kit on disk. The tests that compare
// the window with the command line start VORLANE_CLI as a separate process on the same folder.
class WindowFlowTest : public QObject {
    Q_OBJECT
private slots:
    void twoRemovalsInOneStart();
    void listIsWhatListPrints();
    void planPaneShowsWhatPlanPrints_data();
    void planPaneShowsWhatPlanPrints();
    void filterAndNaturalSort();
    void selectionIsSavedAndLoaded();
    void fileManagerThatCannotStartIsReported();
    void checkKitTellsWhatIsWrong();
    void privateFoldersStayOutOfMessages_data();
    void privateFoldersStayOutOfMessages();
};

void WindowFlowTest::twoRemovalsInOneStart()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Choose(Folder(kit));
    // The spy has to exist before the button is clicked, or a signal could be missed. It keeps the
    // signals of both runs, which is why the status is read from constLast().
    QSignalSpy finished(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);

    SelectIds(test, {QStringLiteral("com.example.spell")});
    test.Control<QPushButton>("processButton")->click();
    // The run ends asynchronously. wait() keeps the event loop going until the next signal and
    // returns false if the time runs out.
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE(qvariant_cast<vorlane::JobStatus>(finished.constLast().constFirst()), vorlane::JobStatus::Completed);
    // The window read the trimmed kit again: the row is gone, the backups are named.
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Loaded);
    // Processing started from a selected row, so a list that had not been read again would still
    // have it.
    QVERIFY(!test.RowIds().contains(QStringLiteral("com.example.spell")));
    QCOMPARE(
        test.Control<QLabel>("statusLabel")->text(),
        QStringLiteral(
            "Processing to remove features COMPLETE. Backups: Copy of updateSite.zip, deploy/Copy of install.xml"));

    // The next selection goes at once, with a fresh check of the kit.
    SelectIds(test, {QStringLiteral("com.example.charts")});
    // The same window and controller are used again without choosing the kit anew, so anything
    // left over from the first run would show here.
    test.Control<QPushButton>("processButton")->click();
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE(qvariant_cast<vorlane::JobStatus>(finished.constLast().constFirst()), vorlane::JobStatus::Completed);
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join('\n')));
    // One report for each run; a second run that ended without telling the user would leave the
    // count at 1.
    QCOMPARE(test.prompts.successReports.size(), 2);
    // Spell and charts are gone and the other three rows keep their order.
    QCOMPARE(test.RowIds(), (QStringList{"com.example.editor", "com.example.unknown", "com.example.upper"}));
    // The first run already took the name "Copy of updateSite.zip", so the second puts another
    // "Copy of" in front and does not overwrite the earlier backup.
    QVERIFY(
        test.Control<QLabel>("statusLabel")
            ->text()
            .endsWith(QStringLiteral("Backups: Copy of Copy of updateSite.zip, deploy/Copy of Copy of install.xml")));
    // With all the entry names in one string, a single search finds a plug-in wherever it lies in
    // the archive.
    const QString entries = vorlane::test::ArchiveEntryNames(Folder(kit) + QStringLiteral("updateSite.zip")).join(' ');
    QVERIFY(!entries.contains(QStringLiteral("org.sample.spell")));
    QVERIFY(!entries.contains(QStringLiteral("org.sample.charts")));
    // Something must also stay: without this check an archive emptied by mistake would pass.
    QVERIFY(entries.contains(QStringLiteral("org.sample.core")));
    QFile manifest(Folder(kit) + QStringLiteral("deploy/install.xml"));
    QVERIFY(manifest.open(QIODevice::ReadOnly));
    const QByteArray edited = manifest.readAll();
    // The quotes make this a search for the whole id as an attribute's value, so a longer id that
    // begins the same way would not match.
    QVERIFY(!edited.contains("\"com.example.spell\""));
    QVERIFY(!edited.contains("\"com.example.charts\""));
}

void WindowFlowTest::listIsWhatListPrints()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    test.Choose(Folder(kit));
    const auto* list = test.Control<QTreeWidget>("featureList");

    // Runs one command of the command-line program on the kit and returns the JSON object it
    // printed. Output that is no valid JSON gives an empty object, whose missing values read as an
    // empty array or as 0.
    const auto cli = [&kit](const QString& command, const QStringList& ids) {
        QProcess run;
        run.start(QStringLiteral(VORLANE_CLI), QStringList{command, QStringLiteral("--json"), kit.path()} + ids);
        run.waitForFinished(60000);
        return QJsonDocument::fromJson(run.readAllStandardOutput()).object();
    };
    const QJsonArray listed = cli(QStringLiteral("list"), {}).value(QStringLiteral("installfeatures")).toArray();
    // Keeps the comparison from passing because both sides are empty.
    QVERIFY(listed.size() >= 5);
    QCOMPARE(list->topLevelItemCount(), listed.size());
    // The same rows in the same order (the manifest's order differs), the
    // manifest's size under "Size", the plan of the row alone under "Leaves the archive".
    QCOMPARE(list->headerItem()->text(vorlane::app::kSizeColumn), QStringLiteral("Size"));
    QCOMPARE(list->headerItem()->text(vorlane::app::kLeavingColumn), QStringLiteral("Leaves the archive"));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list->topLevelItem(row);
        const QJsonObject expected = listed.at(row).toObject();
        const QString id = expected.value(QStringLiteral("id")).toString();
        QCOMPARE(item->data(vorlane::app::kNameColumn, vorlane::app::kFeatureIdRole).toString(), id);
        QCOMPARE(item->text(vorlane::app::kNameColumn), expected.value(QStringLiteral("name")).toString());
        const qint64 size = expected.value(QStringLiteral("uncompressedSize")).toInteger();
        // The exact number is compared through the item's data and the column's text separately,
        // since the text is rounded and could hide a small difference. Both numbers are stored on
        // the name column, whichever column shows them.
        QCOMPARE(item->data(vorlane::app::kNameColumn, vorlane::app::kManifestSizeRole).toLongLong(), size);
        QCOMPARE(item->text(vorlane::app::kSizeColumn), vorlane::app::ReadableSize(size));
        // Starts the program once for each row, with that id alone, because the figure depends on
        // what is selected together: a requirement shared with another feature does not leave when
        // only one of them goes.
        const qint64 leaving = cli(QStringLiteral("plan"), {id}).value(QStringLiteral("bytes")).toInteger();
        QCOMPARE(item->data(vorlane::app::kNameColumn, vorlane::app::kBytesRole).toLongLong(), leaving);
        QCOMPARE(item->text(vorlane::app::kLeavingColumn), vorlane::app::ReadableSize(leaving));
    }
}

void WindowFlowTest::planPaneShowsWhatPlanPrints_data()
{
    QTest::addColumn<QStringList>("ids");
    QTest::addColumn<QStringList>("withoutFiles"); // the names the pane lists as removing no file
    QTest::newRow("one with its own files") << QStringList{"com.example.spell"} << QStringList{};
    // Charts shares a requirement with editor. While editor stays in the kit, so does the shared
    // part.
    QTest::newRow("a shared requirement stays") << QStringList{"com.example.charts"} << QStringList{};
    // With both features that need it selected, the shared requirement leaves as well, so this
    // plan is more than the two single plans added up.
    QTest::newRow("both sharers") << QStringList{"com.example.charts", "com.example.editor"} << QStringList{};
    // The rows select by id while the pane lists names: com.example.unknown is shown as
    // "%missing.key".
    QTest::newRow("no file in the archive") << QStringList{"com.example.unknown"} << QStringList{"%missing.key"};
    QTest::newRow("files and none") << QStringList{"com.example.spell", "com.example.upper", "com.example.unknown"}
                                    << QStringList{"Upper", "%missing.key"};
}

void WindowFlowTest::planPaneShowsWhatPlanPrints()
{
    QFETCH(QStringList, ids);
    QFETCH(QStringList, withoutFiles);
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    test.Choose(Folder(kit));
    SelectIds(test, ids);
    auto* pane = test.window->findChild<vorlane::app::PlanPane*>(QStringLiteral("planPane"));
    // The plan is not there as soon as the selection changes. ShownPlan() is empty until it is
    // ready, so the event loop is run until it has a value.
    QTRY_VERIFY(pane->ShownPlan().has_value());

    QProcess cli;
    // The ids go to the program in the order of the data row, while the window takes them from its
    // rows; both must still arrive at the same plan.
    cli.start(QStringLiteral(VORLANE_CLI),
              QStringList{QStringLiteral("plan"), QStringLiteral("--json"), kit.path()} + ids);
    QVERIFY(cli.waitForFinished(60000));
    QCOMPARE(cli.exitCode(), 0);
    const QJsonObject plan = QJsonDocument::fromJson(cli.readAllStandardOutput()).object();
    const QJsonArray entries = plan.value(QStringLiteral("entries")).toArray();
    // JSON gives a signed number and the plan holds an unsigned one, so the value is cast once
    // here for the comparisons below.
    const auto bytes = static_cast<std::uint64_t>(plan.value(QStringLiteral("bytes")).toInteger());

    // Refers to the plan inside the pane without copying it. That holds because nothing below
    // changes the selection, which could replace the plan.
    const vorlane::SelectionPlan& shown = *pane->ShownPlan();
    QCOMPARE(shown.removal.entries.size(), static_cast<std::size_t>(entries.size()));
    for (qsizetype i = 0; i < entries.size(); ++i) {
        // Compared place by place, so the order of the entries has to agree as well as their
        // names.
        QCOMPARE(QString::fromStdString(shown.removal.entries[static_cast<std::size_t>(i)]), entries.at(i).toString());
    }
    QCOMPARE(shown.removal.bytes, bytes);
    const QString text = pane->Text();
    if (!entries.isEmpty()) {
        QVERIFY2(text.contains(QStringLiteral("(%1 bytes uncompressed)").arg(bytes)), qPrintable(text));
        // When at least one entry goes, the archive must be expected to shrink; equal sizes would
        // mean that the estimate ignored the removal.
        QVERIFY(shown.archiveBytesAfter < shown.archiveBytes);
    } else {
        QVERIFY2(text.contains(QStringLiteral("No file leaves updateSite.zip")), qPrintable(text));
    }
    QVERIFY2(text.contains(QStringLiteral("Backups kept:\n  Copy of updateSite.zip\n  deploy/Copy of install.xml")),
             qPrintable(text));
    QCOMPARE(shown.withoutFiles.size(), static_cast<std::size_t>(withoutFiles.size()));
    for (const QString& name : withoutFiles) {
        // The two spaces before the name and the colon after it tie the match to a line of the
        // pane's list, not to a chance mention of the name elsewhere.
        QVERIFY2(text.contains(QStringLiteral("  ") + name + QStringLiteral(": ")), qPrintable(text));
    }

    // One row alone: its size column holds the same figure as the plan of it alone.
    if (ids.size() == 1) {
        const auto* list = test.Control<QTreeWidget>("featureList");
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            const QTreeWidgetItem* item = list->topLevelItem(row);
            if (item->data(vorlane::app::kNameColumn, vorlane::app::kFeatureIdRole).toString() == ids.constFirst()) {
                QCOMPARE(item->data(vorlane::app::kNameColumn, vorlane::app::kBytesRole).toULongLong(), bytes);
                // The column shows a rounded size, so its tooltip has to begin with the exact
                // number of bytes.
                QVERIFY(item->toolTip(vorlane::app::kLeavingColumn).startsWith(QStringLiteral("%1 bytes").arg(bytes)));
            }
        }
    }
}

void WindowFlowTest::filterAndNaturalSort()
{
    QTemporaryDir kit;
    vorlane::test::KitRecipe recipe;
    // The numbers are out of order on purpose: the manifest's order, the order as text and the
    // order by value all differ, so each sort can be told from the others.
    for (const char* number : {"10", "2", "1", "100", "20"}) {
        recipe.features.append(Component(QString::fromLatin1(number)));
    }
    recipe.siteFiles = {QStringLiteral("site.xml")};
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), recipe, &error), qPrintable(error));
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Choose(Folder(kit));
    auto* list = test.Control<QTreeWidget>("featureList");

    // Names and ids count as people count.
    list->sortByColumn(vorlane::app::kNameColumn, Qt::AscendingOrder);
    // Runs of digits count as numbers here. Compared as text the names would come out as 1, 10,
    // 100, 2, 20.
    QCOMPARE(ShownNames(list),
             (QStringList{"Component 1", "Component 2", "Component 10", "Component 20", "Component 100"}));
    // Ids keep the kit's order (the manifest's, as `list` prints it), here turned round.
    list->sortByColumn(vorlane::app::kIdColumn, Qt::DescendingOrder);
    // Ids compare character by character: ascending gives c1, c10, c100, c2, c20, and this is that
    // list turned round.
    QCOMPARE(test.RowIds(), (QStringList{"com.example.c20", "com.example.c2", "com.example.c100", "com.example.c10",
                                         "com.example.c1"}));
    // The two names differ in letter case as well, so this shows that case is ignored while 2
    // still comes before 10.
    QVERIFY(vorlane::app::NaturalLess(QStringLiteral("Component 2"), QStringLiteral("component 10")));
    QVERIFY(!vorlane::app::NaturalLess(QStringLiteral("Component 10"), QStringLiteral("Component 2")));

    // The filter finds by name or by id, letter case aside; Select All takes what it shows.
    list->sortByColumn(vorlane::app::kNameColumn, Qt::AscendingOrder);
    auto* filter = test.Control<QLineEdit>("filterEdit");
    QTest::keySequence(test.window.get(), QKeySequence::Find);
    // The keys go to whichever widget has the focus, not to the filter by name. The text arrives
    // in the filter only if the Find shortcut moved the focus there.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("COMPONENT 1"));
    QCOMPARE(filter->text(), QStringLiteral("COMPONENT 1"));
    // The text may stand anywhere in a name, so "component 1" also finds 10 and 100.
    QCOMPARE(ShownNames(list), (QStringList{"Component 1", "Component 10", "Component 100"}));
    filter->setText(QStringLiteral("c2"));
    // No name contains "c2", since a space precedes the number there. These two rows are found by
    // their ids, com.example.c2 and com.example.c20.
    QCOMPARE(ShownNames(list), (QStringList{"Component 2", "Component 20"}));
    test.window->findChild<QAction*>(QStringLiteral("selectAllAction"))->trigger();
    // Two and not five: the rows hidden by the filter must stay unselected, or the user would
    // remove features not in view.
    QCOMPARE(list->selectedItems().size(), 2);
    test.window->findChild<QAction*>(QStringLiteral("selectNoneAction"))->trigger();
    QVERIFY(list->selectedItems().isEmpty());
    QTest::keyClick(filter, Qt::Key_Escape);
    QCOMPARE(ShownNames(list).size(), 5);

    // The id column can be hidden, and stays so in the next start.
    QAction* showIds = test.window->findChild<QAction*>(QStringLiteral("showIdsAction"));
    // Switched on before it is switched off, so that the second call is a real change whatever
    // state the action started in.
    showIds->setChecked(true);
    QVERIFY(!list->isColumnHidden(vorlane::app::kIdColumn));
    showIds->setChecked(false);
    QVERIFY(list->isColumnHidden(vorlane::app::kIdColumn));
    // The first window is still open here, so the choice must have been stored when it was made
    // and not only on closing.
    WindowUnderTest again(true, vorlane::test::Settings::Kept);
    QVERIFY(again.Control<QTreeWidget>("featureList")->isColumnHidden(vorlane::app::kIdColumn));
}

void WindowFlowTest::selectionIsSavedAndLoaded()
{
    QTemporaryDir kit;
    QTemporaryDir files;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    test.Choose(Folder(kit));
    SelectIds(test, {QStringLiteral("com.example.spell"), QStringLiteral("com.example.charts")});

    const QString saved = Folder(files) + QStringLiteral("trim.txt");
    // Stands for the path the user would pick in the file dialog, so no dialog has to be operated.
    test.prompts.selectionFiles = {saved};
    test.window->findChild<QAction*>(QStringLiteral("saveSelectionAction"))->trigger();
    // The file is read back with the reader from the operation code, so what the window writes is
    // tested against the format used outside it. encodeName turns the path into the bytes the file
    // system uses.
    const vorlane::Result<std::vector<vorlane::WideString>> read =
        vorlane::ReadSelectionFile(QFile::encodeName(saved).toStdString());
    QVERIFY2(read.ok(), read.ok() ? "" : read.message().c_str());
    // Charts comes before spell although SelectIds was given them the other way round, so the
    // order in the file does not follow the order of selecting.
    QCOMPARE(*read, (std::vector<vorlane::WideString>{u"com.example.charts", u"com.example.spell"}));

    // Loading selects what the kit offers and names the rest.
    QFile other(Folder(files) + QStringLiteral("next.txt"));
    QVERIFY(other.open(QIODevice::WriteOnly));
    // Covers what a file written by hand may contain: a comment line, an empty line, a comment
    // after an id, and an id this kit does not have.
    other.write("# for the next release\ncom.example.editor\ncom.example.gone\n\ncom.example.upper # small\n");
    other.close();
    test.prompts.selectionFiles = {other.fileName()};
    test.window->findChild<QAction*>(QStringLiteral("loadSelectionAction"))->trigger();
    // The list shows what the controller holds.
    const std::set<vorlane::WideString> selected =
        test.window->findChild<vorlane::app::FeatureList*>(QStringLiteral("featureList"))->SelectedIds();
    // Spell and charts were selected before loading and are no longer, so a loaded file replaces
    // the selection and does not add to it.
    QCOMPARE(selected, (std::set<vorlane::WideString>{u"com.example.editor", u"com.example.upper"}));
    QCOMPARE(test.window->Controller().ChosenIds(),
             (std::vector<vorlane::WideString>{u"com.example.editor", u"com.example.upper"}));
    QCOMPARE(test.prompts.messages.size(), 1);
    QVERIFY(test.prompts.messages.constFirst().contains(QStringLiteral("     com.example.gone")));
    // A missing id is worth a note only, as the rest of the file was still applied.
    QCOMPARE(test.prompts.messageKinds.constFirst(), vorlane::app::MessageKind::Note);

    // A cancelled dialog does nothing.
    test.prompts.messages.clear();
    // No new path was put into selectionFiles for this load, which stands for the user closing the
    // dialog without a choice.
    test.window->findChild<QAction*>(QStringLiteral("loadSelectionAction"))->trigger();
    QVERIFY(test.prompts.messages.isEmpty());
}

void WindowFlowTest::fileManagerThatCannotStartIsReported()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    test.Choose(Folder(kit));
    test.prompts.fileManagerStarts = false;
    test.window->findChild<QAction*>(QStringLiteral("openFolderAction"))->trigger();
    // The attempt is recorded even though it failed, which shows that the right folder was asked
    // for before the message came.
    QCOMPARE(test.prompts.openedFolders, QStringList{Folder(kit)});
    QCOMPARE(test.prompts.messages,
             QStringList{QStringLiteral("No file manager could be started to show the folder\n     ") + Folder(kit)});
    QCOMPARE(test.prompts.messageKinds.constFirst(), vorlane::app::MessageKind::Failure);
}

void WindowFlowTest::checkKitTellsWhatIsWrong()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    test.Choose(Folder(kit));
    QSignalSpy checked(&test.window->Controller(), &vorlane::app::WindowController::CheckFinished);
    test.window->findChild<QAction*>(QStringLiteral("checkKitAction"))->trigger();
    // Checked on a worker: the window shows a run meanwhile.
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Running);
    QVERIFY(checked.wait(kRunTimeoutMs));
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Loaded);
    QCOMPARE(test.prompts.messages.size(), 1);
    const QString report = test.prompts.messages.constFirst();
    QVERIFY2(report.contains(QStringLiteral("Archive: ")), qPrintable(report));
    // The test kit names requirements without files: the check says so, as a refusal-level note.
    const bool clean = checked.constFirst().constFirst().toBool();
    QCOMPARE(report.contains(QStringLiteral("What is wrong:")), !clean);
    QCOMPARE(test.prompts.messageKinds.constFirst(),
             clean ? vorlane::app::MessageKind::Note : vorlane::app::MessageKind::Refusal);
}

void WindowFlowTest::privateFoldersStayOutOfMessages_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("the work folder") << "cannot create the work folder /tmp/vorlane-a1B2c3/site: No space left"
                                     << "cannot create the work folder the run's temporary folder: No space left";
    // Here the path ends with the text, not at a colon as in the row before, where the subfolder
    // "/site" was swallowed along with the folder's name.
    QTest::newRow("the folder alone") << "cannot remove /tmp/vorlane-Zz9xYq"
                                      << "cannot remove the run's temporary folder";
    // Lies under the same root but lacks the "vorlane-" prefix, so it is the user's own path and
    // must stay readable.
    QTest::newRow("a kit path stays") << "cannot read /tmp/kit/updateSite.zip: Input/output error"
                                      << "cannot read /tmp/kit/updateSite.zip: Input/output error";
    // "/tmp/vorlane-a1B2c3" does occur inside this path, but not at its start. Replacing it there
    // would leave a stray "/var" in front of the wording.
    QTest::newRow("another root stays") << "cannot remove /var/tmp/vorlane-a1B2c3"
                                        << "cannot remove /var/tmp/vorlane-a1B2c3";
}

void WindowFlowTest::privateFoldersStayOutOfMessages()
{
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // The root is passed in, so the result does not depend on where this machine keeps its
    // temporary files.
    QCOMPARE(vorlane::app::WithoutPrivateFolders(message, QStringLiteral("/tmp/")), shown);
}

// Supplies a main() that creates the QApplication, which has to exist before any widget is built,
// and then runs the slots.
QTEST_MAIN(WindowFlowTest)
#include "test_window_flow.moc"
