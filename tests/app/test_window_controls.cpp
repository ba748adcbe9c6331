// The window's controls, boxes and keys as a user meets them.

#include "window_test_support.h"

#include "app/about_box.h"
#include "app/confirmation_box.h"
#include "app/dialog_units.h"
#include "app/feature_list_delegate.h"
#include "app/user_prompts.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QtTest>

using vorlane::test::WindowUnderTest;

class WindowControlsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QCoreApplication::setApplicationName(QStringLiteral("vorlane")); }

    void dialogUnitsRoundToNearestPixel();
    void controlsHaveTheirTextsAndPlaces_data();
    void controlsHaveTheirTextsAndPlaces();
    void windowStartsAsDescribed();
    void tabOrderIsCreationOrder();
    void keysThatEndTheProgram_data();
    void keysThatEndTheProgram();
    void contextMenuOpensAbout();
    void aboutBoxContents();
    void messageBoxShowsProgramName();
    void confirmationFitsOnScreen();
    void fileDialogOffersBothFilters();
    void sizesLineUpAtTabStop();
};

void WindowControlsTest::dialogUnitsRoundToNearestPixel()
{
    const vorlane::app::DialogUnits units(6, 13);
    QCOMPARE(units.X(320), 480);
    QCOMPARE(units.Y(200), 325);
    QCOMPARE(units.X(1), 2);  // 1.5 rounds up
    QCOMPARE(units.X(3), 5);  // 4.5 rounds up
    QCOMPARE(units.Y(3), 5);  // 4.875
    QCOMPARE(units.Y(5), 8);  // 8.125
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

    QTest::newRow("exit") << "exitButton" << "&Exit" << QRect(260, 179, 50, 14);
    QTest::newRow("location") << "locationEdit" << "" << QRect(10, 25, 279, 14);
    QTest::newRow("location label") << "locationLabel" << "Select Location of updateSite.zip:" << QRect(9, 14, 155, 9);
    QTest::newRow("browse") << "browseButton" << "..." << QRect(293, 24, 18, 15);
    QTest::newRow("list") << "featureList" << "" << QRect(10, 86, 279, 75);
    QTest::newRow("features label") << "featuresLabel" << "Optional Features:" << QRect(9, 74, 155, 8);
    QTest::newRow("status") << "statusLabel" << "" << QRect(9, 44, 304, 11);
    QTest::newRow("hint") << "hintLabel"
                          << "Select one or more features to remove from  updateSite.zip (use CTRL or SHIFT keys)"
                          << QRect(10, 166, 279, 8);
    QTest::newRow("process") << "processButton" << "&Process Selection(s)" << QRect(10, 179, 72, 14);
    QTest::newRow("progress") << "progressBar" << "" << QRect(7, 59, 306, 9);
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
    QCOMPARE(window.windowTitle(), QStringLiteral("Vorlane v1.1"));
    const auto units = vorlane::app::DialogUnits::ForFont(window.font());
    QCOMPARE(window.size(), units.Size(320, 200));
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

    const QList<QSize> iconSizes = window.windowIcon().availableSizes();
    QVERIFY(iconSizes.contains(QSize(32, 32)));
    QVERIFY(iconSizes.contains(QSize(16, 16)));

    auto* list = test.Control<QListWidget>("featureList");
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

void WindowControlsTest::keysThatEndTheProgram_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("messages");

    QTest::newRow("Enter in the location") << "locationEdit" << int(Qt::Key_Return) << true << int(QDialog::Accepted) << 0;
    QTest::newRow("keypad Enter in the list") << "featureList" << int(Qt::Key_Enter) << true << int(QDialog::Accepted) << 0;
    QTest::newRow("Escape") << "locationEdit" << int(Qt::Key_Escape) << true << int(QDialog::Rejected) << 0;
    QTest::newRow("Enter on Exit") << "exitButton" << int(Qt::Key_Return) << true << int(QDialog::Rejected) << 0;
    // Enter on a push button presses that button and nothing else.
    QTest::newRow("Enter on Process") << "processButton" << int(Qt::Key_Return) << false << -1 << 1;
}

void WindowControlsTest::keysThatEndTheProgram()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(bool, ends);
    QFETCH(int, result);
    QFETCH(int, messages);

    WindowUnderTest test;
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.window->setResult(-1);
    auto* target = test.window->findChild<QWidget*>(focus);
    target->setFocus();
    const Qt::KeyboardModifiers modifiers = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
    QTest::keyClick(target, Qt::Key(key), modifiers);

    QCOMPARE(test.window->isVisible(), !ends);
    QCOMPARE(test.window->result(), result);
    QCOMPARE(test.prompts.messages.size(), messages);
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
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().constFirst()->text(), QStringLiteral("&About Vorlane..."));
    menu->actions().constFirst()->trigger();
    menu->close();
    QCOMPARE(test.prompts.aboutRequests, 1);
}

void WindowControlsTest::aboutBoxContents()
{
    vorlane::app::AboutBox box(nullptr);
    QCOMPARE(box.windowTitle(), QStringLiteral("About Vorlane"));
    const auto units = vorlane::app::DialogUnits::ForFont(box.font());
    QCOMPARE(box.size(), units.Size(235, 55));
    QCOMPARE(box.VersionLabel()->text(), QStringLiteral("Vorlane Version 1.1"));
    QCOMPARE(box.VersionLabel()->geometry(), units.Rect(40, 10, 119, 8));
    QCOMPARE(box.IconLabel()->geometry(), units.Rect(11, 17, 20, 20));
    QVERIFY(!box.IconLabel()->pixmap().isNull());
    QCOMPARE(box.OkButton()->text(), QStringLiteral("OK"));
    QCOMPARE(box.OkButton()->geometry(), units.Rect(178, 7, 50, 14));
    QVERIFY(box.OkButton()->isDefault());

    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QTest::keyClick(&box, Qt::Key_Return);
    QVERIFY(!box.isVisible());
    QCOMPARE(box.result(), int(QDialog::Accepted));
}

void WindowControlsTest::messageBoxShowsProgramName()
{
    const QString text = QStringLiteral("Install Manifest file DOES NOT EXIST:\n     /kits/<a>/deploy/install.xml\n\n");
    const auto box = vorlane::app::MakeMessageBox(nullptr, text);
    QCOMPARE(box->windowTitle(), QStringLiteral("vorlane"));
    QCOMPARE(box->text(), text);
    QCOMPARE(box->textFormat(), Qt::PlainText);
    QCOMPARE(box->icon(), QMessageBox::NoIcon);
    QCOMPARE(box->standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
}

void WindowControlsTest::confirmationFitsOnScreen()
{
    // A handful of names is shown whole; hundreds scroll inside a box that fits.
    for (const int count : {1, 3, 400}) {
        QString text = QStringLiteral("Confirm you wish to remove these installfeatures:\n");
        for (int i = 0; i < count; ++i) {
            text += QStringLiteral("     Feature number %1\n").arg(i);
        }
        const auto box = vorlane::app::MakeConfirmationBox(nullptr, text);
        QCOMPARE(box->windowTitle(), QStringLiteral("Confirmation"));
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
        const QWidget* shown = box->TextArea()->widget();
        if (count <= 3) {
            QVERIFY(box->TextArea()->viewport()->height() >= shown->sizeHint().height());
        } else {
            QVERIFY(box->TextArea()->viewport()->height() < shown->sizeHint().height());
        }
        box->reject();
    }
}

void WindowControlsTest::fileDialogOffersBothFilters()
{
    const auto dialog = vorlane::app::MakeKitFileDialog(nullptr);
    QCOMPARE(dialog->nameFilters(), (QStringList{"ALL Files (*.*) (*)", "All Files (*.*) (*)"}));
    // The pattern in the last parentheses is "*"; the entry shows only its name.
    QCOMPARE(dialog->selectedNameFilter(), QStringLiteral("ALL Files (*.*)"));
    QVERIFY(dialog->testOption(QFileDialog::HideNameFilterDetails));
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->fileMode(), QFileDialog::AnyFile);
}

void WindowControlsTest::sizesLineUpAtTabStop()
{
    const QFont font = QApplication::font();
    const qreal tab = 120;
    const auto sizeStart = [&](const QString& name) {
        const QString text = name + QStringLiteral("\t(2048 bytes uncompressed)");
        const auto layout = vorlane::app::LayOutRowText(text, font, tab);
        return layout->lineAt(0).cursorToX(int(name.size()) + 1);
    };
    QCOMPARE(sizeStart(QStringLiteral("Spell")), tab);
    QCOMPARE(sizeStart(QStringLiteral("Spell checker")), tab);
    // A name reaching past the first stop moves its size to the next one.
    const QString longName = QStringLiteral("A very long installfeature name indeed");
    QVERIFY(QFontMetrics(font).horizontalAdvance(longName) > tab);
    QVERIFY(QFontMetrics(font).horizontalAdvance(longName) < 2 * tab);
    QCOMPARE(sizeStart(longName), 2 * tab);

    // The window's list uses the stop of 120 dialog units.
    WindowUnderTest test;
    auto* list = test.Control<QListWidget>("featureList");
    auto* delegate = dynamic_cast<vorlane::app::FeatureListDelegate*>(list->itemDelegate());
    QVERIFY(delegate != nullptr);
    QCOMPARE(delegate->TabDistance(), vorlane::app::DialogUnits::ForFont(test.window->font()).X(120));
}

QTEST_MAIN(WindowControlsTest)
#include "test_window_controls.moc"
