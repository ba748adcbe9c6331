// The window's logic without a widget: the controller driven as the view
// drives it, under a core application only (no display, no widget).

#include "window_test_support.h"

#include "app/feature_list.h"
#include "app/window_controller.h"
#include "app/window_texts.h"
#include "operation/operation_texts.h"
#include "operation/selection_plan.h"
#include "operation/trim_session.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QtTest>

using vorlane::app::MessageKind;
using vorlane::app::RunKind;
using vorlane::app::WindowController;
using vorlane::app::WindowState;

namespace {

// Two minutes bounds each single wait, not a whole test. QSignalSpy::wait returns as soon as its
// signal comes, so the length is spent only when a run hangs; wait then returns false, and the
// QVERIFY around it fails.
constexpr int kRunTimeoutMs = 120000;

// The slash at the end lets callers append a relative name directly, as in Folder(kit) +
// "updateSite.zip".
QString Folder(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

// Flips the first data byte of the archive's entry name, as a bad copy would.
bool DamageEntry(const QString& archive, const QString& name)
{
    // Finds the entry by its local header and changes one byte behind it. The records keep their
    // CRC-32 and sizes, so the archive still opens and lists as before, and only reading the
    // entry's data shows the damage.
    QFile file(archive);
    if (!file.open(QIODevice::ReadWrite)) {
        return false;
    }
    QByteArray bytes = file.readAll();
    // The length is given so that exactly the four signature bytes are taken.
    const QByteArray header = QByteArray("PK\x03\x04", 4);
    // Central records start with another signature, so the search does not stop at the entry's
    // name in the directory. A header with another name is passed over by searching on from the
    // next byte.
    for (qsizetype at = bytes.indexOf(header); at >= 0; at = bytes.indexOf(header, at + 1)) {
        // ZIP numbers are little-endian. The casts to unsigned char keep bytes of 0x80 and more
        // from turning negative, and the shift binds tighter than the OR, so it moves the second
        // byte alone: 0x2c 0x01 gives 0x2c | 0x100 = 300.
        const auto u16 = [&bytes](qsizetype offset) {
            return static_cast<qsizetype>(static_cast<unsigned char>(bytes.at(offset)) |
                                          static_cast<unsigned char>(bytes.at(offset + 1)) << 8);
        };
        // A local header has 30 fixed bytes, with the name's length at offset 26 and the extra
        // field's at 28; the name follows at 30, then the extra field, then the data.
        const qsizetype nameLength = u16(at + 26);
        if (bytes.mid(at + 30, nameLength) == name.toUtf8()) {
            // For a header at 100 with the 34-character name plugins/org.sample.spell_1.0.0.jar
            // and no extra field, the data starts at 100 + 30 + 34 = 164. Without the extra
            // field's length, the flip could land in that field and leave the data sound.
            const qsizetype data = at + 30 + nameLength + u16(at + 28);
            // An XOR with a value other than zero changes the byte whatever it was, so the damage
            // cannot leave the same data behind.
            bytes[data] = static_cast<char>(bytes.at(data) ^ 0x5a);
            // readAll left the position at the end, so without the seek the bytes would be
            // appended. The size stays the same, which keeps every offset in the directory right.
            return file.seek(0) && file.write(bytes) == bytes.size();
        }
    }
    // No local header carries the name. Callers verify the result, so a misspelled entry fails the
    // test instead of leaving it to check an undamaged archive.
    return false;
}

// A controller with the scripted boxes, and the kits it is tried on.
struct ControllerUnderTest {
    // The controller is built on the prompts member, so a test scripts the answers there before an
    // event and reads there afterwards what was shown.
    ControllerUnderTest() : controller(prompts, {})
    {
        // Results are kept as flags for the tests to verify: a QVERIFY in here would leave just
        // the constructor, and the test would go on with a bad kit.
        QString error;
        kitOk = vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error);
        // The same recipe without its archive gives a folder that exists but cannot be loaded,
        // which leads to the "updateSite.zip does not exist" refusal.
        vorlane::test::KitRecipe broken = vorlane::test::StandardKit();
        broken.withArchive = false;
        brokenOk = vorlane::test::WriteKit(notAKit.path(), broken, &error);
        // Each instance has its own root for temporary files, set before a kit is loaded.
        // encodeName turns the path into the bytes the file system uses.
        controller.Session().SetTempRoot(QFile::encodeName(Folder(tempRoot)).toStdString());
    }

    // Waits for the run in progress to end.
    bool WaitForRun()
    {
        // Without this check, a run that has already ended would cost the full timeout, since its
        // Finished signal does not come again for a new spy.
        if (!controller.IsRunning()) {
            return true;
        }
        // The wait runs an event loop, so signals queued from the worker are delivered meanwhile.
        QSignalSpy finished(&controller.Runner(), &vorlane::app::JobRunner::Finished);
        return finished.wait(kRunTimeoutMs);
    }

    // Waits until no plan is being worked out. False means that the timeout passed with one still
    // pending.
    bool WaitForPlan()
    {
        if (controller.PlanPending()) {
            QSignalSpy changed(&controller, &WindowController::PlanChanged);
            // PlanChanged alone does not prove that the plan has arrived, so the pending flag is
            // asked again after each signal. A wait that times out ends the loop, and the flag
            // then gives the result.
            while (controller.PlanPending() && changed.wait(kRunTimeoutMs)) {
            }
        }
        return !controller.PlanPending();
    }

    // Members are destroyed in reverse order: the controller goes first, while its prompts and the
    // folders it works in still exist.
    QTemporaryDir kit;
    // Holds the kit without an archive. It also serves as the other folder in the location field
    // test.
    QTemporaryDir notAKit;
    QTemporaryDir tempRoot;
    bool kitOk = false;
    bool brokenOk = false;
    vorlane::test::ScriptedPrompts prompts;
    // Must stay below prompts, because members are constructed in the order of their declaration
    // and the constructor hands prompts to the controller.
    WindowController controller;
};

} // namespace

// Drives a real controller with scripted answers on a small kit on disk. Each test, or each row of
// its table, builds its own ControllerUnderTest, so kits, choices and backups do not carry over;
// the language choice does outlive a controller. The usual course is to load and choose, put the
// spy in place, start a run, check the state at once, wait for the finishing signal, and then
// compare the boxes, the status text and the files.
class WindowControllerTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before the other slots, so the application has its name before any
    // controller is built.
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlane-controller-test")); }
    void eventInState_data();
    void eventInState();
    void planIsNeverStale();
    void filterKeepsTheChoice_data();
    void filterKeepsTheChoice();
    void checkNamesEveryDamagedEntry_data();
    void checkNamesEveryDamagedEntry();
    void trimmedKitGoesIntoANewFolder_data();
    void trimmedKitGoesIntoANewFolder();
    void backupsAreRemoved();
    void languageRenamesTheRowsAndKeepsTheChoice();
    void cancelledRestoreLeavesTheKitAsItWas_data();
    void cancelledRestoreLeavesTheKitAsItWas();
};

// Each row is one pair of state and event. Rows without a message expect the event to pass without
// a box, which covers commands that must do nothing in a state as well as those that simply
// succeed.
void WindowControllerTest::eventInState_data()
{
    QTest::addColumn<QString>("state");     // where the controller is when the event comes
    QTest::addColumn<QString>("event");     // what the user does
    QTest::addColumn<int>("after");         // the state right after the event
    QTest::addColumn<QString>("message");   // the box it shows (the start of its text), if any
    QTest::addColumn<int>("kind");          // and its kind
    QTest::addColumn<int>("confirmations"); // the questions it asks

    // The defaults stand for silence: a null message, no kind and no question. States and kinds go
    // through the table as int and are cast back to int for comparison.
    const auto row = [&](const char* state, const char* event, WindowState after, const QString& message = {},
                         int kind = -1, int confirmations = 0) {
        // The row is named after its pair, for example "loaded, cancel", so a single case can be
        // run or recognised in a log.
        QTest::addRow("%s, %s", state, event) << QString::fromLatin1(state) << QString::fromLatin1(event) << int(after)
                                              << message << kind << confirmations;
    };
    const QString kitFailed = QStringLiteral("updateSite.zip does not exist");

    row("no kit", "choose the kit", WindowState::Loaded);
    row("no kit", "choose no kit", WindowState::Failed, kitFailed, int(MessageKind::Refusal));
    row("no kit", "choose nothing there", WindowState::NoKit, vorlane::app::kNoSuchFolder, int(MessageKind::Refusal));
    row("no kit", "enter an empty location", WindowState::NoKit, vorlane::app::kNothingTyped,
        int(MessageKind::Refusal));
    // Without a kit, processing says why it does nothing, while checking, restoring and reloading
    // stay silent. The rows after this one fix that difference.
    row("no kit", "process", WindowState::NoKit, vorlane::app::kChooseKitFirst, int(MessageKind::Refusal));
    row("no kit", "check", WindowState::NoKit);
    row("no kit", "restore", WindowState::NoKit);
    row("no kit", "reload", WindowState::NoKit);
    row("no kit", "select all", WindowState::NoKit);
    row("no kit", "cancel", WindowState::NoKit);

    // A failed load is not final: choosing a good kit recovers from it, and a reload tries the
    // same folder again and reports the same failure.
    row("failed", "choose the kit", WindowState::Loaded);
    row("failed", "reload", WindowState::Failed, kitFailed, int(MessageKind::Refusal));
    row("failed", "process", WindowState::Failed, vorlane::app::kChooseKitFirst, int(MessageKind::Refusal));
    row("failed", "check", WindowState::Failed);

    // A bad choice must not cost the user the kit already loaded: the refusal is shown and the
    // state stays Loaded.
    row("loaded", "choose no kit", WindowState::Loaded, kitFailed, int(MessageKind::Refusal));
    row("loaded", "reload", WindowState::Loaded);
    row("loaded", "process", WindowState::Loaded, vorlane::app::kNothingSelected, int(MessageKind::Refusal));
    // This row and the next differ just in the answer to the one question: yes starts the run, no
    // leaves the kit loaded without a further box.
    row("loaded", "choose and process", WindowState::Running, {}, -1, 1);
    row("loaded", "choose and refuse", WindowState::Loaded, {}, -1, 1);
    row("loaded", "check", WindowState::Running);
    row("loaded", "restore", WindowState::Loaded, QStringLiteral(""), int(MessageKind::Refusal));
    // Processing works on the loaded kit, so a location field that names another folder is refused
    // before any question is asked.
    row("loaded", "type another folder and process", WindowState::Loaded,
        QStringLiteral("The location field names another folder"), int(MessageKind::Refusal));
    row("loaded", "cancel", WindowState::Loaded);
    row("loaded", "remove backups", WindowState::Loaded, vorlane::app::kNothingToClean, int(MessageKind::Refusal));
    row("loaded", "save trimmed kit as, cancelled", WindowState::Loaded);
    row("loaded", "save trimmed kit as, nothing chosen", WindowState::Loaded, vorlane::app::kNothingSelected,
        int(MessageKind::Refusal));
    row("no kit", "save trimmed kit as, cancelled", WindowState::NoKit, vorlane::app::kChooseKitFirst,
        int(MessageKind::Refusal));
    row("no kit", "remove backups", WindowState::NoKit);
    row("running", "remove backups", WindowState::Running);
    row("running", "save trimmed kit as, cancelled", WindowState::Running);

    // During a run, the commands that would start another or swap the kit are ignored without a
    // box, and the run goes on.
    row("running", "choose the kit", WindowState::Running);
    row("running", "process", WindowState::Running);
    row("running", "check", WindowState::Running);
    row("running", "restore", WindowState::Running);
    row("running", "reload", WindowState::Running);
    // Cancelling a trim has a state of its own until the run ends. A cancelled check stays in
    // Running, as the "checking, cancel" row expects.
    row("running", "cancel", WindowState::Cancelling);
    row("running", "close and stay", WindowState::Running, {}, -1, 1);

    row("checking", "cancel", WindowState::Running);
    row("checking", "process", WindowState::Running);
}

// Goes through four phases: reach the state, forget the boxes that took, send the event and
// compare at once, then let any run end and compare again. States and events are matched by the
// table's strings.
void WindowControllerTest::eventInState()
{
    QFETCH(QString, state);
    QFETCH(QString, event);
    QFETCH(int, after);
    QFETCH(QString, message);
    QFETCH(int, kind);
    QFETCH(int, confirmations);

    ControllerUnderTest test;
    QVERIFY(test.kitOk && test.brokenOk);
    WindowController& controller = test.controller;
    const QString kit = Folder(test.kit);
    const std::vector<vorlane::WideString> spell{u"com.example.spell"};

    // Reach the state.
    if (state == QLatin1String("failed")) {
        // This shows a refusal of its own, which is cleared below so that it is not counted for
        // the event.
        controller.ChooseKit(Folder(test.notAKit));
    } else if (state != QLatin1String("no kit")) {
        controller.ChooseKit(kit);
        // The location field has to name the loaded kit, or Process would refuse with the message
        // about another folder.
        controller.SetLocation(kit);
    }
    if (state == QLatin1String("running")) {
        controller.SetChosen({spell.begin(), spell.end()});
        // Relies on the scripted answer being yes by default; the next line fails if no trim has
        // started.
        controller.Process();
        QCOMPARE(controller.Running(), RunKind::Trim);
    } else if (state == QLatin1String("checking")) {
        controller.CheckKit();
        QCOMPARE(controller.Running(), RunKind::Check);
    }
    // Guards the starting point, so that a wrong setup is not mistaken for a wrong reaction.
    // Running and checking are the same WindowState; what tells them apart is RunKind, compared
    // above.
    QCOMPARE(controller.State(), state == QLatin1String("no kit")   ? WindowState::NoKit
                                 : state == QLatin1String("failed") ? WindowState::Failed
                                 : state == QLatin1String("loaded") ? WindowState::Loaded
                                                                    : WindowState::Running);
    // From here on the lists hold what the event itself shows and asks. Without this, the question
    // asked to reach "running" would be counted too.
    test.prompts.messages.clear();
    test.prompts.messageKinds.clear();
    test.prompts.confirmations.clear();

    // The event.
    if (event == QLatin1String("choose the kit")) {
        controller.ChooseKit(kit);
    } else if (event == QLatin1String("choose no kit")) {
        controller.ChooseKit(Folder(test.notAKit));
    } else if (event == QLatin1String("choose nothing there")) {
        controller.ChooseKit(kit + QStringLiteral("missing/folder/"));
    } else if (event == QLatin1String("enter an empty location")) {
        controller.SetLocation(QString());
        controller.EnterLocation();
    } else if (event == QLatin1String("process")) {
        controller.Process();
    } else if (event == QLatin1String("choose and process") || event == QLatin1String("choose and refuse")) {
        // Set before Process, because the question is asked and answered within that call.
        test.prompts.confirmAnswer = event == QLatin1String("choose and process");
        controller.SetChosen({spell.begin(), spell.end()});
        controller.Process();
    } else if (event == QLatin1String("type another folder and process")) {
        controller.SetChosen({spell.begin(), spell.end()});
        // Changes the text of the field alone; the kit stays loaded, which is the mismatch this
        // event is about.
        controller.SetLocation(Folder(test.notAKit));
        controller.Process();
    } else if (event == QLatin1String("remove backups")) {
        controller.RemoveBackups();
    } else if (event == QLatin1String("save trimmed kit as, cancelled")) {
        // With a feature chosen, the event gets past the refusal for an empty choice and reaches
        // the folder question, which has no folder scripted and so counts as cancelled.
        if (state == QLatin1String("loaded")) {
            controller.SetChosen({spell.begin(), spell.end()});
        }
        controller.SaveTrimmedKitAs();
    } else if (event == QLatin1String("save trimmed kit as, nothing chosen")) {
        // A folder is scripted although nothing is chosen, so a silent return cannot come from a
        // cancelled folder question: the refusal must come from the empty choice.
        test.prompts.outputFolders = {Folder(test.tempRoot) + QStringLiteral("out")};
        controller.SaveTrimmedKitAs();
    } else if (event == QLatin1String("check")) {
        controller.CheckKit();
    } else if (event == QLatin1String("restore")) {
        controller.Restore();
    } else if (event == QLatin1String("reload")) {
        controller.Reload();
    } else if (event == QLatin1String("select all")) {
        controller.SelectAllShown();
    } else if (event == QLatin1String("cancel")) {
        controller.Cancel();
    } else if (event == QLatin1String("close and stay")) {
        // RequestClose returns whether the window may close; a no to its question must give false
        // and leave the run alone.
        test.prompts.confirmAnswer = false;
        QVERIFY(!controller.RequestClose());
    } else {
        // A row whose event is misspelled fails here, where it could otherwise pass as an event
        // that does nothing.
        QFAIL("unknown event");
    }

    // Compared before the test waits for anything, so a run that the event started still counts as
    // Running, however short it is.
    QCOMPARE(int(controller.State()), after);
    // isNull tells "no box" from a text that is empty but given: a row of the second kind still
    // expects one box, with any wording.
    if (message.isNull()) {
        QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
    } else {
        // Exactly one box, so a refusal that is repeated or followed by another one fails. The
        // start of the text is enough, since what follows may name folders that differ from run to
        // run.
        QCOMPARE(test.prompts.messages.size(), 1);
        QVERIFY2(test.prompts.messages.constFirst().startsWith(message),
                 qPrintable(test.prompts.messages.constFirst()));
        QCOMPARE(int(test.prompts.messageKinds.constFirst()), kind);
    }
    QCOMPARE(test.prompts.confirmations.size(), confirmations);
    // With no rows to select, the choice has to stay empty.
    if (state == QLatin1String("no kit") && event == QLatin1String("select all")) {
        QVERIFY(controller.Chosen().empty());
    }

    // Every run ends in the loaded state, with the bar at rest.
    QVERIFY(test.WaitForRun());
    // Rows that end without a kit, in NoKit or Failed, have no loaded state to return to and skip
    // this. For "loaded, choose and process" the state goes from Running back to Loaded, with no
    // run kind and the progress at 0.
    if (controller.LoadedKit() != nullptr) {
        QCOMPARE(controller.State(), WindowState::Loaded);
        QCOMPARE(controller.Running(), RunKind::None);
        QCOMPARE(controller.Progress(), 0);
    }
}

// Plans are worked out while the caller goes on. This test holds the controller to showing either
// no plan or the plan of the latest choice.
void WindowControllerTest::planIsNeverStale()
{
    ControllerUnderTest test;
    QVERIFY(test.kitOk);
    WindowController& controller = test.controller;
    QCOMPARE(controller.PlanText(), vorlane::app::kNoKitNote);
    controller.ChooseKit(Folder(test.kit));
    QCOMPARE(controller.PlanText(), vorlane::app::kNothingChosenNote);
    // A second session on the same kit works the plan out directly, giving an expected result that
    // does not pass through the controller.
    vorlane::TrimSession reference;
    QVERIFY(reference.LoadKit(controller.Session().CurrentKit()->Location()).ok());
    const vorlane::Result<vorlane::KitPlanner> planner = reference.MakePlanner();
    QVERIFY(planner.ok());

    // Each change of the choice drops the plan shown until its own arrives,
    // however fast the choices come.
    const std::vector<std::set<vorlane::WideString>> choices{
        {u"com.example.spell"},
        {u"com.example.spell", u"com.example.charts"},
        {u"com.example.editor"},
        {u"com.example.charts", u"com.example.editor", u"com.example.unknown"},
    };
    // The choices follow each other without a wait, so the plans of the first three are overtaken.
    // After each one the old plan must be gone at once, not just when the new one arrives.
    for (const auto& chosen : choices) {
        controller.SetChosen(chosen);
        QVERIFY(controller.PlanPending());
        QVERIFY(!controller.CurrentPlan().has_value());
    }
    QVERIFY(test.WaitForPlan());
    // The set gives its ids sorted, while the controller gives them in its own order. The entries
    // are compared with the plan for the controller's order, the bytes with the plan for the
    // sorted one.
    const std::vector<vorlane::WideString> last(choices.back().begin(), choices.back().end());
    std::vector<vorlane::WideString> inKitOrder = controller.ChosenIds();
    QCOMPARE(controller.CurrentPlan()->removal.entries, planner->Plan(inKitOrder).removal.entries);
    QCOMPARE(controller.CurrentPlan()->removal.bytes, planner->Plan(last).removal.bytes);
    // The choices hold 1, 2, 1 and 3 ids, so a text that counts 3 can belong to none but the last.
    QVERIFY2(controller.PlanText().startsWith(QStringLiteral("3 installfeatures chosen.")),
             qPrintable(controller.PlanText()));

    // An empty choice needs no plan: the note is back at once and nothing is pending.
    controller.SetChosen({});
    QCOMPARE(controller.PlanText(), vorlane::app::kNothingChosenNote);
    QVERIFY(!controller.PlanPending());
}

// The filter changes which rows are shown, not what is chosen. With spell and charts chosen and
// "spell" as the filter, the Charts row is hidden, so the line counts 2 chosen and 1 hidden.
void WindowControllerTest::filterKeepsTheChoice_data()
{
    QTest::addColumn<QStringList>("chosen");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("chosenLine"); // how the pane and the confirmation count the choice
    QTest::addColumn<QStringList>("names");  // the names the confirmation lists

    QTest::newRow("no filter") << QStringList{"com.example.spell", "com.example.charts"} << QString()
                               << "2 installfeatures chosen." << QStringList{"Charts", "Spell checker"};
    QTest::newRow("filter hides both") << QStringList{"com.example.spell", "com.example.charts"} << "Help"
                                       << "2 installfeatures chosen (2 hidden by the filter)."
                                       << QStringList{"Charts", "Spell checker"};
    QTest::newRow("filter shows one") << QStringList{"com.example.spell", "com.example.charts"} << "spell"
                                      << "2 installfeatures chosen (1 hidden by the filter)."
                                      << QStringList{"Charts", "Spell checker"};
    // "CHARTS" matches "Charts", as case does not count. Nothing chosen is hidden, so the part in
    // brackets is left out, and a single feature is counted in the singular.
    QTest::newRow("filter shows all") << QStringList{"com.example.charts"} << "CHARTS"
                                      << "1 installfeature chosen." << QStringList{"Charts"};
}

void WindowControllerTest::filterKeepsTheChoice()
{
    QFETCH(QStringList, chosen);
    QFETCH(QString, filter);
    QFETCH(QString, chosenLine);
    QFETCH(QStringList, names);

    ControllerUnderTest test;
    QVERIFY(test.kitOk);
    WindowController& controller = test.controller;
    controller.ChooseKit(Folder(test.kit));
    controller.SetLocation(Folder(test.kit));
    std::set<vorlane::WideString> ids;
    for (const QString& id : chosen) {
        ids.insert(id.toStdU16String());
    }
    // Chosen first and filtered afterwards, so the filter has the chance to drop rows that are
    // already chosen.
    controller.SetChosen(ids);
    controller.SetFilter(filter);
    QVERIFY(test.WaitForPlan());
    QVERIFY2(controller.PlanText().startsWith(chosenLine), qPrintable(controller.PlanText()));
    // The plan has as many features as were chosen, the hidden ones included.
    QCOMPARE(controller.CurrentPlan()->removal.features.size(), static_cast<std::size_t>(chosen.size()));

    // Process takes what the pane counts, hidden rows too, and says so.
    test.prompts.confirmAnswer = false;
    // Answered no, because the text of the question is what matters here and no run is needed.
    controller.Process();
    QCOMPARE(test.prompts.confirmations.size(), 1);
    const QString asked = test.prompts.confirmations.constFirst();
    for (const QString& name : names) {
        // The line breaks on both sides make the name fill its line, so a longer name that merely
        // contains it does not count.
        QVERIFY2(asked.contains(QStringLiteral("\n     ") + name + QLatin1Char('\n')), qPrintable(asked));
    }
    const bool hides = chosenLine.contains(QStringLiteral("hidden"));
    // Compared in both directions: the question repeats the count when rows are hidden and must
    // leave it out when none are.
    QCOMPARE(asked.contains(chosenLine), hides);
    QVERIFY(test.prompts.messages.isEmpty());
}

void WindowControllerTest::checkNamesEveryDamagedEntry_data()
{
    QTest::addColumn<QStringList>("damaged");
    QTest::newRow("none") << QStringList{};
    QTest::newRow("one") << QStringList{"plugins/org.sample.spell_1.0.0.jar"};
    QTest::newRow("two") << QStringList{"plugins/org.sample.spell_1.0.0.jar",
                                        "features/org.sample.charts.feature_1.0.0.jar"};
}

// Damages the chosen entries on disk, runs a check and reads its report. A check must go on past
// the first damaged entry, which the row with two of them proves.
void WindowControllerTest::checkNamesEveryDamagedEntry()
{
    QFETCH(QStringList, damaged);
    ControllerUnderTest test;
    QVERIFY(test.kitOk);
    const QString kit = Folder(test.kit);
    for (const QString& name : damaged) {
        // Done before the kit is loaded. Loading has to succeed all the same, or no check would
        // start below.
        QVERIFY2(DamageEntry(kit + QStringLiteral("updateSite.zip"), name), qPrintable(name));
    }
    WindowController& controller = test.controller;
    controller.ChooseKit(kit);
    // The spy is in place before the check starts, so its end cannot be missed.
    QSignalSpy checked(&controller, &WindowController::CheckFinished);
    controller.CheckKit();
    QCOMPARE(controller.Running(), RunKind::Check);
    QVERIFY(checked.wait(kRunTimeoutMs));
    QCOMPARE(test.prompts.messages.size(), 1);
    const QString report = test.prompts.messages.constFirst();

    // All twelve entries (the folders too) are counted and checked, the damaged ones too, and each is named.
    const QString counts = QStringLiteral("Archive: 12 entries, 12 checked");
    // With nothing damaged the line ends "12 checked."; with two it ends "12 checked, 2 damaged.".
    // The full stop and line break are part of the comparison, so an unexpected damaged count
    // fails the first form.
    QVERIFY2(report.contains(damaged.isEmpty() ? counts + QStringLiteral(".\n")
                                               : counts + QStringLiteral(", %1 damaged.\n").arg(damaged.size())),
             qPrintable(report));
    const qsizetype wrong = report.indexOf(QStringLiteral("What is wrong:\n"));
    QVERIFY2(wrong > 0, qPrintable(report)); // the test kit names a requirement without files
    for (const QString& name : damaged) {
        // Searched from the heading on, so a name that appears earlier in the report does not
        // count as a finding.
        QVERIFY2(report.indexOf(name, wrong) > wrong, qPrintable(report));
    }
    QCOMPARE(test.prompts.messageKinds.constFirst(), MessageKind::Refusal);
    // Each finding starts a line indented by five spaces, so counting those indents after the
    // heading gives the number that the status line must state, in the singular for exactly one.
    const std::size_t findings = static_cast<std::size_t>(report.mid(wrong).count(QStringLiteral("\n     ")));
    QCOMPARE(controller.StatusText(),
             findings == 1 ? vorlane::app::kCheckOneFinding : vorlane::app::kCheckFindingsStatus.arg(findings));
    // The 1 is for the requirement without files, which is reported in every row. Two damaged
    // entries therefore need at least 3 findings.
    QVERIFY(findings >= static_cast<std::size_t>(damaged.size()) + 1);
}

// One row writes the kit. The others must be turned down without a trace: a folder already in use,
// a folder whose parent does not exist, and no folder at all.
void WindowControllerTest::trimmedKitGoesIntoANewFolder_data()
{
    QTest::addColumn<QString>("output"); // the folder chosen, relative to a fresh folder; empty: cancelled
    QTest::addColumn<bool>("exists");    // made, with a file in it, before
    QTest::addColumn<bool>("written");
    QTest::newRow("a new folder") << "trimmed" << false << true;
    QTest::newRow("a folder that is not empty") << "trimmed" << true << false;
    QTest::newRow("a folder under one that is missing") << "missing/trimmed" << false << false;
    QTest::newRow("cancelled") << QString() << false << false;
}

void WindowControllerTest::trimmedKitGoesIntoANewFolder()
{
    QFETCH(QString, output);
    QFETCH(bool, exists);
    QFETCH(bool, written);
    ControllerUnderTest test;
    QVERIFY(test.kitOk);
    WindowController& controller = test.controller;
    const QString kit = Folder(test.kit);
    controller.ChooseKit(kit);
    controller.SetLocation(kit);
    controller.SetChosen({u"com.example.spell"});
    // Taken before anything is written and compared at the end of both branches, since saving
    // elsewhere must leave the source kit untouched whether or not it succeeds.
    const auto before = vorlane::test::FolderSnapshot(kit);
    QTemporaryDir parent;
    const QString folder = Folder(parent) + output;
    // The file inside is what makes the folder unacceptable. It is closed at the end of this
    // block, before the controller looks at the folder.
    if (exists) {
        QVERIFY(QDir().mkpath(folder));
        QFile other(folder + QStringLiteral("/other.txt"));
        QVERIFY(other.open(QIODevice::WriteOnly));
    }
    // With no folder scripted, the question for one counts as cancelled.
    if (!output.isEmpty()) {
        test.prompts.outputFolders = {folder};
    }

    QSignalSpy trimmed(&controller, &WindowController::TrimFinished);
    controller.SaveTrimmedKitAs();
    QCOMPARE(controller.State(), written ? WindowState::Running : WindowState::Loaded);
    if (written) {
        QCOMPARE(test.prompts.confirmations.size(), 1);
        QVERIFY2(test.prompts.confirmations.constFirst().contains(
                     QStringLiteral("New folder for the trimmed kit:\n     ") + folder),
                 qPrintable(test.prompts.confirmations.constFirst()));
        QVERIFY(trimmed.wait(kRunTimeoutMs));
        // The signal also comes for runs that end in another way, so its arrival alone does not
        // prove success.
        QCOMPARE(qvariant_cast<vorlane::JobStatus>(trimmed.takeFirst().at(0)), vorlane::JobStatus::Completed);
        QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
        QCOMPARE(test.prompts.successReports.size(), 1);
        QVERIFY(controller.StatusText().startsWith(QStringLiteral("The trimmed kit was written to ")));
        // The new folder has the trimmed kit and nothing of runs; the list is the kit's still.
        QVERIFY(QFile::exists(folder + QStringLiteral("/updateSite.zip")));
        // A trim in place leaves this backup beside the archive; a new folder has no earlier
        // archive to keep.
        QVERIFY(!QFile::exists(folder + QStringLiteral("/Copy of updateSite.zip")));
        QFile manifest(folder + QStringLiteral("/deploy/install.xml"));
        QVERIFY(manifest.open(QIODevice::ReadOnly));
        // The feature must be gone from both places: by its id in the manifest, and by the name of
        // its files, org.sample.spell, in the archive.
        QVERIFY(!manifest.readAll().contains("com.example.spell"));
        const QStringList entries = vorlane::test::ArchiveEntryNames(folder + QStringLiteral("/updateSite.zip"));
        QVERIFY(!entries.join(QLatin1Char(' ')).contains(QStringLiteral("org.sample.spell")));
        // All five rows are still listed, because the loaded kit is the source, which has lost
        // nothing.
        QCOMPARE(controller.Rows().size(), std::size_t(5));
    } else {
        QCOMPARE(test.prompts.confirmations.size(), 0);
        // A refused folder is explained in one box, while a cancelled question needs no answer.
        // Neither gets as far as asking for confirmation.
        QCOMPARE(test.prompts.messages.size(), output.isEmpty() ? 0 : 1);
        if (!output.isEmpty()) {
            QCOMPARE(test.prompts.messageKinds.constFirst(), MessageKind::Refusal);
        }
        if (!output.isEmpty()) {
            // A refusal neither creates the folder nor removes it: "missing/trimmed" is still
            // missing, and the used one is still there.
            QCOMPARE(QFileInfo::exists(folder), exists);
        }
    }
    QVERIFY2(vorlane::test::FolderSnapshot(kit) == before, "the kit, byte for byte");
}

// Goes through the life of the backups on one kit: none yet, made by a trim, kept after a no,
// removed after a yes. Each stage builds on the one before, so their order matters.
void WindowControllerTest::backupsAreRemoved()
{
    ControllerUnderTest test;
    QVERIFY(test.kitOk);
    WindowController& controller = test.controller;
    const QString kit = Folder(test.kit);
    controller.ChooseKit(kit);
    controller.SetLocation(kit);

    // Nothing to remove yet: said, and nothing asked.
    controller.RemoveBackups();
    QCOMPARE(test.prompts.messages, QStringList{vorlane::app::kNothingToClean});
    QCOMPARE(test.prompts.messageKinds.constFirst(), MessageKind::Refusal);
    QVERIFY(test.prompts.confirmations.isEmpty());
    // Cleared so that the check for no messages at the end covers the trim and the removal.
    test.prompts.messages.clear();

    controller.SetChosen({u"com.example.spell"});
    QSignalSpy trimmed(&controller, &WindowController::TrimFinished);
    controller.Process();
    QVERIFY(trimmed.wait(kRunTimeoutMs));
    QVERIFY(controller.HasBackups());
    QVERIFY(QFile::exists(kit + QStringLiteral("Copy of updateSite.zip")));
    // The trim has already asked its own question, so the removal's is counted from here.
    const qsizetype asked = test.prompts.confirmations.size();

    // Answered no: the backups stay.
    test.prompts.confirmAnswer = false;
    controller.RemoveBackups();
    QCOMPARE(test.prompts.confirmations.size(), asked + 1);
    const QString question = test.prompts.confirmations.last();
    // Both files are listed with their paths relative to the kit, each on its own line, so the
    // user sees what a yes deletes.
    QVERIFY2(question.contains(QStringLiteral("\n     Copy of updateSite.zip\n")), qPrintable(question));
    QVERIFY2(question.contains(QStringLiteral("\n     deploy/Copy of install.xml\n")), qPrintable(question));
    QVERIFY(QFile::exists(kit + QStringLiteral("Copy of updateSite.zip")));

    test.prompts.confirmAnswer = true;
    QSignalSpy cleaned(&controller, &WindowController::CleanFinished);
    controller.RemoveBackups();
    QCOMPARE(controller.Running(), RunKind::Clean);
    QVERIFY(cleaned.wait(kRunTimeoutMs));
    QCOMPARE(qvariant_cast<vorlane::JobStatus>(cleaned.takeFirst().at(0)), vorlane::JobStatus::Completed);
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
    // The controller's own view and the disk are both checked: it must notice that the backups are
    // gone without a reload.
    QVERIFY(!controller.HasBackups());
    QVERIFY(!QFile::exists(kit + QStringLiteral("Copy of updateSite.zip")));
    QVERIFY(!QFile::exists(kit + QStringLiteral("deploy/Copy of install.xml")));
    QVERIFY2(controller.StatusText().startsWith(QStringLiteral("Removed ")), qPrintable(controller.StatusText()));
    QCOMPARE(controller.State(), WindowState::Loaded);
}

// Rows are renamed when the language changes, while the choice is kept by id. This also covers
// codes that are turned down and the language being remembered by a later controller.
void WindowControllerTest::languageRenamesTheRowsAndKeepsTheChoice()
{
    ControllerUnderTest test;
    QVERIFY(test.kitOk);
    const QString kit = Folder(test.kit);
    // Written before the kit is chosen, so that loading finds them. Each gives a single name,
    // which leaves the other features without one in these languages.
    for (const auto& [code, text] :
         {std::pair{"de", "spell.name=Rechtschreibung\n"}, std::pair{"pt_BR", "spell.name=Ortografia\n"}}) {
        QFile file(kit + QStringLiteral("deploy/install_%1.properties").arg(QString::fromLatin1(code)));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    WindowController& controller = test.controller;
    controller.ChooseKit(kit);
    // Three languages although two files were written: "en" comes with the test kit.
    QCOMPARE(controller.Languages(), (std::vector<vorlane::NarrowString>{"de", "en", "pt_BR"}));
    controller.SetChosen({u"com.example.spell", u"com.example.charts"});
    // Reads the rows anew on each call, so it sees the names of the current language. An id
    // without a row gives a null string, which matches none of the expected names.
    const auto nameOf = [&controller](const vorlane::WideString& id) {
        for (const vorlane::app::FeatureRow& row : controller.Rows()) {
            if (row.feature.id == id) {
                return QString::fromStdU16String(row.feature.displayName);
            }
        }
        return QString();
    };
    QCOMPARE(nameOf(u"com.example.spell"), QStringLiteral("Spell checker"));

    // The first file of the chain that is there gives every name: pt_BR's own.
    for (const auto& [code, name] :
         {std::pair{"de", "Rechtschreibung"}, std::pair{"pt_BR", "Ortografia"}, std::pair{"en", "Spell checker"}}) {
        controller.ChooseLanguage(QString::fromLatin1(code));
        QCOMPARE(controller.Language(), QString::fromLatin1(code));
        QCOMPARE(nameOf(u"com.example.spell"), QString::fromLatin1(name));
        // Names missing from the chosen file are not filled in from another one. The German file
        // has no editor.name, so the row shows the key, "%editor.name".
        QCOMPARE(nameOf(u"com.example.editor"), QString::fromLatin1(code) == QLatin1String("en")
                                                    ? QStringLiteral("Editor")
                                                    : QStringLiteral("%editor.name"));
        QCOMPARE(controller.Chosen(), (std::set<vorlane::WideString>{u"com.example.spell", u"com.example.charts"}));
    }
    // A code that could name another file is not taken; the choice is remembered.
    controller.ChooseLanguage(QStringLiteral("../x"));
    // Still "en", the last language the loop chose: the rejected code neither takes effect nor
    // resets the choice.
    QCOMPARE(controller.Language(), QStringLiteral("en"));
    controller.ChooseLanguage(QStringLiteral("de"));
    vorlane::test::ScriptedPrompts prompts;
    // A second controller, with no kit loaded, starts in the language the first one was given, so
    // the choice is kept outside the controller.
    WindowController next(prompts, {});
    QCOMPARE(next.Language(), QStringLiteral("de"));
    QVERIFY(test.prompts.messages.isEmpty());
}

void WindowControllerTest::cancelledRestoreLeavesTheKitAsItWas_data()
{
    QTest::addColumn<QString>("step"); // cancelled after this step of the restore began
    // One row for each step, so the restore is interrupted at seven different points and each has
    // to be undone completely.
    for (const std::string_view step :
         {vorlane::kRestoreJournalStep, vorlane::kRestoreArchiveFolderStep, vorlane::kRestoreManifestFolderStep,
          vorlane::kRestoreArchiveAsideStep, vorlane::kRestoreManifestAsideStep, vorlane::kRestoreArchiveStep,
          vorlane::kRestoreManifestStep}) {
        // The length is passed along because a string_view need not end in a null character.
        const QString name = QString::fromUtf8(step.data(), static_cast<qsizetype>(step.size()));
        QTest::newRow(qPrintable(name)) << name;
    }
}

// A trim first makes the backups that a restore needs. The restore is then cancelled in the
// middle, and the kit must be as the trim left it, not half restored.
void WindowControllerTest::cancelledRestoreLeavesTheKitAsItWas()
{
    QFETCH(QString, step);
    ControllerUnderTest test;
    QVERIFY(test.kitOk);
    WindowController& controller = test.controller;
    const QString kit = Folder(test.kit);
    controller.ChooseKit(kit);
    controller.SetLocation(kit);
    controller.SetChosen({u"com.example.spell"});
    QSignalSpy trimmed(&controller, &WindowController::TrimFinished);
    controller.Process();
    QVERIFY(trimmed.wait(kRunTimeoutMs));
    QCOMPARE(qvariant_cast<vorlane::JobStatus>(trimmed.takeFirst().at(0)), vorlane::JobStatus::Completed);
    QVERIFY(controller.HasBackups());
    // Taken after the trim, so the comparison below is with the trimmed kit and not with the one
    // first written.
    const auto before = vorlane::test::FolderSnapshot(kit);

    // The step's text comes from the worker; the cancel is asked there, so
    // the restore sees it before its next step.
    bool reached = false;
    // The direct connection runs the lambda on the thread that emits the signal, which holds the
    // restore at this step until the cancel is set. A queued call would wait for the test's event
    // loop, and the restore could be past the step by then.
    connect(
        &controller.Runner(), &vorlane::app::JobRunner::StatusChanged, this,
        [&](const QString& text) {
            if (text.endsWith(step)) {
                reached = true;
                // Asked of the runner and not of the controller, because this runs on the worker's
                // thread.
                controller.Runner().Cancel();
            }
        },
        Qt::DirectConnection);
    QSignalSpy restored(&controller, &WindowController::RestoreFinished);
    controller.Restore();
    QCOMPARE(controller.Running(), RunKind::Restore);
    QVERIFY(restored.wait(kRunTimeoutMs));
    // Read after the restore has finished, when the worker no longer writes it. Without this
    // check, a renamed step could go unnoticed.
    QVERIFY2(reached, "the restore never reached the step");
    // The signal's first argument says whether the kit was restored.
    QCOMPARE(restored.takeFirst().at(0).toBool(), false);
    // The user asked for the cancel, so the status line reports it and no box appears.
    QCOMPARE(controller.StatusText(), vorlane::app::kCancelledStatus);
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
    QCOMPARE(controller.State(), WindowState::Loaded);
    QVERIFY2(vorlane::test::FolderSnapshot(kit) == before, "the kit, byte for byte, as the trim left it");
    // The backups survive the cancelled restore, so it can be started again.
    QVERIFY(controller.HasBackups());
}

// Makes the core application whose event loop the signal waits above depend on.
QTEST_GUILESS_MAIN(WindowControllerTest)
#include "test_window_controller.moc"
