// "Restore kit from backups...": offered only for a kit with backups, it
// confirms what goes back, restores on the worker and reads the kit again.

#include "window_test_support.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <map>

using vorlane::test::WindowUnderTest;

namespace {

// Drives a real main window over a freshly built sample kit: it removes features through the
// process button, then uses the backups this leaves to undo the removal. Both tests build the kit,
// point the session at a temporary root, choose the archive and wait for TrimFinished before they
// trigger the restore. They judge the result by comparing the kit's files before and after, by the
// prompts recorded in the scripted boxes and by whether the controller is running. The menu is
// opened again whenever the entry's state is to be read afresh.
constexpr int kRunTimeoutMs = 120000;

// The sample kit of the examples, built into folder (which must not exist).
bool MakeSampleKit(const QString& folder)
{
    // A script that cannot start or exceeds the timeout makes waitForFinished return false. The
    // exit status is tested before the exit code because the code means nothing after a crash.
    QProcess make;
    make.start(QStringLiteral(VORLANE_SOURCE_DIR "/examples/make-sample-kit.sh"), {folder});
    return make.waitForFinished(kRunTimeoutMs) && make.exitStatus() == QProcess::NormalExit && make.exitCode() == 0;
}

// Every file below folder, hidden ones too, with its bytes.
std::map<QString, QByteArray> FilesOf(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // Keys are relative to folder, so with its trailing slash a key reads
        // "deploy/install.xml". An unreadable file still gets an entry, so it is not mistaken for
        // a missing one.
        files[path.mid(folder.size())] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    return files;
}

// The restore entry as the context menu shows it, after the menu was opened.
QAction* RestoreEntry(WindowUnderTest& test)
{
    // sendEvent returns only once the window has handled the event, so the menu can be looked up
    // right after it.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), test.window->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(test.window.get(), &event);
    auto* menu = test.window->findChild<QMenu*>(QStringLiteral("windowMenu"));
    menu->close();
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("Restore from &Backups...")) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

// Qt Test runs each private slot as a test. They share no members: each makes its own kit,
// temporary root and window.
class WindowRestoreTest : public QObject {
    Q_OBJECT
private slots:
    void restoreAfterARemovalBringsTheKitAndTheListBack();
    void aRefusedRestoreTellsWhyAndAsksNothing();
};

void WindowRestoreTest::restoreAfterARemovalBringsTheKitAndTheListBack()
{
    QTemporaryDir parent;
    QTemporaryDir tempRoot;
    const QString kitFolder = parent.path() + QStringLiteral("/sample kit/");
    QVERIFY(MakeSampleKit(kitFolder));
    const auto original = FilesOf(kitFolder);

    WindowUnderTest test;
    test.window->Controller().Session().SetTempRoot(
        QFile::encodeName(tempRoot.path() + QLatin1Char('/')).toStdString());
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Choose(kitFolder + QStringLiteral("updateSite.zip"));
    const QStringList rows = test.RowTexts();
    // indexOf gives -1 for an absent id, so the check must pass before the index serves as a row
    // number.
    const qsizetype help = test.RowIds().indexOf(QStringLiteral("Quillon.Help"));
    QVERIFY(help >= 0);
    QAction* restore = RestoreEntry(test);
    QVERIFY(restore != nullptr);
    QVERIFY2(!restore->isEnabled(), "a kit without backups has nothing to restore");

    test.SelectRows({static_cast<int>(help)});
    // The spy must exist before the click, and wait then runs the event loop that delivers the
    // signal.
    QSignalSpy removed(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);
    test.Control<QPushButton>("processButton")->click();
    QVERIFY(removed.wait(kRunTimeoutMs));
    QCOMPARE((qvariant_cast<vorlane::JobStatus>(removed.takeFirst().at(0)) == vorlane::JobStatus::Completed), true);
    QCOMPARE(test.RowTexts().size(), rows.size() - 1);

    restore = RestoreEntry(test);
    QVERIFY(restore->isEnabled());
    test.prompts.confirmAnswer = false;
    restore->trigger();
    // The removal asked its own question first, so the declined restore brings the count to two
    // and its text is the last one.
    QCOMPARE(test.prompts.confirmations.size(), 2);
    const QString asked = test.prompts.confirmations.last();
    QVERIFY2(asked.startsWith(QStringLiteral("Undo the removal of:\n")), qPrintable(asked));
    QVERIFY2(asked.contains(kitFolder + QStringLiteral("Copy of updateSite.zip  ->  ") + kitFolder +
                            QStringLiteral("updateSite.zip")),
             qPrintable(asked));
    QVERIFY(!test.window->Controller().IsRunning());

    test.prompts.confirmAnswer = true;
    QSignalSpy restored(&test.window->Controller(), &vorlane::app::WindowController::RestoreFinished);
    restore->trigger();
    // No event loop has run since the trigger, so the running state is seen here before the
    // worker's result can be delivered.
    QVERIFY(test.window->Controller().IsRunning());
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Running);
    QVERIFY(restored.wait(kRunTimeoutMs));
    QCOMPARE(restored.takeFirst().at(0).toBool(), true);
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));

    QCOMPARE(test.RowTexts(), rows);
    QCOMPARE(test.Control<QLabel>("statusLabel")->text(), QStringLiteral("The kit was restored from its backups."));
    QVERIFY(test.Control<QPushButton>("processButton")->isEnabled());
    // The maps compare paths as well as bytes, so a leftover "Copy of updateSite.zip" would be an
    // extra key and fail the test.
    QVERIFY2(FilesOf(kitFolder) == original, "the kit, byte for byte, and no backup left");
    QVERIFY(!RestoreEntry(test)->isEnabled());
}

void WindowRestoreTest::aRefusedRestoreTellsWhyAndAsksNothing()
{
    QTemporaryDir parent;
    QTemporaryDir tempRoot;
    const QString kitFolder = parent.path() + QStringLiteral("/kit/");
    QVERIFY(MakeSampleKit(kitFolder));
    WindowUnderTest test;
    test.window->Controller().Session().SetTempRoot(
        QFile::encodeName(tempRoot.path() + QLatin1Char('/')).toStdString());
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    QVERIFY2(!RestoreEntry(test)->isEnabled(), "no kit is loaded");
    test.Choose(kitFolder + QStringLiteral("updateSite.zip"));
    test.SelectRows({0});
    QSignalSpy removed(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);
    test.Control<QPushButton>("processButton")->click();
    QVERIFY(removed.wait(kRunTimeoutMs));

    // The manifest edited by hand after the run: restoring would lose the edit.
    QFile manifest(kitFolder + QStringLiteral("deploy/install.xml"));
    // An XML comment may follow the root element, so the manifest stays well formed and differs
    // only in its bytes. Closing the file flushes the edit before the snapshot is taken.
    QVERIFY(manifest.open(QIODevice::Append));
    manifest.write("<!-- edited -->\n");
    manifest.close();
    const auto edited = FilesOf(kitFolder);
    // The removal has already recorded its question, so the refusal is measured against this count
    // and not against zero.
    const qsizetype confirmationsBefore = test.prompts.confirmations.size();

    RestoreEntry(test)->trigger();
    QCOMPARE(test.prompts.confirmations.size(), confirmationsBefore);
    QCOMPARE(test.prompts.messages.size(), 1);
    QVERIFY2(test.prompts.messages.constFirst().contains(QStringLiteral("has changed since the most recent removal")),
             qPrintable(test.prompts.messages.constFirst()));
    QVERIFY(!test.window->Controller().IsRunning());
    QVERIFY(FilesOf(kitFolder) == edited);
}

// The windows need the application object that QTEST_MAIN creates. The moc output is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(WindowRestoreTest)
#include "test_window_restore.moc"
