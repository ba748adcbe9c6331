// The window's controls, boxes and keys as a user meets them.

#include "window_test_support.h"

#include "app/about_box.h"
#include "app/confirmation_box.h"
#include "app/dialog_units.h"
#include "app/feature_list.h"
#include "app/user_prompts.h"
#include "vorlane/version.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QtTest>

using vorlane::test::WindowUnderTest;

namespace {

// The length goes in beside the pointer, so the conversion needs no terminating null byte after
// the version text.
QString Version() { return QString::fromUtf8(vorlane::kVersion.data(), qsizetype(vorlane::kVersion.size())); }

} // namespace

// Qt Test runs the private slots as tests in the order they are declared. initTestCase runs once
// before them, and a slot ending in _data fills the rows for the slot of the same name, which then
// runs once for each row. Tests that need the main window build their own WindowUnderTest, so none
// of them depends on a window another test left behind.
class WindowControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Boxes show the program's name. Not "vorlane" itself: temporary folders
    // are named after the program, and a run's sweep of abandoned work areas
    // in the temporary folder takes folders named "vorlane-XXXXXX".
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlane-window-test")); }

    void dialogUnitsRoundToNearestPixel();
    void windowStartsAsDescribed();
    void stateSetsEveryControl_data();
    void stateSetsEveryControl();
    void keysNeverCloseTheWindow_data();
    void keysNeverCloseTheWindow();
    void geometryIsRemembered();
    void contextMenuOpensAbout();
    void everyActionHasAShortcut_data();
    void everyActionHasAShortcut();
    void shortcutsAreDistinct();
    void recentKitsAreNumbered();
    void accessibleNames();
    void aboutBoxContents();
    void messageBoxShowsProgramName_data();
    void messageBoxShowsProgramName();
    void successBoxOffersTheKitFolder();
    void confirmationFitsOnScreen();
    void fileDialogOffersFiltersAndAFolder();
    void readableSizes_data();
    void readableSizes();
};

void WindowControlsTest::dialogUnitsRoundToNearestPixel()
{
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. With a base of 6 by 13 that makes 320 * 6 / 4 = 480 and 200 * 13 / 8 = 325, both
    // exact; the values after these need rounding.
    const vorlane::app::DialogUnits units(6, 13);
    QCOMPARE(units.X(320), 480);
    QCOMPARE(units.Y(200), 325);
    QCOMPARE(units.X(1), 2); // 1.5 rounds up
    QCOMPARE(units.X(3), 5); // 4.5 rounds up
    QCOMPARE(units.Y(3), 5); // 4.875
    QCOMPARE(units.Y(5), 8); // 8.125
    // Each of the four numbers is rounded by itself: 10 gives 15, 25 gives 40.625 and so 41, 279
    // gives 418.5 and so 419, 14 gives 22.75 and so 23.
    QCOMPARE(units.Rect(10, 25, 279, 14), QRect(15, 41, 419, 23));

    // The base height is the font's line height; the width its average letter.
    const QFont font = QApplication::font();
    const vorlane::app::DialogUnits forFont = vorlane::app::DialogUnits::ForFont(font);
    QCOMPARE(forFont.BaseHeight(), QFontMetrics(font).height());
    // The width is held only to a range, above zero and below the height, because its exact value
    // depends on the font of the machine running the test.
    QVERIFY(forFont.BaseWidth() > 0);
    QVERIFY(forFont.BaseWidth() < forFont.BaseHeight());
}

void WindowControlsTest::windowStartsAsDescribed()
{
    WindowUnderTest test;
    auto& window = *test.window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Vorlane"));
    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(32, 32)));
    QVERIFY(iconSizes.contains(QSize(16, 16)));

    QStringList menus;
    for (const QAction* menu : window.menuBar()->actions()) {
        menus.append(menu->text());
    }
    QCOMPARE(menus, (QStringList{"&File", "&Edit", "Lan&guage", "&Help"}));
    QStringList fileEntries;
    // Separators are actions too, with no text of their own to compare, so they are left out
    // before the entries are matched against the list.
    for (const QAction* action : window.findChild<QMenu*>(QStringLiteral("fileMenu"))->actions()) {
        if (!action->isSeparator()) {
            fileEntries.append(action->text());
        }
    }
    QCOMPARE(fileEntries, (QStringList{"&Open Kit...", "Open &Recent", "Re&load", "&Check Kit",
                                       "Save &Trimmed Kit As...", "Restore from &Backups...", "Re&move Backups...",
                                       "&Save Selection...", "Loa&d Selection...", "Open Kit &Folder", "&Quit"}));
    // Open and Find are compared as standard keys, so Qt's binding for the platform is what
    // counts; F5 and Ctrl+Q are the same everywhere.
    QCOMPARE(window.findChild<QAction*>(QStringLiteral("openKitAction"))->shortcut(), QKeySequence(QKeySequence::Open));
    QCOMPARE(window.findChild<QAction*>(QStringLiteral("reloadAction"))->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(window.findChild<QAction*>(QStringLiteral("quitAction"))->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(window.findChild<QAction*>(QStringLiteral("findAction"))->shortcut(), QKeySequence(QKeySequence::Find));

    // Every Alt key reaches one thing: the menus' letters among themselves
    // and with the window's labels and buttons, and the entries of each menu.
    const auto mnemonic = [](const QString& text) {
        // Takes the letter after the first "&", in lower case so that "&File" and "&find" would
        // clash: "Lan&guage" gives g. A text without "&", or with it as the last character, gives
        // a null QChar, which the loop below passes over.
        const qsizetype at = text.indexOf(QLatin1Char('&'));
        return at < 0 || at + 1 >= text.size() ? QChar() : text.at(at + 1).toLower();
    };
    QStringList windowTexts = menus;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        windowTexts.append(label->text());
    }
    for (const QPushButton* button : window.findChildren<QPushButton*>()) {
        windowTexts.append(button->text());
    }
    // The first group holds the menu titles, labels and buttons that share the window's Alt keys,
    // and each menu adds a group of its own. "&Open Kit..." may therefore stand in two menus,
    // since only one group's letters count at a time.
    QList<QStringList> groups{windowTexts};
    for (const QMenu* menu : window.findChildren<QMenu*>()) {
        QStringList entries;
        for (const QAction* action : menu->actions()) {
            entries.append(action->text());
        }
        groups.append(entries);
    }
    for (const QStringList& group : groups) {
        // Starts empty for each group, so a letter clashes only with others in the same group.
        QSet<QChar> seen;
        for (const QString& text : group) {
            const QChar key = mnemonic(text);
            if (!key.isNull()) {
                // On failure the whole group is printed, joined by bars, which shows both texts
                // that claim the letter.
                QVERIFY2(!seen.contains(key), qPrintable(group.join(QLatin1Char('|'))));
                seen.insert(key);
            }
        }
    }

    auto* list = test.Control<QTreeWidget>("featureList");
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->maxLength(), 2048);
    QCOMPARE(test.Control<QLabel>("locationLabel")->text(), QStringLiteral("&Location of updateSite.zip:"));
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        QVERIFY2(!label->text().contains(QStringLiteral("  ")), qPrintable(label->text()));
    }

    // A child widget is never visible before its window is shown, so the checks below that the bar
    // and Cancel are hidden would pass for the wrong reason without this.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.Controller().State(), vorlane::app::WindowState::NoKit);
    QVERIFY(!test.Control<QProgressBar>("progressBar")->isVisible());
    QVERIFY(!test.Control<QPushButton>("cancelButton")->isVisible());
    QCOMPARE(window.focusWidget(), test.Control<QLineEdit>("locationEdit"));

    // Process with no kit says what comes first.
    test.Control<QPushButton>("processButton")->click();
    // The button stays enabled without a kit so that a click can explain what is missing. The
    // message is recorded in test.prompts by the time click() returns, so no waiting is needed.
    QCOMPARE(test.prompts.messages, QStringList{"Choose a kit first."});
    QCOMPARE(test.prompts.messageKinds.constFirst(), vorlane::app::MessageKind::Refusal);
}

void WindowControlsTest::stateSetsEveryControl_data()
{
    using vorlane::app::WindowState;
    // The enum travels as an int and is cast back in the test, which spares it a registered meta
    // type.
    QTest::addColumn<int>("state");
    // Enabled (or, for the bar and Cancel, shown), in the order of kControls.
    QTest::addColumn<QString>("expected");
    // location ... reload restore save load selectAll find filter list process cancel bar openKit quit
    QTest::newRow("no kit") << int(WindowState::NoKit) << "11000000001001 1";
    // Read the digits by place: first location and browse, eleventh process, twelfth and
    // thirteenth Cancel and the bar, fourteenth openKit; quit stands alone after the space.
    // Loading leaves nothing on but quit.
    QTest::newRow("loading") << int(WindowState::Loading) << "00000000000000 1";
    QTest::newRow("loaded") << int(WindowState::Loaded) << "11111111111001 1";
    QTest::newRow("running") << int(WindowState::Running) << "00000000000110 1";
    // Differs from running in the last digit only: quit goes off once cancelling has begun. Cancel
    // and the bar keep their 1 because their digits tell whether they are shown, not whether they
    // can be used.
    QTest::newRow("cancelling") << int(WindowState::Cancelling) << "00000000000110 0";
    // One digit more than "no kit": reload, the third, is on, so a kit that failed to load can be
    // tried again.
    QTest::newRow("failed") << int(WindowState::Failed) << "11100000001001 1";
}

void WindowControlsTest::stateSetsEveryControl()
{
    QFETCH(int, state);
    QFETCH(QString, expected);

    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    // Backups, so that Restore has something to offer in the loaded state.
    QVERIFY(QFile::copy(kit.path() + QStringLiteral("/updateSite.zip"),
                        kit.path() + QStringLiteral("/Copy of updateSite.zip")));
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Choose(kit.path());
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Loaded);

    // The state is set from outside after a real load, so no run, cancel or failure has to be
    // brought about to see its controls.
    test.window->Controller().SetState(vorlane::app::WindowState(state));
    auto action = [&](const char* name) { return test.window->findChild<QAction*>(QString::fromLatin1(name)); };
    QString shown;
    // The order here has to match the digits of the data rows; a control put in at one place only
    // would shift each digit after it. Cancel and the bar are asked for visibility, the others for
    // being enabled.
    for (const bool on :
         {test.Control<QLineEdit>("locationEdit")->isEnabled(), test.Control<QPushButton>("browseButton")->isEnabled(),
          action("reloadAction")->isEnabled(), action("restoreAction")->isEnabled(),
          action("saveSelectionAction")->isEnabled(), action("loadSelectionAction")->isEnabled(),
          action("selectAllAction")->isEnabled(), action("findAction")->isEnabled(),
          test.Control<QLineEdit>("filterEdit")->isEnabled(), test.Control<QTreeWidget>("featureList")->isEnabled(),
          test.Control<QPushButton>("processButton")->isEnabled(),
          test.Control<QPushButton>("cancelButton")->isVisible(),
          test.Control<QProgressBar>("progressBar")->isVisible(), action("openKitAction")->isEnabled()}) {
        shown += on ? QLatin1Char('1') : QLatin1Char('0');
    }
    shown += QLatin1Char(' ');
    shown += action("quitAction")->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
    // Comparing one string instead of fifteen flags means a failure prints the state of all the
    // controls at once, not just the first that is wrong.
    QCOMPARE(shown, expected);
    // Checking needs a kit and no run.
    QCOMPARE(action("checkKitAction")->isEnabled(), state == int(vorlane::app::WindowState::Loaded));
    // Drops choose a kit only where choosing is possible.
    QCOMPARE(test.window->acceptDrops(), expected.at(0) == QLatin1Char('1'));
}

void WindowControlsTest::keysNeverCloseTheWindow_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("fileRequests");  // "..." pressed
    QTest::addColumn<int>("confirmations"); // "Process Selection(s)" pressed with a row selected
    QTest::addColumn<bool>("otherKitLoaded");

    // The field holds the other kit's folder and a row is selected when the key is pressed.
    const QStringList focuses{"locationEdit", "browseButton", "filterEdit", "featureList", "processButton"};
    // Five widgets times three keys give fifteen rows. Return is the main key and Enter the one on
    // the keypad; both must act alike.
    for (const QString& focus : focuses) {
        for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter), int(Qt::Key_Escape)}) {
            const bool enter = key != Qt::Key_Escape;
            const QString name = focus + (key == Qt::Key_Return  ? " Return"
                                          : key == Qt::Key_Enter ? " Enter"
                                                                 : " Escape");
            // At most one of these three holds in a row. Enter in "filterEdit" matches none of
            // them, and neither does Escape anywhere, so those rows expect no load, no dialog and
            // no question.
            const bool loads = enter && focus == QLatin1String("locationEdit");
            const bool browses = enter && focus == QLatin1String("browseButton");
            const bool processes =
                enter && (focus == QLatin1String("featureList") || focus == QLatin1String("processButton"));
            QTest::newRow(qPrintable(name)) << focus << key << (browses ? 1 : 0) << (processes ? 1 : 0) << loads;
        }
    }
}

void WindowControlsTest::keysNeverCloseTheWindow()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, fileRequests);
    QFETCH(int, confirmations);
    QFETCH(bool, otherKitLoaded);

    QTemporaryDir first;
    QTemporaryDir other;
    QString error;
    // Both folders hold the same standard kit, so only the location can tell which of them is
    // loaded at the end.
    for (const QTemporaryDir* kit : {&first, &other}) {
        QVERIFY2(vorlane::test::WriteKit(kit->path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    }
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Type(first.path());
    QTest::keyClick(test.Control<QLineEdit>("locationEdit"), Qt::Key_Return);
    // With a row selected, processing gets as far as asking for confirmation; without one there
    // would be no question to count.
    test.SelectRows({0});
    // The answer is no, so the rows that process stop at the question: no run begins and the
    // loaded kit stays as it is.
    test.prompts.confirmAnswer = false;
    // Only the location rows put the other kit's folder in the field; in the rest it still names
    // the first kit. With Escape the text names the other kit, yet the first one has to stay
    // loaded.
    if (focus == QLatin1String("locationEdit")) {
        test.Type(other.path() + QLatin1Char('/'));
    }
    auto* filter = test.Control<QLineEdit>("filterEdit");
    filter->setText(QStringLiteral("a"));
    // Dialog requests are counted from here, so any made while the window was being prepared do
    // not enter the result.
    const int requestsBefore = test.prompts.fileRequests;

    auto* target = test.window->findChild<QWidget*>(focus);
    target->setFocus();
    // Qt reports the keypad's Enter as Key_Enter together with KeypadModifier. Sending both gives
    // the widget the event a real keyboard would.
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(target, Qt::Key(key), modifiers);

    QVERIFY(test.window->isVisible());
    QCOMPARE(test.prompts.fileRequests - requestsBefore, fileRequests);
    QCOMPARE(test.prompts.confirmations.size(), confirmations);
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
    // CurrentKit() can be dereferenced because the first kit was loaded above and no key tried
    // here unloads it. Its location ends in a slash, which QTemporaryDir::path() lacks, so the
    // expected value gets one added.
    const QString loaded = QString::fromStdString(test.window->Controller().Session().CurrentKit()->Location());
    QCOMPARE(loaded, (otherKitLoaded ? other.path() : first.path()) + QLatin1Char('/'));
    // Escape in the filter empties it; anywhere else it leaves it.
    const bool cleared = key == Qt::Key_Escape && focus == QLatin1String("filterEdit");
    QCOMPARE(filter->text(), cleared ? QString() : QStringLiteral("a"));
}

void WindowControlsTest::geometryIsRemembered()
{
    QRect placed;
    {
        // This block destroys the first window before the second is built, so what the second one
        // shows can have come only from the stored settings.
        WindowUnderTest test;
        test.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
        test.window->resize(700, 500);
        // The window system may apply a new size some time after resize() returns, so the check is
        // repeated until it holds or times out.
        QTRY_COMPARE(test.window->size(), QSize(700, 500));
        // The list's sort and column widths too.
        auto* list = test.Control<QTreeWidget>("featureList");
        list->sortByColumn(vorlane::app::kLeavingColumn, Qt::DescendingOrder);
        // 137 serves as a width that a default is unlikely to have, so finding it again shows that
        // it was stored.
        list->header()->resizeSection(vorlane::app::kSizeColumn, 137);
        QVERIFY(test.window->close());
    }
    // Settings::Kept lets this window start with what the first one stored; a fresh set of
    // settings would make the test meaningless.
    WindowUnderTest again(true, vorlane::test::Settings::Kept);
    QCOMPARE(again.window->size(), QSize(700, 500));
    const auto* header = again.Control<QTreeWidget>("featureList")->header();
    QCOMPARE(header->sortIndicatorSection(), vorlane::app::kLeavingColumn);
    QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
    QCOMPARE(header->sectionSize(vorlane::app::kSizeColumn), 137);
}

void WindowControlsTest::contextMenuOpensAbout()
{
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));

    const QPoint inside(20, 20);
    // The event is built by hand with the point in the window's own and in screen coordinates, and
    // sendEvent delivers it before returning.
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, test.window->mapToGlobal(inside));
    QApplication::sendEvent(test.window.get(), &event);

    auto* menu = test.Control<QMenu>("windowMenu");
    QVERIFY(menu != nullptr);
    // The menu may come up only after the event loop has turned, so its visibility is waited for.
    QTRY_VERIFY(menu->isVisible());
    QStringList texts;
    QAction* about = nullptr;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts.append(action->text());
        }
        if (action->text() == QLatin1String("About &Vorlane")) {
            about = action;
        }
    }
    QCOMPARE(texts, (QStringList{"&Open Kit...", "Open Kit &Folder", "Restore from &Backups...", "Select &All",
                                 "Select &None", "&Save Selection...", "Loa&d Selection...", "About &Vorlane"}));
    QVERIFY(about != nullptr);
    // Triggering the action from code does not close an open menu, so the menu is closed
    // separately; otherwise it would stay up as a popup.
    about->trigger();
    menu->close();
    // The request for About reaches test.prompts, which counts it, so no modal box holds up the
    // test.
    QCOMPARE(test.prompts.aboutRequests, 1);
}

void WindowControlsTest::everyActionHasAShortcut_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("reaches"); // "file dialog", "about", "location" or "filter"

    QTest::newRow("Ctrl+O chooses a kit") << QKeySequence(QKeySequence::Open) << "file dialog";
    // HelpContents is the platform's standard help key, F1 on Windows and on the usual Linux
    // desktops.
    QTest::newRow("F1 shows About") << QKeySequence(QKeySequence::HelpContents) << "about";
    QTest::newRow("Ctrl+L goes to the location") << QKeySequence(Qt::CTRL | Qt::Key_L) << "location";
    QTest::newRow("Ctrl+F goes to the filter") << QKeySequence(QKeySequence::Find) << "filter";
}

void WindowControlsTest::everyActionHasAShortcut()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, reaches);

    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    // Qt runs a window's shortcuts only while that window is active, so being shown is not enough.
    test.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(test.window.get()));
    // The location field has the focus when a window starts. Moving it to a neutral button first
    // means that focus found in the field or the filter was put there by the key.
    test.Control<QPushButton>("browseButton")->setFocus();
    if (reaches == QLatin1String("filter")) {
        // The filter works on a kit's list.
        QTemporaryDir kit;
        QString error;
        QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
        // Find is disabled without a kit, as the "no kit" row of stateSetsEveryControl says, so
        // only this row has to load one.
        test.window->Controller().ChooseKit(kit.path());
    }
    QTest::keySequence(test.window.get(), keys);
    // Each check compares two truths instead of requiring one, so every row also proves that its
    // key did not do what the other rows expect.
    QCOMPARE(QApplication::focusWidget() == test.Control<QLineEdit>("filterEdit"), reaches == QLatin1String("filter"));

    QCOMPARE(test.prompts.fileRequests, reaches == QLatin1String("file dialog") ? 1 : 0);
    QCOMPARE(test.prompts.aboutRequests, reaches == QLatin1String("about") ? 1 : 0);
    QCOMPARE(QApplication::focusWidget() == test.Control<QLineEdit>("locationEdit"),
             reaches == QLatin1String("location"));
}

void WindowControlsTest::shortcutsAreDistinct()
{
    // The entries a keyboard user reaches most have keys, and no key is taken twice
    // (Qt would then run neither).
    WindowUnderTest test;
    // Maps each key to the object name of the action that has it. A key met again is accepted only
    // if the name is the same.
    QMap<QKeySequence, QString> owners;
    for (const QAction* action : test.window->findChildren<QAction*>()) {
        const QKeySequence keys = action->shortcut();
        // Actions without a shortcut all have the same empty sequence and would count as clashing
        // with one another.
        if (keys.isEmpty()) {
            continue;
        }
        QVERIFY2(!owners.contains(keys) || owners.value(keys) == action->objectName(),
                 qPrintable(keys.toString() + QStringLiteral(": ") + owners.value(keys) + QStringLiteral(", ") +
                            action->objectName()));
        owners.insert(keys, action->objectName());
    }
    for (const char* name : {"checkKitAction", "restoreAction", "loadSelectionAction", "openFolderAction",
                             "showIdsAction", "saveTrimmedAction"}) {
        QVERIFY2(owners.values().contains(QString::fromLatin1(name)), name);
    }
    // Looks the map up backwards, from the name to its key.
    QCOMPARE(owners.key(QStringLiteral("checkKitAction")), QKeySequence(Qt::CTRL | Qt::Key_K));
}

void WindowControlsTest::recentKitsAreNumbered()
{
    WindowUnderTest test;
    // Added oldest first, so the expected list, with R&D at number 1, shows that a new entry goes
    // to the front.
    for (const QString& kit : {QStringLiteral("/kits/old/"), QStringLiteral("/kits/R&D/")}) {
        test.window->Controller().Settings().AddRecentKit(kit);
    }
    auto* menu = test.Control<QMenu>("recentMenu");
    // The signal a menu sends before opening is emitted by hand, which lets the entries be filled
    // in without a popup on the screen.
    emit menu->aboutToShow();
    QStringList entries;
    for (const QAction* action : menu->actions()) {
        entries.append(action->text());
    }
    // Newest first, each with its number as the key; an "&" of the path shows as it is.
    QCOMPARE(entries, (QStringList{"&1 /kits/R&&D/", "&2 /kits/old/"}));
}

void WindowControlsTest::accessibleNames()
{
    WindowUnderTest test;
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->accessibleName(), QStringLiteral("Kit location"));
    QCOMPARE(test.Control<QTreeWidget>("featureList")->accessibleName(), QStringLiteral("Optional features"));
    QCOMPARE(test.Control<QProgressBar>("progressBar")->accessibleName(), QStringLiteral("Removal progress"));
    // The button's visible text is only "...", which tells a screen reader's user nothing, so its
    // accessible name has to carry the meaning.
    QCOMPARE(test.Control<QPushButton>("browseButton")->accessibleName(), QStringLiteral("Choose kit"));
}

void WindowControlsTest::aboutBoxContents()
{
    vorlane::app::AboutBox box(nullptr);
    QCOMPARE(box.windowTitle(), QStringLiteral("About Vorlane"));
    QVERIFY(!box.windowIcon().isNull());
    // The version comes from the build.
    QCOMPARE(box.VersionLabel()->text(), QStringLiteral("Vorlane Version ") + Version());
    const QString description = box.DescriptionLabel()->text();
    QVERIFY(description.contains(QStringLiteral("trims an install kit")));
    QVERIFY(description.endsWith(QStringLiteral("Licence: MIT")));
    QVERIFY(!box.IconLabel()->pixmap().isNull());
    QCOMPARE(box.OkButton()->text(), QStringLiteral("OK"));
    QVERIFY(box.OkButton()->isDefault());

    // show() returns at once where exec() would wait for an answer, and the sizes checked below
    // are settled only once the layout has run for a shown box.
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Nothing in it is cut off.
    QVERIFY(box.VersionLabel()->width() >= box.VersionLabel()->sizeHint().width());
    // The height wrapped text needs depends on its width, so the label's height is compared with
    // what it needs at the width it was given.
    QVERIFY(box.DescriptionLabel()->height() >=
            box.DescriptionLabel()->heightForWidth(box.DescriptionLabel()->width()));
    // The key goes to the dialog, not to the button: QDialog passes Return on to its default
    // button, so this also shows that OK is the default in practice.
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void WindowControlsTest::messageBoxShowsProgramName_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("note") << int(vorlane::app::MessageKind::Note) << int(QMessageBox::Information);
    QTest::newRow("refusal") << int(vorlane::app::MessageKind::Refusal) << int(QMessageBox::Warning);
    QTest::newRow("failure") << int(vorlane::app::MessageKind::Failure) << int(QMessageBox::Critical);
}

void WindowControlsTest::messageBoxShowsProgramName()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    // The path contains "<a>" on purpose. If the box guessed the format, that could be taken for a
    // tag and vanish from the message, which is why plain text is required below.
    const QString text = QStringLiteral("The install manifest does not exist:\n     /kits/<a>/deploy/install.xml\n\n");
    const auto box = vorlane::app::MakeMessageBox(nullptr, text, vorlane::app::MessageKind(kind));
    QCOMPARE(box->windowTitle(), QStringLiteral("Vorlane"));
    // The text stays unchanged to its last line break, whereas the confirmation box drops one.
    QCOMPARE(box->text(), text);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(int(box->icon()), icon);
    QVERIFY(!box->windowIcon().isNull());
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
}

void WindowControlsTest::successBoxOffersTheKitFolder()
{
    const auto box = vorlane::app::MakeSuccessBox(nullptr, QStringLiteral("Previous archive kept as ..."));
    QCOMPARE(box->icon(), QMessageBox::Information);
    QVERIFY(!box->windowIcon().isNull());
    // OK stays the default beside the extra button, so Return only closes the box and does not
    // open a folder.
    QCOMPARE(box->defaultButton(), box->button(QMessageBox::Ok));
    QStringList texts;
    for (const QAbstractButton* button : box->buttons()) {
        texts.append(button->text());
    }
    QVERIFY(texts.contains(QStringLiteral("&Open Kit Folder")));
}

void WindowControlsTest::confirmationFitsOnScreen()
{
    // A handful of names is shown whole; hundreds scroll inside a box that fits.
    for (const int count : {1, 3, 400}) {
        // With a count of 400 the text has 401 lines, too many for the list to be shown whole.
        QString text = QStringLiteral("Confirm you wish to remove these installfeatures:\n");
        for (int i = 0; i < count; ++i) {
            text += QStringLiteral("     Feature number %1\n").arg(i);
        }
        const QString summary = QStringLiteral("Kit folder:\n     /kits/a/\n");
        const auto box = vorlane::app::MakeConfirmationBox(nullptr, text, summary);
        QCOMPARE(box->windowTitle(), QStringLiteral("Vorlane"));
        QVERIFY(!box->windowIcon().isNull());
        // No blank line under the names: the closing line break goes.
        QCOMPARE(box->Text(), text.chopped(1));
        QVERIFY(!box->IconLabel()->pixmap().isNull());
        QCOMPARE(box->Buttons()->standardButtons(),
                 QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
        // OK being the default lets Return confirm; Cancel is the other way out.
        QVERIFY(box->Buttons()->button(QDialogButtonBox::Ok)->isDefault());

        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        // The available geometry leaves out panels and docks, and the frame geometry used below
        // includes the title bar, so the box must fit with everything around it.
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(box->frameGeometry().height() <= screen.height(), qPrintable(QString::number(count)));
        QVERIFY(box->frameGeometry().width() <= screen.width());
        // The summary stays in view below the names, whole, however many there are.
        const QLabel* summaryLabel = box->SummaryLabel();
        QCOMPARE(summaryLabel->text(), summary);
        QVERIFY(summaryLabel->isVisible());
        QVERIFY(summaryLabel->height() >= summaryLabel->sizeHint().height());
        QVERIFY(summaryLabel->geometry().top() >= box->TextArea()->geometry().bottom());
        // The widget inside the scroll area has the height of the whole text, and the viewport is
        // the part that shows. A viewport at least as high means nothing is hidden; a lower one
        // means the names scroll.
        const QWidget* shown = box->TextArea()->widget();
        if (count <= 3) {
            QVERIFY(box->TextArea()->viewport()->height() >= shown->sizeHint().height());
        } else {
            QVERIFY(box->TextArea()->viewport()->height() < shown->sizeHint().height());
        }
        // Closes this box before the next count opens its own.
        box->reject();
    }
}

void WindowControlsTest::fileDialogOffersFiltersAndAFolder()
{
    QTemporaryDir start;
    const auto dialog = vorlane::app::MakeKitFileDialog(nullptr, start.path());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Choose a Kit"));
    QCOMPARE(dialog->nameFilters(), (QStringList{"Kit files (updateSite.zip install.xml)", "All files (*)"}));
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("Kit files (updateSite.zip install.xml)"));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    // Both sides are resolved to canonical paths, because the temporary folder may be reached
    // through a symbolic link.
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(start.path()).canonicalPath());
    QVERIFY(!dialog->windowIcon().isNull());

    // "Choose Folder" takes the folder shown.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(dialog->FolderButton()->isVisible());
    // ExistingFile mode lets the dialog's own Open button take only files, so this button has to
    // end the dialog by itself and leave the folder in Chosen(). Nothing was selected before the
    // click.
    dialog->FolderButton()->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(dialog->Chosen().has_value());
    QCOMPARE(QDir(*dialog->Chosen()).canonicalPath(), QDir(start.path()).canonicalPath());
}

void WindowControlsTest::readableSizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    // Below 1024 the count is shown as a whole number without a decimal.
    QTest::newRow("bytes") << qint64(512) << "512 bytes";
    // 98304 / 1024 is exactly 96, and the one decimal is written even when it is zero.
    QTest::newRow("kibibytes") << qint64(98304) << "96.0 KiB";
    // 2693120 / 1048576 is about 2.568, which rounds to 2.6.
    QTest::newRow("mebibytes") << qint64(2693120) << "2.6 MiB";
    // The shift is done in 64 bits, as 3 * 2^30 does not fit in a 32-bit int.
    QTest::newRow("gibibytes") << (qint64(3) << 30) << "3.0 GiB";
}

void WindowControlsTest::readableSizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    // The C locale fixes the decimal mark as a point, whatever the language of the machine running
    // the test.
    QLocale::setDefault(QLocale::c());
    QCOMPARE(vorlane::app::ReadableSize(bytes), shown);
}

// The class is declared in a source file, so its meta-object code is included after it below;
// without that include the program would not link.
QTEST_MAIN(WindowControlsTest)
#include "test_window_controls.moc"
