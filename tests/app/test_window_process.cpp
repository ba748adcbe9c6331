// "&Process Selection(s)": the checks before a run, the confirmation, and the
// removal run with the real zip and unzip through to the window's final state.

#include "window_test_support.h"

#include "app/feature_list.h"
#include "app/job_runner.h"
#include "app/status_line.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTreeWidget>
#include <QtTest>

using vorlane::test::KitFeature;
using vorlane::test::KitRecipe;
using vorlane::test::WindowUnderTest;

namespace {

// Upper limit for each wait on a run. The wait returns as soon as the signal arrives, so a normal
// run never takes this long and only a hanging one uses it up.
constexpr int kRunTimeoutMs = 120000;

// QTemporaryDir::path() has no separator at its end, while the window names kit folders with one
// and the callers append file names directly.
QString Folder(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

// The part of a confirmation before its preview, which begins with the kit folder.
QString NamesPart(const QString& confirmation)
{
    // The marker starts with the newline of the blank line before "Kit folder:", so the names part
    // still ends with the newline of its last name. Without a preview indexOf() gives -1, and
    // left(-1) returns the whole text.
    return confirmation.left(confirmation.indexOf(QStringLiteral("\nKit folder:\n")));
}

// What an archive entry of a test kit holds (see WriteKit).
qint64 EntrySize(const QString& file) { return QByteArray("content of " + file.toUtf8() + '\n').size(); }

// A template with %1 for one folder and %2 for another, either or both present.
QString Fill(QString text, const QString& first, const QString& second)
{
    // Plain replacement instead of arg(), because a template may lack either mark or be empty. The
    // text is taken by value, so the caller's template stays as it was for a second filling.
    return text.replace(QStringLiteral("%1"), first).replace(QStringLiteral("%2"), second);
}

// Puts an executable shell script at the path, replacing what is there. The body needs its own
// newline at the end.
void WriteScript(const QString& path, const QByteArray& body)
{
    // If the path is a symbolic link, opening it for writing would overwrite the file it points
    // to. Removing it first drops only the link. A path that does not exist yet is fine, so the
    // result is not looked at.
    QFile::remove(path);
    QFile script(path);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body);
    // Closing flushes the text to disk before the file is made executable and can be started by
    // another process.
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

// SHA-256 of the whole file, to tell whether its bytes changed. A file that cannot be opened gives
// an empty array, which differs from the 32 bytes that even an empty file hashes to.
QByteArray Digest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// For tests that search the content or want a readable difference when a comparison fails. An
// unreadable file and an empty one both give an empty array.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The standard kit plus two installfeatures that show the same name, one
// whose name holds a tab and one with characters beyond Latin-1.
KitRecipe KitWithAwkwardNames()
{
    // The additions go into a copy of the standard recipe. Each new installfeature names a
    // requirement of its own, and a jar beginning with that name is put in the archive, so
    // removing the installfeature must also delete an entry.
    KitRecipe recipe = vorlane::test::StandardKit();
    recipe.features.append({QStringLiteral("com.example.tab"),
                            QStringLiteral("Tab\tName"),
                            QStringLiteral("true"),
                            {},
                            {{QStringLiteral("org.sample.tab.feature"), 1}}});
    // The three unusual characters take two, three and four bytes in UTF-8, and the last one needs
    // a surrogate pair in a QString, so a conversion that handles only some of these lengths shows
    // up.
    recipe.features.append({QStringLiteral("com.example.wide"),
                            QStringLiteral("Čeština ✓ \U0001F600"),
                            QStringLiteral("true"),
                            {},
                            {{QStringLiteral("org.sample.wide.feature"), 1}}});
    recipe.siteFiles.append(QStringLiteral("features/org.sample.tab.feature_1.0.0.jar"));
    recipe.siteFiles.append(QStringLiteral("features/org.sample.wide.feature_1.0.0.jar"));
    // The twins differ only in their ids and requirements. Their jars are therefore the evidence
    // of which one a run took: twina must stay when the second row is chosen.
    recipe.features.append({QStringLiteral("com.example.twin.a"),
                            QStringLiteral("Twin"),
                            QStringLiteral("true"),
                            {},
                            {{QStringLiteral("org.sample.twina.feature"), 4}}});
    recipe.features.append({QStringLiteral("com.example.twin.b"),
                            QStringLiteral("Twin"),
                            QStringLiteral("true"),
                            {},
                            {{QStringLiteral("org.sample.twinb.feature"), 4}}});
    recipe.siteFiles.append(QStringLiteral("features/org.sample.twina.feature_1.0.0.jar"));
    recipe.siteFiles.append(QStringLiteral("features/org.sample.twinb.feature_1.0.0.jar"));
    return recipe;
}

// What the controls show, to compare a state before and after.
struct ControlState {
    // isVisible() is also false while the window itself is hidden, so states are comparable only
    // once the window has been shown.
    bool cancelShown;
    bool browseEnabled;
    bool processEnabled;
    bool barVisible;
    bool barEnabled;
    int barValue;
    // A failed run leaves another text here, so failedRunCanBeRetried evens out this field before
    // it compares.
    QString status;
    QStringList rows;

    // The defaulted comparison covers every field, so a field added here joins all
    // before-and-after checks, provided that StateOf fills it.
    bool operator==(const ControlState&) const = default;
};

ControlState StateOf(const WindowUnderTest& test)
{
    const auto* bar = test.Control<QProgressBar>("progressBar");
    // The values are matched to the fields by position. Two bools in the wrong order would still
    // compile, so this list has to follow the order of the declaration.
    return ControlState{test.Control<QPushButton>("cancelButton")->isVisible(),
                        test.Control<QPushButton>("browseButton")->isEnabled(),
                        test.Control<QPushButton>("processButton")->isEnabled(),
                        bar->isVisible(),
                        bar->isEnabled(),
                        bar->value(),
                        test.Control<QLabel>("statusLabel")->text(),
                        test.RowTexts()};
}

} // namespace

// Qt Test calls the private slots as tests and feeds a slot from the table of the same name ending
// in _data, running it once per row. The tests share no state: each writes its own kit and builds
// its own window. The folders are declared before the window, so the window is destroyed first and
// the folders are deleted after it.
class WindowProcessTest : public QObject {
    Q_OBJECT
private slots:
    void nothingSelectedAsksForASelection();
    void cancelledConfirmationChangesNothing_data();
    void cancelledConfirmationChangesNothing();
    void confirmedRunTrimsTheKit();
    void everySelectedRowIsProcessed();
    void previewTellsWhatGoes_data();
    void previewTellsWhatGoes();
    void typedLocationMustBeTheLoadedKit_data();
    void typedLocationMustBeTheLoadedKit();
    void unreadableArchiveIsRefusedBeforeAsking();
    void failedRunCanBeRetried_data();
    void failedRunCanBeRetried();

private:
    // The common opening of the tests that need a loaded kit.
    void Start(WindowUnderTest& test, const QString& kit);
};

// Shows the window and loads the kit through the chooser. The kit folder must end with a
// separator, since the archive's name is appended directly.
void WindowProcessTest::Start(WindowUnderTest& test, const QString& kit)
{
    test.window->show();
    // Visibility is part of what the tests compare, so nothing is read before the window is really
    // on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Choose(kit + QStringLiteral("updateSite.zip"));
    // Loading has to be silent. The tests then count messages from zero, and one that appears
    // later comes from pressing Process.
    QVERIFY(test.prompts.messages.isEmpty());
}

// Start is not used here, because the first half needs the window before a kit is loaded.
void WindowProcessTest::nothingSelectedAsksForASelection()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    const QString expected = QStringLiteral("Select the installfeatures to remove first.");
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));

    // With no kit (an empty list), then with a kit and no row selected.
    const ControlState empty = StateOf(test);
    // click() runs the connected code before it returns, so the message can be checked on the next
    // line. It does nothing on a disabled button, so a message also proves that Process stays
    // enabled without a kit.
    test.Control<QPushButton>("processButton")->click();
    QCOMPARE(test.prompts.messages, QStringList{"Choose a kit first."});
    QVERIFY(StateOf(test) == empty);

    // The recorded messages pile up. Without clearing them, the exact comparison below would also
    // see the first one.
    test.prompts.messages.clear();
    test.Choose(Folder(kit) + QStringLiteral("updateSite.zip"));
    const ControlState loaded = StateOf(test);
    test.Control<QPushButton>("processButton")->click();
    QCOMPARE(test.prompts.messages, QStringList{expected});
    QVERIFY(test.prompts.confirmations.isEmpty());
    QVERIFY(StateOf(test) == loaded);
}

// Covers the singular and the plural heading. In the second row the selection order 4, 0, 2 is
// Upper, Charts, Spell checker, yet the confirmation must list them as the window does: Charts,
// Spell checker, Upper.
void WindowProcessTest::cancelledConfirmationChangesNothing_data()
{
    QTest::addColumn<QList<int>>("rows"); // in the order they are selected
    QTest::addColumn<QString>("expected");

    QTest::newRow("one") << QList<int>{2} << "Confirm you wish to remove this installfeature:\n     Spell checker\n";
    QTest::newRow("three, selected bottom up")
        << QList<int>{4, 0, 2}
        << "Confirm you wish to remove these installfeatures:\n     Charts\n     Spell checker\n     Upper\n";
}

void WindowProcessTest::cancelledConfirmationChangesNothing()
{
    QFETCH(QList<int>, rows);
    QFETCH(QString, expected);

    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    // Taken before the window exists, so that a change made by loading the kit would be noticed
    // too, not only one made by Process.
    const QByteArray archive = Digest(Folder(kit) + QStringLiteral("updateSite.zip"));
    const QByteArray manifest = Digest(Folder(kit) + QStringLiteral("deploy/install.xml"));

    WindowUnderTest test;
    Start(test, Folder(kit));
    test.SelectRows(rows);
    // Read after selecting, so the comparison below covers just what pressing Process and
    // declining did.
    const ControlState before = StateOf(test);
    test.prompts.confirmAnswer = false;
    test.Control<QPushButton>("processButton")->click();

    QCOMPARE(test.prompts.confirmations.size(), 1);
    // The whole part is compared, so an extra name, a wrong order or a missing indent fails as
    // well.
    QCOMPARE(NamesPart(test.prompts.confirmations.constFirst()), expected);
    // The preview names the kit folder.
    QVERIFY(
        test.prompts.confirmations.constFirst().contains(QStringLiteral("\nKit folder:\n     ") + Folder(kit) + '\n'));
    QVERIFY(!test.window->Controller().IsRunning());
    QVERIFY(StateOf(test) == before);
    // Equality with the earlier state alone would also hold if the bar had been visible both
    // times.
    QVERIFY(!before.barVisible);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(Digest(Folder(kit) + QStringLiteral("updateSite.zip")), archive);
    QCOMPARE(Digest(Folder(kit) + QStringLiteral("deploy/install.xml")), manifest);
    // A backup would mean that the run had started on the kit before the answer was known.
    QVERIFY(!QFile::exists(Folder(kit) + QStringLiteral("Copy of updateSite.zip")));

    // The user can change the selection and press again.
    test.prompts.confirmAnswer = false;
    // Declining must not leave the window in a state where Process is ignored. The count rises to
    // 2 only if the question is really asked again.
    test.Control<QPushButton>("processButton")->click();
    QCOMPARE(test.prompts.confirmations.size(), 2);
}

void WindowProcessTest::confirmedRunTrimsTheKit()
{
    QTemporaryDir kit;
    QTemporaryDir tempRoot;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), KitWithAwkwardNames(), &error), qPrintable(error));
    const QString archivePath = Folder(kit) + QStringLiteral("updateSite.zip");
    const QString manifestPath = Folder(kit) + QStringLiteral("deploy/install.xml");
    // The archive is compared by digest. The manifest is kept as text, since it is also compared
    // with its backup in full.
    const QByteArray archive = Digest(archivePath);
    const QByteArray manifest = ReadAll(manifestPath);
    const QStringList entriesBefore = vorlane::test::ArchiveEntryNames(archivePath);

    WindowUnderTest test;
    // The run gets a temporary root of its own, so the end of the test can check that nothing is
    // left in it. It has to be set before Process is pressed, and ends with a separator like the
    // kit folders.
    test.window->Controller().Session().SetTempRoot(
        QFile::encodeName(tempRoot.path() + QLatin1Char('/')).toStdString());
    Start(test, Folder(kit));
    // This fixes the row numbers used below: 2 is spell, 3 is tab, 5 is twin.b and 8 is wide. The
    // added installfeatures stand among the standard ones, so a change to the kit's names or ids
    // can shift the numbers.
    QCOMPARE(test.RowIds(), (QStringList{"com.example.charts", "com.example.editor", "com.example.spell",
                                         "com.example.tab", "com.example.twin.a", "com.example.twin.b",
                                         "com.example.unknown", "com.example.upper", "com.example.wide"}));

    // The second of two rows named alike removes its own installfeature; a
    // name with a tab or with characters beyond Latin-1 finds its own too.
    test.SelectRows({8, 5, 2, 3});
    // A spy records only what is emitted after it was made, so it is set up before the button is
    // pressed.
    QSignalSpy finished(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);
    // Each stage text appears after its progress step: record what the window
    // shows when a text arrives.
    QList<QPair<QString, int>> stages;
    auto* bar = test.Control<QProgressBar>("progressBar");
    // The label and the bar are read instead of the signal's argument, so each recorded pair is
    // what a user would have seen at that moment. The lambda refers to local variables, which have
    // to live as long as the run.
    connect(&test.window->Controller().Runner(), &vorlane::app::JobRunner::StatusChanged, this, [&] {
        stages.append({test.Control<QLabel>("statusLabel")->text(), bar->value()});
    });
    // The confirmation is accepted here: its answer is not set beforehand, and the run is found
    // started below.
    test.Control<QPushButton>("processButton")->click();
    QCOMPARE(test.prompts.confirmations.size(), 1);
    QCOMPARE(NamesPart(test.prompts.confirmations.constFirst()),
             QStringLiteral("Confirm you wish to remove these installfeatures:\n     Spell checker\n"
                            "     Tab\tName\n     Twin\n     Čeština ✓ \U0001F600\n"));
    // Set before events are processed again, because this question comes only when the run has
    // succeeded.
    test.prompts.openFolderAnswer = true;

    // During the run: Process and the kit's choice disabled, Cancel and the bar shown.
    QVERIFY(test.window->Controller().IsRunning());
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Running);
    QVERIFY(test.Control<QPushButton>("cancelButton")->isVisible());
    QVERIFY(test.Control<QPushButton>("cancelButton")->isEnabled());
    QVERIFY(!test.Control<QPushButton>("processButton")->isEnabled());
    QVERIFY(!test.Control<QPushButton>("browseButton")->isEnabled());
    QVERIFY(bar->isVisible());
    // The start itself counts as the first of ten steps of 100. The nine stages recorded below
    // take the bar from 200 to 1000.
    QCOMPARE(bar->value(), 100);
    QVERIFY(QApplication::overrideCursor() != nullptr);
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::BusyCursor);

    // Closing now asks; declined, the run goes on. Escape does nothing.
    test.prompts.confirmAnswer = false;
    // close() returns false when the window turns the request down. With the answer set to no, the
    // window has to stay and the run has to continue.
    QVERIFY(!test.window->close());
    QTest::keyClick(test.Control<QTreeWidget>("featureList"), Qt::Key_Escape);
    QVERIFY(test.window->isVisible());
    // One question came from Process and one from closing. A third would mean that Escape had
    // asked too.
    QCOMPARE(test.prompts.confirmations.size(), 2);
    QVERIFY(test.prompts.confirmations.constLast().startsWith(QStringLiteral("The kit is being changed.")));

    // wait() runs the event loop, which lets the run go forward, and returns true at the next
    // emission of the signal or false after the time limit.
    QVERIFY(finished.wait(kRunTimeoutMs));
    // The spy keeps a list of arguments for each emission. The first argument of the first
    // emission carries the status of the run.
    QCOMPARE((qvariant_cast<vorlane::JobStatus>(finished.constFirst().constFirst()) == vorlane::JobStatus::Completed),
             true);
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
    const QList<QPair<QString, int>> expectedStages{
        {QStringLiteral("Determining features to deleted."), 200},
        {QStringLiteral("Expanding updateSite.zip to temporary location"), 300},
        {QStringLiteral("Renaming updateSite.zip to preserve original file"), 400},
        {QStringLiteral("Deleting feature files from temporary location."), 500},
        {QStringLiteral("Creating new updateSite.zip file."), 600},
        {QStringLiteral("Copying install manifest to preserve original."), 700},
        {QStringLiteral("Modifying install manifest to remove features."), 800},
        {QStringLiteral("Cleaning up temporary area."), 900},
        {QStringLiteral("Processing to remove features COMPLETE."), 1000},
    };
    // Text and bar value are compared as pairs and in order, so a skipped, repeated or late stage
    // fails. The last recorded text has no backups in it: the label gets them only afterwards, as
    // the next check shows.
    QCOMPARE(stages, expectedStages);

    // The final state of every control; the status line and a message name the backups.
    QCOMPARE(
        test.Control<QLabel>("statusLabel")->text(),
        QStringLiteral(
            "Processing to remove features COMPLETE. Backups: Copy of updateSite.zip, deploy/Copy of install.xml"));
    QCOMPARE(test.prompts.successReports.size(), 1);
    QVERIFY(test.prompts.successReports.constFirst().contains(QStringLiteral("Previous archive kept as\n     ") +
                                                              Folder(kit) + QStringLiteral("Copy of updateSite.zip")));
    QVERIFY(test.prompts.successReports.constFirst().contains(QStringLiteral("Previous manifest kept as\n     ") +
                                                              Folder(kit) +
                                                              QStringLiteral("deploy/Copy of install.xml")));
    // Asked to, the window opens the kit folder in the file manager.
    QCOMPARE(test.prompts.openedFolders, QStringList{Folder(kit)});
    // Ready for the next removal at once.
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Loaded);
    QVERIFY(!bar->isVisible());
    QVERIFY(!test.Control<QPushButton>("cancelButton")->isVisible());
    QVERIFY(test.Control<QPushButton>("browseButton")->isEnabled());
    QVERIFY(test.Control<QPushButton>("processButton")->isEnabled());
    QVERIFY(QApplication::overrideCursor() == nullptr);
    // Nine rows less the four chosen ones. The first twin stays although its name was among those
    // removed.
    QCOMPARE(test.RowIds(), (QStringList{"com.example.charts", "com.example.editor", "com.example.twin.a",
                                         "com.example.unknown", "com.example.upper"}));
    // Index 2 is now the first twin. Its requirement was given the number 4 in the recipe, and the
    // row shows 4 * 1024 = 4096 bytes.
    QCOMPARE(test.RowTexts().at(2), QStringLiteral("Twin\t(4096 bytes uncompressed)"));

    // The kit: backups of both files as they were, the chosen parts gone.
    QCOMPARE(Digest(Folder(kit) + QStringLiteral("Copy of updateSite.zip")), archive);
    QCOMPARE(ReadAll(Folder(kit) + QStringLiteral("deploy/Copy of install.xml")), manifest);
    const QByteArray edited = ReadAll(manifestPath);
    // The quotes belong to the search text, so the id has to match as a whole value and not as
    // part of a longer one.
    QVERIFY(!edited.contains("\"com.example.spell\""));
    QVERIFY(!edited.contains("\"com.example.twin.b\""));
    QVERIFY(!edited.contains("\"com.example.tab\""));
    QVERIFY(!edited.contains("\"com.example.wide\""));
    QVERIFY(edited.contains("\"com.example.twin.a\""));
    QVERIFY(edited.contains("\"com.example.charts\""));
    QStringList expectedEntries;
    for (const QString& entry : entriesBefore) {
        // The names are cut before ".feature", so that one test matches both the feature jar and
        // the plugin jar of an installfeature, as with org.sample.spell.
        const bool removed =
            entry.contains(QStringLiteral("org.sample.spell")) || entry.contains(QStringLiteral("org.sample.twinb")) ||
            entry.contains(QStringLiteral("org.sample.tab")) || entry.contains(QStringLiteral("org.sample.wide"));
        if (!removed) {
            expectedEntries.append(entry);
        }
    }
    // Compared with the filtered list of the old entries, so this finds entries that wrongly
    // stayed as well as ones that wrongly went.
    QCOMPARE(vorlane::test::ArchiveEntryNames(archivePath), expectedEntries);
    QVERIFY(QDir(tempRoot.path()).isEmpty());

    // The confirmation's answer is still no, so closing can succeed only if the window no longer
    // asks.
    QVERIFY(test.window->close());
}

// Takes a selection of 30 rows, the whole kit, through confirmation and removal, to show that
// neither leaves out a row and that a kit can be emptied.
void WindowProcessTest::everySelectedRowIsProcessed()
{
    KitRecipe recipe;
    for (int i = 0; i < 30; ++i) {
        // Two digits with a leading zero, such as 07, keep the names in numeric order when sorted
        // as text, so "Feature 29" is the last one.
        const QString number = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
        recipe.features.append({QStringLiteral("com.many.f") + number,
                                QStringLiteral("Feature ") + number,
                                QStringLiteral("true"),
                                {},
                                {{QStringLiteral("org.many.f%1.feature").arg(number), 1}}});
        recipe.siteFiles.append(QStringLiteral("features/org.many.f%1.feature_1.0.0.jar").arg(number));
    }
    // No installfeature's requirement matches this entry. It has to survive, and it keeps the new
    // archive from ending up without any file.
    recipe.siteFiles.append(QStringLiteral("site.xml"));
    QTemporaryDir kit;
    QTemporaryDir tempRoot;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), recipe, &error), qPrintable(error));

    WindowUnderTest test;
    test.window->Controller().Session().SetTempRoot(
        QFile::encodeName(tempRoot.path() + QLatin1Char('/')).toStdString());
    Start(test, Folder(kit));
    QCOMPARE(test.RowTexts().size(), 30);
    test.Control<QTreeWidget>("featureList")->selectAll();

    QSignalSpy finished(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);
    test.Control<QPushButton>("processButton")->click();
    QCOMPARE(test.prompts.confirmations.size(), 1);
    const QStringList lines =
        NamesPart(test.prompts.confirmations.constFirst()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // The heading and 30 names. The text ends with a newline, whose empty last part is skipped by
    // the split.
    QCOMPARE(lines.size(), 31);
    QCOMPARE(lines.constLast(), QStringLiteral("     Feature 29"));

    QVERIFY(finished.wait(kRunTimeoutMs));
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
    QVERIFY(test.RowTexts().isEmpty());
    // The emptied features/ folder stays, as the deletion leaves folders.
    QCOMPARE(vorlane::test::ArchiveEntryNames(Folder(kit) + QStringLiteral("updateSite.zip")),
             (QStringList{QStringLiteral("features/"), QStringLiteral("site.xml")}));
}

// One row where entries go, and three different causes for none going. The first row leaves the
// reason empty, as it is not read when there are entries.
void WindowProcessTest::previewTellsWhatGoes_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QStringList>("entries"); // the archive entries that go
    QTest::addColumn<QString>("nothingGoes"); // the reason given when none goes

    QTest::newRow("its own files go") << "com.example.spell"
                                      << QStringList{"features/org.sample.spell.feature_1.0.0.jar",
                                                     "plugins/org.sample.spell_1.0.0.jar"}
                                      << QString();
    // The requirement has no dot at all. The test adds a matching flatfeature.jar to the archive,
    // so the entry stays because of the rule on dots and not for lack of a match.
    QTest::newRow("requirement without two dots") << "com.example.flat" << QStringList{}
                                                  << "each requirement it names is shared with a kept installfeature, "
                                                     "or too short to delete (fewer than two dots).";
    // This requirement, org.sample.core.feature, has three dots and so is long enough. Only the
    // sharing can keep it.
    QTest::newRow("only a shared requirement") << "com.example.sharing" << QStringList{}
                                               << "each requirement it names is shared with a kept installfeature, "
                                                  "or too short to delete (fewer than two dots).";
    QTest::newRow("prefixes that match no entry")
        << "com.example.unknown" << QStringList{} << "no archive entry begins with its deletion prefixes.";
}

void WindowProcessTest::previewTellsWhatGoes()
{
    QFETCH(QString, id);
    QFETCH(QStringList, entries);
    QFETCH(QString, nothingGoes);

    KitRecipe recipe = vorlane::test::StandardKit();
    recipe.features.append({QStringLiteral("com.example.flat"),
                            QStringLiteral("Flat"),
                            QStringLiteral("true"),
                            {},
                            {{QStringLiteral("flatfeature"), 6}}});
    recipe.features.append({QStringLiteral("com.example.sharing"),
                            QStringLiteral("Sharing"),
                            QStringLiteral("true"),
                            {},
                            {{QStringLiteral("org.sample.core.feature"), 20}}});
    recipe.siteFiles.append(QStringLiteral("flatfeature.jar"));
    QTemporaryDir kit;
    QTemporaryDir tempRoot;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), recipe, &error), qPrintable(error));
    // An earlier run's backups are there: the run takes the next free names.
    QVERIFY(QFile::copy(Folder(kit) + QStringLiteral("updateSite.zip"),
                        Folder(kit) + QStringLiteral("Copy of updateSite.zip")));
    const QString archivePath = Folder(kit) + QStringLiteral("updateSite.zip");
    const QStringList before = vorlane::test::ArchiveEntryNames(archivePath);

    WindowUnderTest test;
    test.window->Controller().Session().SetTempRoot(
        QFile::encodeName(tempRoot.path() + QLatin1Char('/')).toStdString());
    Start(test, Folder(kit));
    // The row is looked up by id, since the added installfeatures change the positions of the
    // others.
    test.SelectRows({int(test.RowIds().indexOf(id))});
    QSignalSpy finished(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);
    test.Control<QPushButton>("processButton")->click();
    QCOMPARE(test.prompts.confirmations.size(), 1);
    // What NamesPart leaves over, starting with the newline before "Kit folder:". Comparing it in
    // full also catches lines that should not be there.
    const QString preview =
        test.prompts.confirmations.constFirst().mid(NamesPart(test.prompts.confirmations.constFirst()).size());

    // For the spell checker the two paths have 43 and 34 characters. With 11 for "content of " and
    // one for the newline, the entries hold 55 and 46 bytes, 101 in all.
    qint64 bytes = 0;
    for (const QString& entry : entries) {
        bytes += EntrySize(entry);
    }
    QString expected = QStringLiteral("\nKit folder:\n     ") + Folder(kit) + QStringLiteral("\n\n");
    if (entries.isEmpty()) {
        expected += QStringLiteral("This selection removes no file from updateSite.zip: ") + nothingGoes +
                    QStringLiteral("\nOK only removes the installfeatures from the install manifest.\n");
    } else {
        expected += QStringLiteral("Archive entries to delete: %1 (%2 bytes uncompressed, %3)\n")
                        .arg(entries.size())
                        .arg(bytes)
                        .arg(vorlane::app::ReadableSize(bytes));
    }
    // The archive's first backup name is taken by the copy made above, so the preview has to
    // announce a second "Copy of". The manifest has no backup yet and gets the plain name.
    expected += QStringLiteral("\nBackups are kept:\n     ") + Folder(kit) +
                QStringLiteral("Copy of Copy of updateSite.zip\n     ") + Folder(kit) +
                QStringLiteral("deploy/Copy of install.xml\n");
    QCOMPARE(preview, expected);

    // OK does what the preview said.
    QVERIFY(finished.wait(kRunTimeoutMs));
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
    // With no expected entries this stays equal to the old list: the archive must then keep all
    // its entries, though the run goes through to the end.
    QStringList after = before;
    for (const QString& entry : entries) {
        after.removeAll(entry);
    }
    QCOMPARE(vorlane::test::ArchiveEntryNames(archivePath), after);
    // The installfeature leaves the manifest in every row of the table, also when no archive entry
    // goes with it.
    QVERIFY(!ReadAll(Folder(kit) + QStringLiteral("deploy/install.xml")).contains("\"" + id.toUtf8() + "\""));
    QVERIFY(QFile::exists(Folder(kit) + QStringLiteral("Copy of Copy of updateSite.zip")));
}

// Different spellings of the loaded kit's location are accepted, while another location is refused
// until Enter loads it. The two "another kit" rows differ only in that key press.
void WindowProcessTest::typedLocationMustBeTheLoadedKit_data()
{
    QTest::addColumn<QString>("typed");     // %1 the loaded kit's folder, %2 the other kit's, both without separator
    QTest::addColumn<bool>("enter");        // Enter pressed in the field after typing
    QTest::addColumn<QString>("confirmed"); // the kit folder the confirmation names, or "" when Process refuses

    QTest::newRow("the chosen kit as chosen") << "%1/" << false << "%1/";
    QTest::newRow("the chosen kit without separator") << "%1" << false << "%1/";
    QTest::newRow("a file of the chosen kit") << "%1/updateSite.zip" << false << "%1/";
    QTest::newRow("another kit typed") << "%2/" << false << "";
    QTest::newRow("another kit typed and entered") << "%2/" << true << "%2/";
    QTest::newRow("the field emptied") << "" << false << "";
}

void WindowProcessTest::typedLocationMustBeTheLoadedKit()
{
    QFETCH(QString, typed);
    QFETCH(bool, enter);
    QFETCH(QString, confirmed);

    QTemporaryDir chosen;
    QTemporaryDir other;
    QString error;
    // Pointers, because a QTemporaryDir cannot be copied into the list.
    for (const QTemporaryDir* kit : {&chosen, &other}) {
        QVERIFY2(vorlane::test::WriteKit(kit->path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    }
    const QByteArray chosenManifest = ReadAll(Folder(chosen) + QStringLiteral("deploy/install.xml"));

    WindowUnderTest test;
    Start(test, Folder(chosen));
    test.Type(Fill(typed, chosen.path(), other.path()));
    if (enter) {
        QTest::keyClick(test.Control<QLineEdit>("locationEdit"), Qt::Key_Return);
    }
    // Selected after Enter, so the row belongs to whichever kit is loaded by then.
    test.SelectRows({0});
    // Where the location is accepted, the test is over at the question. Declining keeps the kit
    // unchanged, so the manifest check at the end holds for both outcomes.
    test.prompts.confirmAnswer = false;
    test.Control<QPushButton>("processButton")->click();

    if (confirmed.isEmpty()) {
        // Refused, naming both folders; nothing was asked or changed.
        QVERIFY(test.prompts.confirmations.isEmpty());
        QCOMPARE(test.prompts.messages.size(), 1);
        const QString message = test.prompts.messages.constFirst();
        QVERIFY(message.contains(QStringLiteral("Location field: ") + Fill(typed, chosen.path(), other.path()) + '\n'));
        QVERIFY(message.contains(QStringLiteral("Loaded kit: ") + Folder(chosen) + '\n'));
        // A refusal is a kind of its own, apart from the failure reported for an unreadable
        // archive or a failed run.
        QCOMPARE(test.prompts.messageKinds, QList<vorlane::app::MessageKind>{vorlane::app::MessageKind::Refusal});
    } else {
        QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
        QCOMPARE(test.prompts.confirmations.size(), 1);
        QVERIFY(test.prompts.confirmations.constFirst().contains(QStringLiteral("\nKit folder:\n     ") +
                                                                 Fill(confirmed, chosen.path(), other.path()) + '\n'));
    }
    QVERIFY(!test.window->Controller().IsRunning());
    QCOMPARE(ReadAll(Folder(chosen) + QStringLiteral("deploy/install.xml")), chosenManifest);
}

void WindowProcessTest::unreadableArchiveIsRefusedBeforeAsking()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    const QString archivePath = Folder(kit) + QStringLiteral("updateSite.zip");
    {
        // The inner scope closes the file, so its text is on disk before the digest is taken and
        // the window reads the kit.
        QFile corrupt(archivePath);
        QVERIFY(corrupt.open(QIODevice::WriteOnly | QIODevice::Truncate));
        corrupt.write("this is not a zip archive\n");
    }
    const QByteArray archive = Digest(archivePath);

    WindowUnderTest test;
    // Start expects no message, so loading accepts a kit whose archive is not a zip. The complaint
    // must come from Process, when the preview needs the archive's entries.
    Start(test, Folder(kit));
    test.SelectRows({0, 2});
    const ControlState before = StateOf(test);
    test.Control<QPushButton>("processButton")->click();

    QVERIFY(test.prompts.confirmations.isEmpty());
    QCOMPARE(test.prompts.messages.size(), 1);
    QVERIFY(test.prompts.messages.constFirst().contains(archivePath));
    QCOMPARE(test.prompts.messageKinds, QList<vorlane::app::MessageKind>{vorlane::app::MessageKind::Failure});
    QVERIFY(!test.window->Controller().IsRunning());
    QVERIFY(StateOf(test) == before);
    // The damaged archive has to stay byte for byte as it was found.
    QCOMPARE(Digest(archivePath), archive);
}

// The two tools fail on different sides of the renaming stage. When unzip fails, the archive still
// has its own name. When zip fails, it has already been renamed and must be put back.
void WindowProcessTest::failedRunCanBeRetried_data()
{
    QTest::addColumn<QString>("brokenTool");
    QTest::addColumn<QString>("failedStage");
    QTest::newRow("unzip fails") << "unzip"
                                 << "Expanding updateSite.zip";
    QTest::newRow("zip fails") << "zip"
                               << "Creating new updateSite.zip";
}

void WindowProcessTest::failedRunCanBeRetried()
{
    QFETCH(QString, brokenTool);
    QFETCH(QString, failedStage);

    QTemporaryDir kit;
    QTemporaryDir tempRoot;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    const QString archivePath = Folder(kit) + QStringLiteral("updateSite.zip");
    const QString manifestPath = Folder(kit) + QStringLiteral("deploy/install.xml");
    const QByteArray archive = Digest(archivePath);
    const QByteArray manifest = Digest(manifestPath);

    // The tools are taken from the start folder; one of them fails there.
    WindowUnderTest test;
    // The start folder belongs to the window's test object, so the script can be written only
    // after that object exists.
    const QString toolPath = QDir(test.currentDir.path()).filePath(brokenTool);
    // Output on the error stream and a non-zero exit code make this an ordinary tool failure.
    WriteScript(toolPath, "echo 'broken tool' >&2\nexit 3\n");
    test.window->Controller().Session().SetTempRoot(
        QFile::encodeName(tempRoot.path() + QLatin1Char('/')).toStdString());
    Start(test, Folder(kit));
    test.SelectRows({0, 2});
    const ControlState chosen = StateOf(test);

    QSignalSpy finished(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);
    test.Control<QPushButton>("processButton")->click();
    QVERIFY(finished.wait(kRunTimeoutMs));
    // The signal also comes when a run fails, so its status has to be checked and not just its
    // arrival.
    QCOMPARE((qvariant_cast<vorlane::JobStatus>(finished.constFirst().constFirst()) == vorlane::JobStatus::Completed),
             false);

    // The engine's message is shown with the warning icon; the status line says which stage failed.
    QCOMPARE(test.prompts.messages.size(), 1);
    const QString message = test.prompts.messages.constFirst();
    QCOMPARE(test.prompts.messageParents, QList<QWidget*>{test.window.get()});
    QCOMPARE(test.prompts.messageKinds, QList<vorlane::app::MessageKind>{vorlane::app::MessageKind::Failure});
    const QString status = test.Control<QLabel>("statusLabel")->text();
    QVERIFY2(status.contains(QStringLiteral("fail"), Qt::CaseInsensitive), qPrintable(status));
    QVERIFY2(status.contains(failedStage), qPrintable(status));
    // The status line holds only the one-line summary. The message opens with the same words and
    // may go on with details.
    QVERIFY(message.startsWith(status));
    QVERIFY(!status.contains(QLatin1Char('\n')));
    // The run's private folder is its own business: no message names it.
    QVERIFY2(!message.contains(tempRoot.path()), qPrintable(message));

    // The kit is as it was, and the window as after choosing it: rows kept, everything enabled.
    ControlState afterFailure = StateOf(test);
    // The status text is meant to differ after a failure and was checked above. Evening it out
    // lets the one comparison cover all other fields.
    afterFailure.status = chosen.status;
    QVERIFY(afterFailure == chosen);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QCOMPARE(Digest(archivePath), archive);
    QCOMPARE(Digest(manifestPath), manifest);
    // With the backups gone too, the next run can use the plain "Copy of" names, which the last
    // check of this test relies on.
    QVERIFY(!QFile::exists(Folder(kit) + QStringLiteral("Copy of updateSite.zip")));
    QVERIFY(!QFile::exists(Folder(kit) + QStringLiteral("deploy/Copy of install.xml")));
    QVERIFY(QDir(tempRoot.path()).isEmpty());

    // With the tool mended, the same selection is removed without a restart.
    QVERIFY(QFile::remove(toolPath));
    // A link to the real tool takes the script's place. QFile::link() does not replace an existing
    // file, so the script had to be removed first.
    QVERIFY(QFile::link(QStandardPaths::findExecutable(brokenTool), toolPath));
    test.prompts.messages.clear();
    test.Control<QPushButton>("processButton")->click();
    // The same spy serves both runs. wait() needs a new emission, so the one from the failed run
    // does not satisfy it.
    QVERIFY(finished.wait(kRunTimeoutMs));
    // The spy now holds both emissions, and the last one belongs to the retry.
    QCOMPARE((qvariant_cast<vorlane::JobStatus>(finished.constLast().constFirst()) == vorlane::JobStatus::Completed),
             true);
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
    // Rows 0 and 2 were not selected again, so two rows fewer proves that the selection outlived
    // the failure.
    QCOMPARE(test.RowTexts().size(), chosen.rows.size() - 2);
    QCOMPARE(Digest(Folder(kit) + QStringLiteral("Copy of updateSite.zip")), archive);
}

// Generates main() with a QApplication, which the widgets need. The .moc file is included because
// the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(WindowProcessTest)
#include "test_window_process.moc"
