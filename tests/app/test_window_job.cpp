// The window's removal run as a job of its own: a kit trimmed behind the
// window's back is refused and offered for loading again, a kit that another
// run holds is refused, and a signal during a run puts the kit back or lets
// the run finish, then ends the program.

#include "window_test_support.h"

#include "app/job_runner.h"
#include "manifest/kit_fingerprint.h"
#include "operation/kit_lock.h"
#include "operation/trim_job.h"
#include "operation/trim_session.h"

#include <QCryptographicHash>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <csignal>

using vorlane::test::WindowUnderTest;

namespace {

// Upper limit for one run. The waits return as soon as the run or the program ends, so only a hang
// uses up the two minutes.
constexpr int kRunTimeoutMs = 120000;

// QTemporaryDir::path() has no slash at its end. Adding it here lets callers append a file name
// directly.
QString Folder(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

// Starts the window program (window_signal_helper) on kit, offscreen, to
// remove com.example.spell and send itself signalNumber at the atStage-th
// stage; with ignored, the signal is ignored as the program starts (as nohup
// and a shell's "&" start it).
void StartSignalHelper(QProcess& window, const QTemporaryDir& kit, const QTemporaryDir& home, int atStage,
                       int signalNumber, bool ignored)
{
    // Starts from the caller's environment so that the program still finds its libraries. The
    // temporary config folder keeps the user's own settings out of the test.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path());
    window.setProcessEnvironment(environment);
    // The modifier runs in the child between fork and exec. An ignored signal stays ignored across
    // exec, while a handler would be reset, so the program begins with the signal already ignored.
    // It has to be set before start().
    if (ignored)
        window.setChildProcessModifier([signalNumber] { std::signal(signalNumber, SIG_IGN); });
    window.start(QStringLiteral(WINDOW_SIGNAL_HELPER), {kit.path(), QStringLiteral("com.example.spell"),
                                                        QString::number(atStage), QString::number(signalNumber)});
}

// Run() needs an observer; this one drops the stage names because nobody watches the outside run.
class Silent : public vorlane::StageObserver {
    void AdvanceStage(const std::string&) override {}
};

// Removes one installfeature the way another program would.
bool TrimElsewhere(const QString& kit, const std::u16string& id)
{
    // A session of its own, so the window's session learns nothing of the change. Any step that
    // fails gives false, which the caller must check, or the test would go on with an untouched
    // kit.
    vorlane::TrimSession session;
    if (!session.LoadKit(kit.toStdString()).ok() || !session.SelectFeatures({id}).ok())
        return false;
    vorlane::Result<vorlane::TrimJob> job = session.MakeJob();
    if (!job)
        return false;
    Silent silent;
    // Runs on the calling thread and uses the job up. The kit is already trimmed when this
    // returns.
    return std::move(job).value().Run(silent).status == vorlane::JobStatus::Completed;
}

// Searched for inside the longer prompt, so it must match the window's wording exactly.
const QString kReloadQuestion = QStringLiteral("Load the kit again now?");

} // namespace

// Each test writes a fresh kit into its own temporary folder, so none depends on another having
// run. The two helpers are plain private methods, not slots, so Qt Test doesn't run them as tests.
class WindowJobTest : public QObject {
    Q_OBJECT
private slots:
    void kitTrimmedBehindItsBackIsRefusedAndLoadedAgain();
    void kitHeldByAnotherRunIsRefusedAndCanBeRetried();
    void stopDuringARunPutsTheKitBack_data();
    void stopDuringARunPutsTheKitBack();
    void signalEndsTheWindowProcessWithTheKitWhole_data();
    void signalEndsTheWindowProcessWithTheKitWhole();
    void signalIgnoredAtStartUpLetsTheRunComplete_data();
    void signalIgnoredAtStartUpLetsTheRunComplete();

private:
    void Start(WindowUnderTest& test, const QTemporaryDir& kit, const QTemporaryDir& tempRoot);
    void SelectId(WindowUnderTest& test, const QString& id);
};

// Brings a window to the point where a kit is loaded and no message was shown. A QVERIFY that
// fails in here marks the test as failed but returns only from this helper, so the calling test
// carries on.
void WindowJobTest::Start(WindowUnderTest& test, const QTemporaryDir& kit, const QTemporaryDir& tempRoot)
{
    // Set before the kit is loaded, so the session works in a folder the test owns and can later
    // check for leftovers.
    test.window->Controller().Session().SetTempRoot(
        QFile::encodeName(tempRoot.path() + QLatin1Char('/')).toStdString());
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Choose(Folder(kit) + QStringLiteral("updateSite.zip"));
    QVERIFY(test.prompts.messages.isEmpty());
}

void WindowJobTest::SelectId(WindowUnderTest& test, const QString& id)
{
    // Looked up by id each time, because rows shift once a feature is removed or the kit is loaded
    // again. An absent id gives -1, which is stopped before it reaches SelectRows().
    const qsizetype row = test.RowIds().indexOf(id);
    QVERIFY2(row >= 0, qPrintable(id));
    test.SelectRows({static_cast<int>(row)});
}

void WindowJobTest::kitTrimmedBehindItsBackIsRefusedAndLoadedAgain()
{
    // Both folders are declared before the window, so the window is destroyed first and its files
    // are not deleted from under it.
    QTemporaryDir kit;
    QTemporaryDir tempRoot;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    Start(test, kit, tempRoot);
    QVERIFY(test.RowIds().contains(QStringLiteral("com.example.charts")));

    // Has to come after Start(): the window must already hold the list with com.example.charts in
    // it for its view of the kit to be out of date.
    QVERIFY(TrimElsewhere(Folder(kit), u"com.example.charts"));
    // Taken after the outside trim, so that the comparison below shows what the refused run did
    // and nothing else.
    const QMap<QString, QByteArray> trimmed = vorlane::test::FolderSnapshot(kit.path());

    SelectId(test, QStringLiteral("com.example.spell"));
    // Made before the click so that no emission is missed.
    QSignalSpy finished(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);
    test.Control<QPushButton>("processButton")->click();
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE((qvariant_cast<vorlane::JobStatus>(finished.constFirst().constFirst()) == vorlane::JobStatus::Completed),
             false);

    // Refused without a change; the question offers the kit as it is now.
    QCOMPARE(vorlane::test::FolderSnapshot(kit.path()), trimmed);
    // The reload question is the last of the two, so exactly one other confirmation came before
    // it.
    QCOMPARE(test.prompts.confirmations.size(), 2);
    const QString question = test.prompts.confirmations.last();
    QVERIFY2(question.startsWith(QString::fromUtf8(vorlane::kKitChangedMessage.data())), qPrintable(question));
    QVERIFY2(question.contains(kReloadQuestion), qPrintable(question));
    QVERIFY(test.prompts.messages.isEmpty());
    // com.example.charts leaves the list only if the kit really was loaded again;
    // com.example.spell is still there because the refused run removed nothing.
    QVERIFY(!test.RowIds().contains(QStringLiteral("com.example.charts")));
    QVERIFY(test.RowIds().contains(QStringLiteral("com.example.spell")));
    QVERIFY(test.Control<QPushButton>("processButton")->isEnabled());
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Loaded);
    QVERIFY(!test.Control<QProgressBar>("progressBar")->isVisible());

    // Loaded again, the same choice goes through.
    SelectId(test, QStringLiteral("com.example.spell"));
    test.Control<QPushButton>("processButton")->click();
    // The spy still holds the refused run's signal, so the second result is read with last(), not
    // constFirst().
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE((qvariant_cast<vorlane::JobStatus>(finished.last().constFirst()) == vorlane::JobStatus::Completed), true);
    QVERIFY(!test.RowIds().contains(QStringLiteral("com.example.spell")));
    // The outside trim took the name "Copy of updateSite.zip", so this run's backup gets the
    // prefix twice.
    QVERIFY(QFile::exists(Folder(kit) + QStringLiteral("Copy of Copy of updateSite.zip")));
}

void WindowJobTest::kitHeldByAnotherRunIsRefusedAndCanBeRetried()
{
    QTemporaryDir kit;
    QTemporaryDir tempRoot;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    Start(test, kit, tempRoot);
    const QMap<QString, QByteArray> before = vorlane::test::FolderSnapshot(kit.path());
    const QStringList rowsBefore = test.RowIds();

    // Kept in an optional so that the lock can be released in the middle of the test.
    std::optional<vorlane::Result<vorlane::KitLock>> held;
    held.emplace(vorlane::KitLock::TryAcquire(Folder(kit).toStdString()));
    QVERIFY(held->ok());
    SelectId(test, QStringLiteral("com.example.spell"));
    QSignalSpy finished(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);
    test.Control<QPushButton>("processButton")->click();
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE((qvariant_cast<vorlane::JobStatus>(finished.constFirst().constFirst()) == vorlane::JobStatus::Completed),
             false);
    // A busy kit brings a plain message and leaves the list alone, unlike a changed kit, which
    // brings the reload question.
    QCOMPARE(test.prompts.messages, QStringList{QString::fromUtf8(vorlane::kKitBusyMessage.data())});
    QCOMPARE(vorlane::test::FolderSnapshot(kit.path()), before);
    QCOMPARE(test.RowIds(), rowsBefore);
    QVERIFY(test.Control<QPushButton>("processButton")->isEnabled());

    // Destroys the lock. While it is held, a second try would be refused like the first.
    held.reset();
    SelectId(test, QStringLiteral("com.example.spell"));
    test.Control<QPushButton>("processButton")->click();
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE((qvariant_cast<vorlane::JobStatus>(finished.last().constFirst()) == vorlane::JobStatus::Completed), true);
}

void WindowJobTest::stopDuringARunPutsTheKitBack_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("atStage"); // the stage whose start brings the signal, from 1
    QTest::addColumn<bool>("completes");
    // The tools engine's run has nine stages. The stage that has begun is done, and the run
    // stops before the next one; from the clean-up on there is nothing left to stop.
    QTest::newRow("SIGTERM while planning") << SIGTERM << 1 << false;
    QTest::newRow("SIGINT as the archive gets its backup name") << SIGINT << 3 << false;
    QTest::newRow("SIGHUP with the new archive in place") << SIGHUP << 6 << false;
    QTest::newRow("SIGTERM as the manifest is edited") << SIGTERM << 7 << false;
    QTest::newRow("SIGHUP as the temporary area goes") << SIGHUP << 8 << true;
    QTest::newRow("SIGINT as the run completes") << SIGINT << 9 << true;
    // Cancel (no signal) at every stage: the same stops, and the window stays.
    for (int stage = 1; stage <= 9; ++stage) {
        // Signal number 0 stands for Cancel. Stage 7 gives false and stage 8 gives true, the same
        // boundary as in the signal rows. newRow() copies the name, so the temporary string may
        // go.
        QTest::newRow(qPrintable(QStringLiteral("Cancel at stage %1").arg(stage))) << 0 << stage << (stage >= 8);
    }
}

void WindowJobTest::stopDuringARunPutsTheKitBack()
{
    QFETCH(int, signalNumber);
    QFETCH(int, atStage);
    QFETCH(bool, completes);
    QTemporaryDir kit;
    QTemporaryDir tempRoot;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    Start(test, kit, tempRoot);
    const QMap<QString, QByteArray> before = vorlane::test::FolderSnapshot(kit.path());

    // Raised (or Cancel asked for) on the worker as the stage starts, before
    // the run asks whether to stop.
    std::atomic<int> stages{0};
    // The direct connection is what keeps the lambda on the worker. This object lives in the
    // test's thread, so a default connection would queue the call there and the run could pass the
    // stage before the stop arrived. The counter is atomic because the two threads share it.
    connect(
        &test.window->Controller().Runner(), &vorlane::app::JobRunner::StageStarted, this,
        [&] {
            // The increment gives the new value, so stages count from 1 and the stop is asked for
            // once only.
            if (++stages != atStage)
                return;
            if (signalNumber != 0)
                std::raise(signalNumber);
            else
                test.window->Controller().Runner().Cancel();
        },
        Qt::DirectConnection);
    SelectId(test, QStringLiteral("com.example.spell"));
    QSignalSpy finished(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);
    test.Control<QPushButton>("processButton")->click();
    QVERIFY(finished.wait(kRunTimeoutMs));

    QCOMPARE((qvariant_cast<vorlane::JobStatus>(finished.constFirst().constFirst()) == vorlane::JobStatus::Completed),
             completes);
    // A stop at stage 3 leaves the count at 3, because stage 4 never starts. One at stage 8 comes
    // too late, and the count reaches 9.
    QCOMPARE(stages.load(), completes ? 9 : atStage);
    // Holds for both outcomes: a stopped run has to clear its temporary files just as a completed
    // one does.
    QVERIFY(QDir(tempRoot.path()).isEmpty());
    if (completes) {
        QVERIFY(QFile::exists(Folder(kit) + QStringLiteral("Copy of updateSite.zip")));
        QVERIFY(vorlane::test::FolderSnapshot(kit.path()) != before);
    } else {
        QCOMPARE(vorlane::test::FolderSnapshot(kit.path()), before);
    }
    if (signalNumber != 0) {
        // The program ends: no box waits for an answer.
        QVERIFY(!test.window->isVisible());
        // The controller only records the signal; the test process itself lives on, which is why
        // the real ending is tested with a separate program below.
        QCOMPARE(test.window->Controller().EndSignal(), signalNumber);
        QVERIFY(test.prompts.successReports.isEmpty());
        QVERIFY(test.prompts.messages.isEmpty());
        return;
    }
    // Cancel: the window stays, ready again, and says what became of the kit.
    QVERIFY(test.window->isVisible());
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Loaded);
    QCOMPARE(test.window->Controller().EndSignal(), 0);
    // A Cancel at stage 8 or 9 lets the run complete, so the text about putting the kit back is
    // expected only for the earlier stages.
    if (!completes) {
        QCOMPARE(test.Control<QLabel>("statusLabel")->text(),
                 QStringLiteral("Cancelled: the kit was put back as it was."));
        QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join('\n')));
        QVERIFY(test.RowIds().contains(QStringLiteral("com.example.spell")));
    }
}

void WindowJobTest::signalEndsTheWindowProcessWithTheKitWhole_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("atStage");
    QTest::newRow("SIGTERM while planning") << SIGTERM << 1;
    QTest::newRow("SIGTERM in the second stage") << SIGTERM << 2;
    QTest::newRow("SIGINT in the third stage") << SIGINT << 3;
    QTest::newRow("SIGHUP in the fourth stage") << SIGHUP << 4;
    QTest::newRow("SIGTERM in the sixth stage") << SIGTERM << 6;
}

void WindowJobTest::signalEndsTheWindowProcessWithTheKitWhole()
{
    QFETCH(int, signalNumber);
    QFETCH(int, atStage);
    QTemporaryDir kit;
    QTemporaryDir home;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    const QMap<QString, QByteArray> before = vorlane::test::FolderSnapshot(kit.path());

    QProcess window;
    StartSignalHelper(window, kit, home, atStage, signalNumber, false);
    QVERIFY(window.waitForStarted());
    // Ends by itself, no box waiting for anyone.
    QVERIFY2(window.waitForFinished(kRunTimeoutMs), "the window program did not end");
    // Qt reports a process killed by a signal as CrashExit, with the signal number as its exit
    // code. For SIGTERM that is 15; a program that caught the signal and called exit(143) would
    // fail here.
    QVERIFY2(window.exitStatus() == QProcess::CrashExit, window.readAllStandardError().constData());
    QCOMPARE(window.exitCode(), signalNumber);

    // Whole: as before, or wholly trimmed if the run was past its last stop.
    const QMap<QString, QByteArray> after = vorlane::test::FolderSnapshot(kit.path());
    // The archive's backup tells which outcome to expect. If it exists, the manifest must have its
    // backup too and the plug-in must be gone, so a half-finished run fails.
    if (QFile::exists(Folder(kit) + QStringLiteral("Copy of updateSite.zip"))) {
        QVERIFY(QFile::exists(Folder(kit) + QStringLiteral("deploy/Copy of install.xml")));
        // The entry names are joined into one string because the search is for part of a name;
        // contains() on the list would match whole entries only.
        QVERIFY(!vorlane::test::ArchiveEntryNames(Folder(kit) + QStringLiteral("updateSite.zip"))
                     .join(QLatin1Char(' '))
                     .contains(QStringLiteral("org.sample.spell")));
    } else {
        QCOMPARE(after, before);
    }
    // The branch above would also accept a finished run. A signal in the first stage comes before
    // any change, so here only the untouched kit will do.
    if (atStage == 1) {
        QCOMPARE(after, before);
    }
}

void WindowJobTest::signalIgnoredAtStartUpLetsTheRunComplete_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<int>("atStage");
    // Both rows use stages before the eighth, where a signal that was not ignored would still stop
    // the run. Completion therefore shows that the signal had no effect.
    QTest::newRow("SIGHUP under nohup, in the second stage") << SIGHUP << 2;
    QTest::newRow("SIGINT in a job started with &, in the third stage") << SIGINT << 3;
}

// A signal ignored when the window program starts stays ignored: the run
// neither stops nor puts the kit back, and completes.
void WindowJobTest::signalIgnoredAtStartUpLetsTheRunComplete()
{
    QFETCH(int, signalNumber);
    QFETCH(int, atStage);
    QTemporaryDir kit;
    QTemporaryDir home;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    QProcess window;
    StartSignalHelper(window, kit, home, atStage, signalNumber, true);
    QVERIFY(window.waitForStarted());
    QVERIFY2(window.waitForFinished(kRunTimeoutMs), "the window program did not end");
    // The opposite of the test above: the program has to leave by itself with code 0, not be ended
    // by the signal it sent.
    QVERIFY2(window.exitStatus() == QProcess::NormalExit, window.readAllStandardError().constData());
    QCOMPARE(window.exitCode(), 0);
    QVERIFY(QFile::exists(Folder(kit) + QStringLiteral("Copy of updateSite.zip")));
    QVERIFY(!vorlane::test::ArchiveEntryNames(Folder(kit) + QStringLiteral("updateSite.zip"))
                 .join(QLatin1Char(' '))
                 .contains(QStringLiteral("org.sample.spell")));
}

// Creates the application object that widgets need and runs the private slots, using the _data
// ones to supply rows. The moc output is included below because the Q_OBJECT class is defined in
// this source file and not in a header.
QTEST_MAIN(WindowJobTest)
#include "test_window_job.moc"
