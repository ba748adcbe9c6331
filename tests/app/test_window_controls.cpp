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
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QtTest>

using vorlane::test::WindowUnderTest;

namespace {

QString Version() { return QString::fromUtf8(vorlane::kVersion.data(), qsizetype(vorlane::kVersion.size())); }

} // namespace

class WindowControlsTest : public QObject {
    Q_OBJECT
private slots:
    // Boxes show the program's name. Not "vorlane" itself: temporary folders
    // are named after the program, and a run's sweep of abandoned work areas
    // in the temporary folder takes folders named "vorlane-XXXXXX".
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlane-window-test")); }

    void dialogUnitsRoundToNearestPixel();
    void controlsHaveTheirTextsAndPlaces_data();
    void controlsHaveTheirTextsAndPlaces();
    void windowStartsAsDescribed();
    void tabOrderIsCreationOrder();
    void enterNeverClosesTheWindow_data();
    void enterNeverClosesTheWindow();
    void windowGrowsWithTheSameArrangement();
    void contextMenuOpensAbout();
    void everyActionHasAShortcut_data();
    void everyActionHasAShortcut();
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
    const vorlane::app::DialogUnits units(6, 13);
    QCOMPARE(units.X(320), 480);
    QCOMPARE(units.Y(200), 325);
    QCOMPARE(units.X(1), 2); // 1.5 rounds up
    QCOMPARE(units.X(3), 5); // 4.5 rounds up
    QCOMPARE(units.Y(3), 5); // 4.875
    QCOMPARE(units.Y(5), 8); // 8.125
    QCOMPARE(units.Rect(10, 25, 279, 14), QRect(15, 41, 419, 23));

    // The base height is the font's line height; the width its average letter.
    const QFont font = QApplication::font();
    const vorlane::app::DialogUnits forFont = vorlane::app::DialogUnits::ForFont(font);
    QCOMPARE(forFont.BaseHeight(), QFontMetrics(font).height());
    QVERIFY(forFont.BaseWidth() > 0);
    QVERIFY(forFont.BaseWidth() < forFont.BaseHeight());
}

void WindowControlsTest::controlsHaveTheirTextsAndPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QRect>("units");

    QTest::newRow("exit") << "exitButton"
                          << "&Exit" << QRect(260, 179, 50, 14);
    QTest::newRow("location") << "locationEdit"
                              << "" << QRect(10, 25, 279, 14);
    QTest::newRow("location label") << "locationLabel"
                                    << "Select Location of updateSite.zip:" << QRect(9, 14, 155, 9);
    QTest::newRow("browse") << "browseButton"
                            << "..." << QRect(293, 24, 18, 15);
    QTest::newRow("list") << "featureList"
                          << "" << QRect(10, 86, 279, 75);
    QTest::newRow("features label") << "featuresLabel"
                                    << "Optional Features:" << QRect(9, 74, 155, 8);
    QTest::newRow("status") << "statusLabel"
                            << "" << QRect(9, 44, 304, 11);
    QTest::newRow("hint") << "hintLabel"
                          << "Select one or more features to remove from  updateSite.zip (use CTRL or SHIFT keys)"
                          << QRect(10, 166, 279, 8);
    QTest::newRow("process") << "processButton"
                             << "&Process Selection(s)" << QRect(10, 179, 72, 14);
    QTest::newRow("progress") << "progressBar"
                              << "" << QRect(7, 59, 306, 9);
}

void WindowControlsTest::controlsHaveTheirTextsAndPlaces()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QRect, units);

    WindowUnderTest test;
    auto* control = test.window->findChild<QWidget*>(name);
    QVERIFY(control != nullptr);
    const auto dialogUnits = vorlane::app::DialogUnits::ForFont(test.window->font());
    const QRect expected = dialogUnits.Rect(units.x(), units.y(), units.width(), units.height());
    if (name == QLatin1String("hintLabel")) {
        // The centred hint keeps its line and centre, and shows its whole text.
        const QRect box = control->geometry();
        QCOMPARE(box.top(), expected.top());
        QCOMPARE(box.height(), expected.height());
        QVERIFY(box.width() >= expected.width());
        QVERIFY(box.left() >= 0 && box.right() < test.window->width());
        const int textWidth = control->fontMetrics().horizontalAdvance(text);
        QVERIFY(box.width() >= std::min(textWidth, test.window->width()));
        if (box.width() < test.window->width()) {
            QVERIFY(qAbs(box.center().x() - expected.center().x()) <= 1);
        }
    } else {
        QCOMPARE(control->geometry(), expected);
    }

    QString shown;
    if (auto* button = qobject_cast<QAbstractButton*>(control)) {
        shown = button->text();
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        shown = label->text();
        QCOMPARE(label->textFormat(), Qt::PlainText);
    } else if (auto* edit = qobject_cast<QLineEdit*>(control)) {
        shown = edit->text();
    }
    QCOMPARE(shown, text);
}

void WindowControlsTest::windowStartsAsDescribed()
{
    WindowUnderTest test;
    auto& window = *test.window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Vorlane v") + Version());
    const auto units = vorlane::app::DialogUnits::ForFont(window.font());
    QCOMPARE(window.size(), units.Size(320, 200));
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(32, 32)));
    QVERIFY(iconSizes.contains(QSize(16, 16)));

    auto* list = test.Control<QTreeWidget>("featureList");
    QCOMPARE(list->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(!list->isSortingEnabled());
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->maxLength(), 2048);

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* bar = test.Control<QProgressBar>("progressBar");
    QVERIFY(!bar->isVisible());
    QCOMPARE(bar->minimum(), 0);
    QCOMPARE(bar->maximum(), 100);
    QCOMPARE(bar->value(), 0);
    for (const char* name : {"exitButton", "browseButton", "processButton"}) {
        QVERIFY2(test.Control<QPushButton>(name)->isEnabled(), name);
    }
    QCOMPARE(window.focusWidget(), test.Control<QPushButton>("exitButton"));
}

void WindowControlsTest::tabOrderIsCreationOrder()
{
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));

    QStringList order;
    QWidget* widget = test.Control<QPushButton>("exitButton");
    do {
        if ((widget->focusPolicy() & Qt::TabFocus) && widget->isVisible() && widget->isEnabled() &&
            widget->focusProxy() == nullptr && widget->window() == test.window.get() && widget != test.window.get()) {
            order.append(widget->objectName());
        }
        widget = widget->nextInFocusChain();
    } while (widget != test.Control<QPushButton>("exitButton"));

    QCOMPARE(order, (QStringList{"exitButton", "locationEdit", "browseButton", "featureList", "processButton"}));
}

void WindowControlsTest::enterNeverClosesTheWindow_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("fileRequests");  // "..." pressed
    QTest::addColumn<int>("confirmations"); // "Process Selection(s)" pressed with a row selected
    QTest::addColumn<bool>("otherKitLoaded");

    // The field holds the other kit's folder and row 0 is selected when the key is pressed.
    QTest::newRow("Enter in the location loads it")
        << "locationEdit" << int(Qt::Key_Return) << false << -1 << 0 << 0 << true;
    QTest::newRow("keypad Enter in the location")
        << "locationEdit" << int(Qt::Key_Enter) << false << -1 << 0 << 0 << true;
    QTest::newRow("Enter in the list processes")
        << "featureList" << int(Qt::Key_Return) << false << -1 << 0 << 1 << false;
    QTest::newRow("keypad Enter in the list") << "featureList" << int(Qt::Key_Enter) << false << -1 << 0 << 1 << false;
    QTest::newRow("Enter on Process") << "processButton" << int(Qt::Key_Return) << false << -1 << 0 << 1 << false;
    QTest::newRow("Enter on ...") << "browseButton" << int(Qt::Key_Return) << false << -1 << 1 << 0 << false;
    QTest::newRow("Enter on Exit") << "exitButton" << int(Qt::Key_Return) << true << int(QDialog::Rejected) << 0 << 0
                                   << false;
    QTest::newRow("Escape in the location")
        << "locationEdit" << int(Qt::Key_Escape) << true << int(QDialog::Rejected) << 0 << 0 << false;
    QTest::newRow("Escape in the list") << "featureList" << int(Qt::Key_Escape) << true << int(QDialog::Rejected) << 0
                                        << 0 << false;
}

void WindowControlsTest::enterNeverClosesTheWindow()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, closes);
    QFETCH(int, result);
    QFETCH(int, fileRequests);
    QFETCH(int, confirmations);
    QFETCH(bool, otherKitLoaded);

    QTemporaryDir first;
    QTemporaryDir other;
    QString error;
    for (const QTemporaryDir* kit : {&first, &other}) {
        QVERIFY2(vorlane::test::WriteKit(kit->path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    }
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Choose(first.path() + QStringLiteral("/updateSite.zip"));
    test.SelectRows({0});
    test.prompts.confirmAnswer = false;
    const int requestsBefore = test.prompts.fileRequests;
    // Typed into the field only where the case is about the field.
    if (focus == QLatin1String("locationEdit")) {
        test.Type(other.path() + QLatin1Char('/'));
    }

    test.window->setResult(-1);
    auto* target = test.window->findChild<QWidget*>(focus);
    target->setFocus();
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(target, Qt::Key(key), modifiers);

    QCOMPARE(test.window->isVisible(), !closes);
    QCOMPARE(test.window->result(), result);
    QCOMPARE(test.prompts.fileRequests - requestsBefore, fileRequests);
    QCOMPARE(test.prompts.confirmations.size(), confirmations);
    QVERIFY2(test.prompts.messages.isEmpty() || fileRequests == 1,
             qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));
    const QString loaded = QString::fromStdString(test.window->Session().CurrentKit()->Location());
    QCOMPARE(loaded, (otherKitLoaded ? other.path() : first.path()) + QLatin1Char('/'));
}

void WindowControlsTest::windowGrowsWithTheSameArrangement()
{
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    const QSize base = test.window->size();
    QCOMPARE(test.window->minimumSize(), base);
    const auto geometryOf = [&](const char* name) { return test.Control<QWidget>(name)->geometry(); };
    const QStringList names{"exitButton",    "locationEdit", "locationLabel", "browseButton",  "featureList",
                            "featuresLabel", "statusLabel",  "hintLabel",     "processButton", "progressBar"};
    QMap<QString, QRect> before;
    for (const QString& name : names) {
        before.insert(name, geometryOf(qPrintable(name)));
    }

    const int dx = 200;
    const int dy = 150;
    test.window->resize(base + QSize(dx, dy));
    QTRY_COMPARE(test.window->size(), base + QSize(dx, dy));
    // The list takes the new room; the fields widen; the buttons keep their corners.
    QCOMPARE(geometryOf("featureList"), before["featureList"].adjusted(0, 0, dx, dy));
    QCOMPARE(geometryOf("locationEdit"), before["locationEdit"].adjusted(0, 0, dx, 0));
    QCOMPARE(geometryOf("statusLabel"), before["statusLabel"].adjusted(0, 0, dx, 0));
    QCOMPARE(geometryOf("progressBar"), before["progressBar"].adjusted(0, 0, dx, 0));
    QCOMPARE(geometryOf("browseButton"), before["browseButton"].translated(dx, 0));
    QCOMPARE(geometryOf("exitButton"), before["exitButton"].translated(dx, dy));
    QCOMPARE(geometryOf("processButton"), before["processButton"].translated(0, dy));
    QCOMPARE(geometryOf("hintLabel"), before["hintLabel"].adjusted(0, dy, dx, dy));
    QCOMPARE(geometryOf("locationLabel"), before["locationLabel"]);
    QCOMPARE(geometryOf("featuresLabel"), before["featuresLabel"]);

    // Back at the default size, everything is where it was; it never gets smaller.
    test.window->resize(base - QSize(50, 50));
    QTRY_COMPARE(test.window->size(), base);
    for (const QString& name : names) {
        QCOMPARE(geometryOf(qPrintable(name)), before[name]);
    }
}

void WindowControlsTest::contextMenuOpensAbout()
{
    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));

    const QPoint inside(20, 20);
    QContextMenuEvent event(QContextMenuEvent::Mouse, inside, test.window->mapToGlobal(inside));
    QApplication::sendEvent(test.window.get(), &event);

    auto* menu = test.Control<QMenu>("windowMenu");
    QVERIFY(menu != nullptr);
    QTRY_VERIFY(menu->isVisible());
    QStringList texts;
    QAction* about = nullptr;
    for (QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            texts.append(action->text());
        }
        if (action->text() == QLatin1String("&About Vorlane...")) {
            about = action;
        }
    }
    QCOMPARE(texts,
             (QStringList{"&Choose Kit...", "&Open Kit Folder", "&Restore kit from backups...", "&About Vorlane..."}));
    QVERIFY(about != nullptr);
    about->trigger();
    menu->close();
    QCOMPARE(test.prompts.aboutRequests, 1);
}

void WindowControlsTest::everyActionHasAShortcut_data()
{
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<QString>("reaches"); // "file dialog", "about", "location" or "menu"

    QTest::newRow("Ctrl+O chooses a kit") << QKeySequence(QKeySequence::Open) << "file dialog";
    QTest::newRow("F1 shows About") << QKeySequence(QKeySequence::HelpContents) << "about";
    QTest::newRow("Ctrl+L goes to the location") << QKeySequence(Qt::CTRL | Qt::Key_L) << "location";
    QTest::newRow("Shift+F10 opens the menu") << QKeySequence(Qt::SHIFT | Qt::Key_F10) << "menu";
}

void WindowControlsTest::everyActionHasAShortcut()
{
    QFETCH(QKeySequence, keys);
    QFETCH(QString, reaches);

    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(test.window.get()));
    QTest::keySequence(test.window.get(), keys);

    QCOMPARE(test.prompts.fileRequests, reaches == QLatin1String("file dialog") ? 1 : 0);
    QCOMPARE(test.prompts.aboutRequests, reaches == QLatin1String("about") ? 1 : 0);
    QCOMPARE(QApplication::focusWidget() == test.Control<QLineEdit>("locationEdit"),
             reaches == QLatin1String("location"));
    auto* menu = test.Control<QMenu>("windowMenu");
    QCOMPARE(menu->isVisible(), reaches == QLatin1String("menu"));
    menu->close();
}

void WindowControlsTest::accessibleNames()
{
    WindowUnderTest test;
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->accessibleName(), QStringLiteral("Kit location"));
    QCOMPARE(test.Control<QTreeWidget>("featureList")->accessibleName(), QStringLiteral("Optional features"));
    QCOMPARE(test.Control<QProgressBar>("progressBar")->accessibleName(), QStringLiteral("Removal progress"));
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

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    // Nothing in it is cut off.
    QVERIFY(box.VersionLabel()->width() >= box.VersionLabel()->sizeHint().width());
    QVERIFY(box.DescriptionLabel()->height() >=
            box.DescriptionLabel()->heightForWidth(box.DescriptionLabel()->width()));
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void WindowControlsTest::messageBoxShowsProgramName_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("icon");
    QTest::newRow("note") << int(vorlane::app::MessageKind::Note) << int(QMessageBox::NoIcon);
    QTest::newRow("failure") << int(vorlane::app::MessageKind::Failure) << int(QMessageBox::Warning);
}

void WindowControlsTest::messageBoxShowsProgramName()
{
    QFETCH(int, kind);
    QFETCH(int, icon);
    const QString text = QStringLiteral("Install Manifest file DOES NOT EXIST:\n     /kits/<a>/deploy/install.xml\n\n");
    const auto box = vorlane::app::MakeMessageBox(nullptr, text, vorlane::app::MessageKind(kind));
    QCOMPARE(box->windowTitle(), QStringLiteral("vorlane-window-test"));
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
        QString text = QStringLiteral("Confirm you wish to remove these installfeatures:\n");
        for (int i = 0; i < count; ++i) {
            text += QStringLiteral("     Feature number %1\n").arg(i);
        }
        const QString summary = QStringLiteral("Kit folder:\n     /kits/a/\n");
        const auto box = vorlane::app::MakeConfirmationBox(nullptr, text, summary);
        QCOMPARE(box->windowTitle(), QStringLiteral("Confirmation"));
        QVERIFY(!box->windowIcon().isNull());
        QCOMPARE(box->Text(), text);
        QVERIFY(!box->IconLabel()->pixmap().isNull());
        QCOMPARE(box->Buttons()->standardButtons(),
                 QDialogButtonBox::StandardButtons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel));
        QVERIFY(box->Buttons()->button(QDialogButtonBox::Ok)->isDefault());

        box->show();
        QVERIFY(QTest::qWaitForWindowExposed(box.get()));
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QVERIFY2(box->frameGeometry().height() <= screen.height(), qPrintable(QString::number(count)));
        QVERIFY(box->frameGeometry().width() <= screen.width());
        // The summary stays in view below the names, whole, however many there are.
        const QLabel* summaryLabel = box->SummaryLabel();
        QCOMPARE(summaryLabel->text(), summary);
        QVERIFY(summaryLabel->isVisible());
        QVERIFY(summaryLabel->height() >= summaryLabel->sizeHint().height());
        QVERIFY(summaryLabel->geometry().top() >= box->TextArea()->geometry().bottom());
        const QWidget* shown = box->TextArea()->widget();
        if (count <= 3) {
            QVERIFY(box->TextArea()->viewport()->height() >= shown->sizeHint().height());
        } else {
            QVERIFY(box->TextArea()->viewport()->height() < shown->sizeHint().height());
        }
        box->reject();
    }
}

void WindowControlsTest::fileDialogOffersFiltersAndAFolder()
{
    QTemporaryDir start;
    const auto dialog = vorlane::app::MakeKitFileDialog(nullptr, start.path());
    QCOMPARE(dialog->nameFilters(), (QStringList{"updateSite.zip (updateSite.zip)", "All Files (*)"}));
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("updateSite.zip (updateSite.zip)"));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
    QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(start.path()).canonicalPath());
    QVERIFY(!dialog->windowIcon().isNull());

    // "Choose Folder" takes the folder shown.
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
    QVERIFY(dialog->FolderButton()->isVisible());
    dialog->FolderButton()->click();
    QCOMPARE(dialog->result(), int(QDialog::Accepted));
    QVERIFY(dialog->Chosen().has_value());
    QCOMPARE(QDir(*dialog->Chosen()).canonicalPath(), QDir(start.path()).canonicalPath());
}

void WindowControlsTest::readableSizes_data()
{
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::newRow("bytes") << qint64(512) << "512 bytes";
    QTest::newRow("kibibytes") << qint64(98304) << "96.0 KiB";
    QTest::newRow("mebibytes") << qint64(2693120) << "2.6 MiB";
    QTest::newRow("gibibytes") << (qint64(3) << 30) << "3.0 GiB";
}

void WindowControlsTest::readableSizes()
{
    QFETCH(qint64, bytes);
    QFETCH(QString, shown);
    QLocale::setDefault(QLocale::c());
    QCOMPARE(vorlane::app::ReadableSize(bytes), shown);
}

QTEST_MAIN(WindowControlsTest)
#include "test_window_controls.moc"
