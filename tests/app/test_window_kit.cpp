// Choosing a kit with "..." and the list of optional installfeatures.

#include "window_test_support.h"

#include "app/feature_list.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTreeWidget>
#include <QtTest>

using vorlane::test::KitRecipe;
using vorlane::test::Settings;
using vorlane::test::WindowUnderTest;

namespace {

// A kit with the sample kit's manifest and texts (the archive is not read to list it).
bool WriteSampleKitManifest(const QString& folder)
{
    // VORLANE_SOURCE_DIR has to be a string literal from the build, because the preprocessor joins
    // it to the path at compile time.
    const QDir source(QStringLiteral(VORLANE_SOURCE_DIR "/examples/sample-kit/deploy"));
    const QDir target(folder);
    // mkpath creates the target folder as well if it is absent, and succeeds when "deploy" is
    // already there.
    if (!target.mkpath(QStringLiteral("deploy"))) {
        return false;
    }
    // The listing is flat: subfolders of the sample's deploy folder are not copied. QFile::copy
    // refuses to overwrite, so a target that already holds one of these files makes the function
    // return false.
    for (const QString& name : source.entryList(QDir::Files)) {
        if (!QFile::copy(source.filePath(name), target.filePath(QStringLiteral("deploy/") + name))) {
            return false;
        }
    }
    // The archive only has to exist beside "deploy" for the kit to count as complete. The byte
    // count is passed explicitly and compared with the result, so a failed open or a short write
    // returns false.
    QFile archive(target.filePath(QStringLiteral("updateSite.zip")));
    return archive.open(QIODevice::WriteOnly) && archive.write("PK\5\6", 4) == 4;
}

// QTemporaryDir::path() has no trailing separator, while the window shows and stores a kit's
// location with one. "/tmp/x" becomes "/tmp/x/", which can be compared with the location field
// directly and takes a file name without another slash.
QString Folder(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

} // namespace

// Qt Test runs the private slots as tests; a slot ending in "_data" is not a test itself but fills
// the table from which the slot of the same name is run once per row. The tests build their own
// temporary kit and window, so they do not depend on each other's order. Only
// lastFolderAndKitAreRemembered carries settings from one window to the next, with Settings::Kept.
class WindowKitTest : public QObject {
    Q_OBJECT
private slots:
    void listsOptionalFeaturesInIdOrder();
    void columnsShowNamesAndSizesWhole_data();
    void columnsShowNamesAndSizesWhole();
    void rightClickKeepsTheSelection();
    void droppedPathChoosesItsKit_data();
    void droppedPathChoosesItsKit();
    void typedPathLoadsWithEnter_data();
    void typedPathLoadsWithEnter();
    void lastFolderAndKitAreRemembered();
    void anyFileOfTheFolderChoosesTheKit_data();
    void anyFileOfTheFolderChoosesTheKit();
    void incompleteFolderIsReported_data();
    void incompleteFolderIsReported();
    void unreadableManifestIsReported();
    void secondKitReplacesFirst();
    void failedChoiceKeepsTheLoadedKit();
    void cancelledDialogKeepsTheKit();
};

// Loads the standard kit through the dialog and compares the visible rows, the ids behind them and
// the texts around the list. Other tests here rely on its result when they merely count five rows.
void WindowKitTest::listsOptionalFeaturesInIdOrder()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    WindowUnderTest test;
    test.Choose(Folder(kit) + QStringLiteral("updateSite.zip"));

    QVERIFY(test.prompts.messages.isEmpty());
    // Hidden, required, fixed, nameless and wrongly cased "show" entries are
    // left out; "required" other than exactly "true" is listed; "%" keys are
    // resolved from the kit's texts, an unknown key stays as it is.
    QCOMPARE(test.RowTexts(), (QStringList{
                                  "Charts\t(122880 bytes uncompressed)",
                                  "Editor\t(51200 bytes uncompressed)",
                                  "Spell checker\t(2048 bytes uncompressed)",
                                  "%missing.key\t(3072 bytes uncompressed)",
                                  "Upper\t(1024 bytes uncompressed)",
                              }));
    // The order follows the ids and not the shown names: "%missing.key" stands between "Spell
    // checker" and "Upper" because "com.example.unknown" sorts before "com.example.upper".
    QCOMPARE(test.RowIds(), (QStringList{"com.example.charts", "com.example.editor", "com.example.spell",
                                         "com.example.unknown", "com.example.upper"}));

    // The archive was chosen, but the field shows the folder that holds it, with its separator.
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), Folder(kit));
    // text() returns the label's source text, so the "&" that marks the shortcut letter is part of
    // the comparison.
    QCOMPARE(test.Control<QLabel>("locationLabel")->text(), QStringLiteral("&Location of updateSite.zip:"));
    QCOMPARE(test.Control<QLabel>("statusLabel")->text(), QString());
    QVERIFY(test.window->Controller().Session().CurrentKit() != nullptr);

    // The window passes every properties line it reads to its trace.
    QStringList traced;
    // The trace holds UTF-16 standard strings; they are converted so that QStringList::contains
    // can look for whole lines. One line looked up below is a key with its value and the other a
    // "#" line, so the trace has to carry lines as read and not just parsed entries.
    for (const auto& line : test.traced) {
        traced.append(QString::fromStdU16String(line));
    }
    QVERIFY(traced.contains(QStringLiteral("spell.name=Spell checker")));
    QVERIFY(traced.contains(QStringLiteral("# texts of the test kit")));
}

// The second name is 17 characters repeated 8 times, 136 in all, to be wider than the name column.
// The sample kit's row has a null name because nothing is added to that kit.
void WindowKitTest::columnsShowNamesAndSizesWhole_data()
{
    QTest::addColumn<bool>("sampleKit");
    QTest::addColumn<QString>("extraName"); // an installfeature added with this name, if any
    QTest::newRow("the sample kit") << true << QString();
    QTest::newRow("a name longer than the list") << false << QString(QStringLiteral("A very long name ")).repeated(8);
}

// Checks the column layout by measuring: the text's width in the list's font plus the margins is
// compared with the width of its cell. The size column must never be cut, and a name may be cut
// only if it is the overlong one.
void WindowKitTest::columnsShowNamesAndSizesWhole()
{
    QFETCH(bool, sampleKit);
    QFETCH(QString, extraName);

    QTemporaryDir kit;
    QString error;
    if (sampleKit) {
        QVERIFY(WriteSampleKitManifest(kit.path()));
    } else {
        KitRecipe recipe = vorlane::test::StandardKit();
        // The number of a requirement counts units of 1024 bytes, as secondKitReplacesFirst shows
        // with 7 listed as 7168 bytes. This feature therefore comes to 3288 * 1024 = 3366912
        // bytes, which gives the size column a long text beside the long name.
        recipe.features.append({QStringLiteral("com.example.long"),
                                extraName,
                                QStringLiteral("true"),
                                {},
                                {{QStringLiteral("org.sample.long.feature"), 3288}}});
        QVERIFY2(vorlane::test::WriteKit(kit.path(), recipe, &error), qPrintable(error));
    }
    WindowUnderTest test;
    test.window->show();
    // The section widths and item rectangles read below are meaningful only once the window has
    // been laid out on the screen.
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Choose(Folder(kit));
    QVERIFY(test.prompts.messages.isEmpty());

    auto* list = test.Control<QTreeWidget>("featureList");
    // Without a minimum the loop below would pass on an empty list.
    QVERIFY(list->topLevelItemCount() >= 5);
    QVERIFY(!list->isHeaderHidden());
    // The style draws a cell's text inside this margin on either side.
    const int margin = list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    const QFontMetrics metrics(list->font());
    const int viewportWidth = list->viewport()->width();
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        const QString name = item->text(vorlane::app::kNameColumn);
        const QString size = item->text(vorlane::app::kSizeColumn);
        // visualItemRect spans the row's columns, so it is cut down to the section of the name
        // column. What remains starts after any indentation of the tree, which makes its width the
        // room that the name really has.
        const QRect nameRect = list->visualItemRect(item).intersected(
            QRect(list->header()->sectionViewportPosition(0), 0, list->header()->sectionSize(0), viewportWidth));
        const int sizeLeft = list->header()->sectionViewportPosition(1);
        const int sizeWidth = list->header()->sectionSize(1);
        // The size is whole, right-aligned and inside the list, its exact bytes in the tooltip.
        QVERIFY2(metrics.horizontalAdvance(size) + 2 * margin <= sizeWidth, qPrintable(size));
        QVERIFY(sizeLeft + sizeWidth <= viewportWidth);
        // The alignment is a set of flags that may include a vertical one, hence a bit test and
        // not a comparison for equality.
        QVERIFY(item->textAlignment(vorlane::app::kSizeColumn) & Qt::AlignRight);
        // The size is also kept as a number in the name column's item data. The tooltip must begin
        // with that number, and whatever follows "bytes" in it is left open.
        const qulonglong manifestSize =
            item->data(vorlane::app::kNameColumn, vorlane::app::kManifestSizeRole).toULongLong();
        QVERIFY2(item->toolTip(vorlane::app::kSizeColumn).startsWith(QStringLiteral("%1 bytes").arg(manifestSize)),
                 qPrintable(item->toolTip(vorlane::app::kSizeColumn)));
        QCOMPARE(item->toolTip(vorlane::app::kNameColumn), name);
        const bool fits = metrics.horizontalAdvance(name) + 2 * margin <= nameRect.width();
        // For the sample kit extraName is null, and a null QString equals only an empty one. Its
        // named rows therefore go to the other branch and have to fit.
        if (name == extraName) {
            QVERIFY(!fits); // elided; the tooltip has it whole
        } else {
            QVERIFY2(fits, qPrintable(name));
        }
    }
    // 3358720 bytes are 3280 units of 1024. The row shows that the name and size came from the
    // copied sample files.
    if (sampleKit) {
        QVERIFY(test.RowTexts().contains(
            QStringLiteral("Spell Checker (English dictionaries)\t(3358720 bytes uncompressed)")));
    }
}

// A right click in an item view normally selects the row under the pointer. Here it must open the
// menu and leave the user's choice alone, so the click goes to a row outside the selection.
void WindowKitTest::rightClickKeepsTheSelection()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Choose(Folder(kit));
    test.SelectRows({0, 1});

    auto* list = test.Control<QTreeWidget>("featureList");
    // Rows count from 0, so this is the fourth row. visualItemRect is in viewport coordinates,
    // which is why the events go to the viewport and not to the list.
    const QPoint onRow3 = list->visualItemRect(list->topLevelItem(3)).center();
    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, onRow3);
    // The menu event that the system sends after the button press.
    QContextMenuEvent event(QContextMenuEvent::Mouse, onRow3, list->viewport()->mapToGlobal(onRow3));
    QApplication::sendEvent(list->viewport(), &event);
    auto* menu = test.Control<QMenu>("windowMenu");
    // The menu may open from the event loop, so the check polls for it. It is closed again before
    // the list gets its next click.
    QTRY_VERIFY(menu->isVisible());
    menu->close();

    QList<int> selected;
    for (QTreeWidgetItem* item : list->selectedItems()) {
        selected.append(list->indexOfTopLevelItem(item));
    }
    // selectedItems() promises no order, so the rows are sorted before the comparison.
    std::sort(selected.begin(), selected.end());
    QCOMPARE(selected, (QList<int>{0, 1}));

    // The left button still selects.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, onRow3);
    // A plain left click replaces the selection: rows 0 and 1 go and row 3 is left. This also
    // shows that the list was not simply ignoring the mouse above.
    QCOMPARE(list->selectedItems(), QList<QTreeWidgetItem*>{list->topLevelItem(3)});
}

void WindowKitTest::droppedPathChoosesItsKit_data()
{
    QTest::addColumn<QString>("dropped"); // relative to the kit folder
    QTest::addColumn<int>("urls");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("the kit folder") << "" << 1 << true;
    QTest::newRow("its archive") << "updateSite.zip" << 1 << true;
    QTest::newRow("its deploy folder") << "deploy" << 1 << true;
    // Both urls name the same kit folder, so the drop is refused for the count alone and not
    // because the kits differ.
    QTest::newRow("two things at once") << "" << 2 << false;
}

// Plays the two steps of a drag by sending the events to the window itself. Each accepted path
// must end in the same state as a choice through the dialog: five rows and the kit's folder in the
// location field.
void WindowKitTest::droppedPathChoosesItsKit()
{
    QFETCH(QString, dropped);
    QFETCH(int, urls);
    QFETCH(bool, accepted);

    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));

    // The drag events keep only a pointer to this object, so it has to outlive both of them.
    QMimeData data;
    QList<QUrl> list;
    for (int i = 0; i < urls; ++i) {
        list.append(QUrl::fromLocalFile(QDir(kit.path()).filePath(dropped)));
    }
    data.setUrls(list);
    const QPoint at(test.window->width() / 2, test.window->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(test.window.get(), &enter);
    // The answer to the enter event decides the rest: a system delivers a drop only to a window
    // that accepted the drag, so the drop event below is sent only in that case.
    QCOMPARE(enter.isAccepted(), accepted);
    if (accepted) {
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(test.window.get(), &drop);
        QVERIFY(test.prompts.messages.isEmpty());
        QCOMPARE(test.RowTexts().size(), 5);
        QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), Folder(kit));
    } else {
        QVERIFY(test.window->Controller().Session().CurrentKit() == nullptr);
    }
    // The location field never takes a drop as text.
    QVERIFY(!test.Control<QLineEdit>("locationEdit")->acceptDrops());
}

void WindowKitTest::typedPathLoadsWithEnter_data()
{
    QTest::addColumn<QString>("typed"); // %1 stands for the kit folder, without its separator
    QTest::addColumn<bool>("loads");
    QTest::newRow("the folder") << "%1/" << true;
    QTest::newRow("the folder without a separator") << "%1" << true;
    QTest::newRow("a file of it") << "%1/updateSite.zip" << true;
    QTest::newRow("its manifest") << "%1/deploy/install.xml" << true;
    // The manifest lies one level up, but a missing folder is not replaced by its parent.
    QTest::newRow("a folder that is not there") << "%1/deploy/deploy/" << false;
    // With a kit in "/tmp/x" this becomes "/nonexistent-//tmp/x" less one slash, that is
    // "/nonexistent-/tmp/x", whose very first folder is missing.
    QTest::newRow("a name at the top that is not there") << "/nonexistent-%1" << false;
}

// Types a path and presses Enter without using the dialog. The field has to keep the text exactly
// as typed whether or not the kit loads, unlike a choice through the dialog, which puts the kit's
// folder there.
void WindowKitTest::typedPathLoadsWithEnter()
{
    QFETCH(QString, typed);
    QFETCH(bool, loads);

    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Type(typed.arg(kit.path()));
    QTest::keyClick(test.Control<QLineEdit>("locationEdit"), Qt::Key_Return);

    // Enter must neither close the window nor press the browse button, which would have asked for
    // a file.
    QVERIFY(test.window->isVisible());
    QCOMPARE(test.prompts.fileRequests, 0);
    if (loads) {
        QVERIFY(test.prompts.messages.isEmpty());
        QCOMPARE(test.RowTexts().size(), 5);
        // What was typed stays as typed.
        QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), typed.arg(kit.path()));
        QCOMPARE(test.Control<QLabel>("locationLabel")->text(), QStringLiteral("&Location of updateSite.zip:"));
    } else {
        // Named as typed; the field keeps it.
        QCOMPARE(test.prompts.messages, QStringList{QStringLiteral("No such folder: ") + typed.arg(kit.path())});
        QCOMPARE(test.prompts.messageKinds, QList<vorlane::app::MessageKind>{vorlane::app::MessageKind::Refusal});
        QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), typed.arg(kit.path()));
        QVERIFY(test.window->Controller().Session().CurrentKit() == nullptr);
    }
}

// Opens three windows in a row on the same settings. The first one chooses a kit, the second must
// offer it without loading it, and the third starts after the kit's folder has been removed.
void WindowKitTest::lastFolderAndKitAreRemembered()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    {
        // The inner block destroys the first window before the second is made, as when the program
        // is closed and started again.
        WindowUnderTest first;
        first.Choose(Folder(kit) + QStringLiteral("deploy/install.xml"));
        QCOMPARE(first.RowTexts().size(), 5);
        // Nothing is remembered yet, so the dialog is asked for once with an empty start folder.
        QCOMPARE(first.prompts.startFolders, QStringList{QString()});
    }

    // The next start offers the kit without loading it, and the dialog opens in the kit's parent.
    WindowUnderTest second(true, Settings::Kept);
    QCOMPARE(second.Control<QLineEdit>("locationEdit")->text(), Folder(kit));
    QVERIFY(second.window->Controller().Session().CurrentKit() == nullptr);
    QVERIFY(second.RowTexts().isEmpty());
    QCOMPARE(second.Control<QLabel>("statusLabel")->text(),
             QStringLiteral("Press Enter in the location field to load the kit used last time."));
    // No file is queued, so this dialog is cancelled, but the folder it was to open in is still
    // recorded.
    second.Control<QPushButton>("browseButton")->click();
    // absolutePath() drops the last part: for a kit in "/tmp/x" the dialog starts in "/tmp".
    QCOMPARE(second.prompts.startFolders, QStringList{QFileInfo(kit.path()).absolutePath()});

    // Enter loads what is offered.
    second.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(second.window.get()));
    second.prompts.messages.clear();
    second.Control<QLineEdit>("locationEdit")->setFocus();
    QTest::keyClick(second.Control<QLineEdit>("locationEdit"), Qt::Key_Return);
    QCOMPARE(second.RowTexts().size(), 5);

    // With the kit loaded, the dialog opens in its parent too.
    second.Control<QPushButton>("browseButton")->click();
    // startFolders grows with each request, so the newest entry is the one to compare.
    QCOMPARE(second.prompts.startFolders.constLast(), QFileInfo(kit.path()).absolutePath());

    // A kit that is gone is not offered.
    QVERIFY(kit.remove());
    WindowUnderTest third(true, Settings::Kept);
    QCOMPARE(third.Control<QLineEdit>("locationEdit")->text(), QString());
}

void WindowKitTest::anyFileOfTheFolderChoosesTheKit_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("the archive") << "updateSite.zip";
    // The ".." has to be resolved: the location expected afterwards is the plain kit folder,
    // without "deploy/.." in it.
    QTest::newRow("another file") << "deploy/../readme.txt";
    // The last part need not exist as long as its folder does; the folder is what identifies the
    // kit.
    QTest::newRow("a name that does not exist") << "typed-in-name";
    QTest::newRow("the folder itself") << "";
    QTest::newRow("the manifest in deploy") << "deploy/install.xml";
    QTest::newRow("the texts in deploy") << "deploy/install_en.properties";
    QTest::newRow("the deploy folder") << "deploy";
    QTest::newRow("the deploy folder with a separator") << "deploy/";
}

// Whatever is picked in the kit folder or its deploy folder must lead to one and the same
// location, with the separator at the end.
void WindowKitTest::anyFileOfTheFolderChoosesTheKit()
{
    QFETCH(QString, file);
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    WindowUnderTest test;
    test.Choose(Folder(kit) + file);
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
    QCOMPARE(test.RowTexts().size(), 5);
    // CurrentKit() may be null. The checks above leave the function when the kit was not loaded,
    // so the pointer is followed only after five rows were listed.
    QCOMPARE(QString::fromStdString(test.window->Controller().Session().CurrentKit()->Location()), Folder(kit));
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), Folder(kit));
}

void WindowKitTest::incompleteFolderIsReported_data()
{
    QTest::addColumn<bool>("withManifest");
    QTest::addColumn<bool>("withArchive");
    QTest::addColumn<QString>("expected"); // %1 stands for the folder

    const QString manifestLine = QStringLiteral("The install manifest does not exist:\n     %1deploy/install.xml\n\n");
    const QString archiveLine = QStringLiteral("updateSite.zip does not exist:\n     %1updateSite.zip\n\n");
    const QString closing = QStringLiteral("Please choose correct directory location.");
    QTest::newRow("no manifest") << false << true << manifestLine + closing;
    QTest::newRow("no archive") << true << false << archiveLine + closing;
    // QString::arg replaces every occurrence of the lowest-numbered marker, so a single arg() call
    // fills in the folder in both lines of this text.
    QTest::newRow("neither") << false << false << manifestLine + archiveLine + closing;
}

// Leaves out the manifest, the archive or both and expects one message that names what is missing.
// The window started without a kit, so afterwards there must be no rows, no current kit and an
// empty location field.
void WindowKitTest::incompleteFolderIsReported()
{
    QFETCH(bool, withManifest);
    QFETCH(bool, withArchive);
    QFETCH(QString, expected);

    QTemporaryDir kit;
    KitRecipe recipe = vorlane::test::StandardKit();
    recipe.withManifest = withManifest;
    recipe.withArchive = withArchive;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), recipe, &error), qPrintable(error));

    WindowUnderTest test;
    test.Choose(Folder(kit) + QStringLiteral("updateSite.zip"));

    QCOMPARE(test.prompts.messages, QStringList{expected.arg(Folder(kit))});
    QCOMPARE(test.prompts.messageParents, QList<QWidget*>{test.window.get()});
    QCOMPARE(test.prompts.messageKinds, QList<vorlane::app::MessageKind>{vorlane::app::MessageKind::Refusal});
    QVERIFY(test.RowTexts().isEmpty());
    QVERIFY(test.window->Controller().Session().CurrentKit() == nullptr);
    // The status line says that the choice failed, naming every file that is missing.
    QString oneLine = expected.arg(Folder(kit));
    oneLine.replace(QStringLiteral(":\n     "), QStringLiteral(": "))
        .replace(QStringLiteral("\n\n"), QStringLiteral("; "));
    QCOMPARE(test.Control<QLabel>("statusLabel")->text(), QStringLiteral("Choosing the kit failed: ") + oneLine);
    QCOMPARE(test.Control<QLabel>("locationLabel")->text(), QStringLiteral("&Location of updateSite.zip:"));
    // The field keeps what it held.
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), QString());
    // Failed is the state when no kit was loaded before; failedChoiceKeepsTheLoadedKit expects
    // Loaded after the same kind of refusal.
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Failed);
}

void WindowKitTest::unreadableManifestIsReported()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    QFile manifest(Folder(kit) + QStringLiteral("deploy/install.xml"));
    QVERIFY(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Neither element is closed, so the XML ends too early. The one feature in it is complete
    // enough to be read before the error, yet no row may appear: a broken manifest yields no
    // partial list.
    manifest.write("<install><installfeature id=\"a\" name=\"A\" show=\"true\">");
    // Closing writes the buffered text to the disk before the window opens the file.
    manifest.close();

    // An empty list without a word would look like a kit with nothing to remove.
    WindowUnderTest test;
    test.Choose(Folder(kit) + QStringLiteral("updateSite.zip"));
    QCOMPARE(test.prompts.messages.size(), 1);
    QVERIFY(test.prompts.messages.constFirst().contains(Folder(kit) + QStringLiteral("deploy/install.xml")));
    const QString status = test.Control<QLabel>("statusLabel")->text();
    QVERIFY2(status.startsWith(QStringLiteral("Choosing the kit failed: The install manifest cannot be read: ") +
                               Folder(kit) + QStringLiteral("deploy/install.xml; line 1: ")),
             qPrintable(status));
    QVERIFY(test.RowTexts().isEmpty());
    QVERIFY(test.window->Controller().Session().CurrentKit() == nullptr);
}

void WindowKitTest::secondKitReplacesFirst()
{
    QTemporaryDir first;
    QTemporaryDir second;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(first.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    // The second kit shares one id with another name, and its own texts.
    KitRecipe other;
    // The shared id comes with the same "%spell.name" key, so the shown name depends on whose
    // texts resolve it: "Orthography" proves that nothing was kept from the first kit.
    other.features = {
        {QStringLiteral("com.example.spell"),
         QStringLiteral("%spell.name"),
         QStringLiteral("true"),
         {},
         {{QStringLiteral("org.other.spell.feature"), 7}}},
        {QStringLiteral("com.other.maps"),
         QStringLiteral("Maps"),
         QStringLiteral("true"),
         {},
         {{QStringLiteral("org.other.maps.feature"), 1}}},
    };
    other.properties = {QStringLiteral("spell.name=Orthography")};
    other.siteFiles = {QStringLiteral("site.xml")};
    QVERIFY2(vorlane::test::WriteKit(second.path(), other, &error), qPrintable(error));

    WindowUnderTest test;
    test.Choose(Folder(first) + QStringLiteral("updateSite.zip"));
    QCOMPARE(test.RowTexts().size(), 5);
    test.Choose(Folder(second) + QStringLiteral("updateSite.zip"));

    QVERIFY(test.prompts.messages.isEmpty());
    // The ids set the order again: "com.example.spell" comes before "com.other.maps", although
    // "Maps" would come first by name.
    QCOMPARE(test.RowTexts(),
             (QStringList{"Orthography\t(7168 bytes uncompressed)", "Maps\t(1024 bytes uncompressed)"}));
    QCOMPARE(test.RowIds(), (QStringList{"com.example.spell", "com.other.maps"}));
    QCOMPARE(QString::fromStdString(test.window->Controller().Session().CurrentKit()->Location()), Folder(second));
}

// Refuses two choices in a row, one through the dialog and one typed, while a good kit is loaded.
// Rows, location, state and title must be the ones from before.
void WindowKitTest::failedChoiceKeepsTheLoadedKit()
{
    QTemporaryDir good;
    QTemporaryDir empty;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(good.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    WindowUnderTest test;
    test.Choose(Folder(good) + QStringLiteral("updateSite.zip"));
    QCOMPARE(test.RowTexts().size(), 5);
    const QString title = test.window->windowTitle();
    // The title is the last part of the kit's path, without its parents, then a dash and the
    // program's name.
    QCOMPARE(title, QFileInfo(good.path()).fileName() + QStringLiteral(" \u2014 Vorlane"));

    // A folder that is no kit, then a mistyped path: the kit stays loaded.
    test.Choose(Folder(empty));
    QCOMPARE(test.prompts.messages.size(), 1);
    QVERIFY(test.prompts.messages.constFirst().startsWith(QStringLiteral("The install manifest does not exist:")));
    test.Type(Folder(empty) + QStringLiteral("mistyped/"));
    QTest::keyClick(test.Control<QLineEdit>("locationEdit"), Qt::Key_Return);
    // The messages pile up over the test, so the second refusal makes two.
    QCOMPARE(test.prompts.messages.size(), 2);
    QCOMPARE(test.prompts.messages.constLast(), QStringLiteral("No such folder: ") + Folder(empty) + "mistyped/");
    // The field and the loaded kit may differ: the field keeps the mistyped path for correction
    // while the session still holds the good kit.
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), Folder(empty) + QStringLiteral("mistyped/"));

    QCOMPARE(test.RowTexts().size(), 5);
    QVERIFY(test.window->Controller().Session().CurrentKit() != nullptr);
    QCOMPARE(QString::fromStdString(test.window->Controller().Session().CurrentKit()->Location()), Folder(good));
    QCOMPARE(test.window->Controller().State(), vorlane::app::WindowState::Loaded);
    QCOMPARE(test.window->windowTitle(), title);
}

void WindowKitTest::cancelledDialogKeepsTheKit()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    WindowUnderTest test;
    test.Choose(Folder(kit) + QStringLiteral("updateSite.zip"));
    const QStringList rows = test.RowTexts();
    // setText alone loads nothing, since no Enter follows. The text differs from the loaded kit's
    // folder, so a cancel that reset the field would be noticed.
    test.Control<QLineEdit>("locationEdit")->setText(QStringLiteral("/typed/elsewhere/"));

    test.Control<QPushButton>("browseButton")->click(); // no file queued: the dialog is cancelled

    // One request comes from Choose and one from the click above.
    QCOMPARE(test.prompts.fileRequests, 2);
    // Cancel returns quietly.
    QVERIFY(test.prompts.messages.isEmpty());
    QCOMPARE(test.RowTexts(), rows);
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), QStringLiteral("/typed/elsewhere/"));
    QCOMPARE(QString::fromStdString(test.window->Controller().Session().CurrentKit()->Location()), Folder(kit));
}

// The macro supplies main() with an application object and runs the slots. The moc output is
// included after it because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(WindowKitTest)
#include "test_window_kit.moc"
