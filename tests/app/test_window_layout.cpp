// The window fits the screen whatever it shows: run once per scale factor
// (QT_SCALE_FACTOR) on a 1280 x 1024 screen, with contents that used to
// stretch it.

#include "window_test_support.h"

#include "app/plan_pane.h"
#include "app/status_line.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTreeWidget>
#include <QtTest>

using vorlane::test::WindowUnderTest;

namespace {

constexpr int kRows = 300;

// 300 installfeatures whose requirements match no file of the archive, so
// that each chosen one adds a line to the plan pane.
vorlane::test::KitRecipe ManyRows()
{
    vorlane::test::KitRecipe recipe;
    for (int i = 0; i < kRows; ++i) {
        const QString number = QString::number(i).rightJustified(3, QLatin1Char('0'));
        recipe.features.append({QStringLiteral("com.example.f") + number,
                                QStringLiteral("Optional component number %1 with a long name").arg(number),
                                QStringLiteral("true"),
                                {},
                                {{QStringLiteral("org.sample.f%1.feature").arg(number), 1}}});
    }
    recipe.siteFiles = {QStringLiteral("site.xml")};
    return recipe;
}

// The widget's place on the screen, in logical pixels.
QRect OnScreen(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

} // namespace

class WindowLayoutTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void windowFitsTheScreen_data();
    void windowFitsTheScreen();

private:
    QTemporaryDir m_kit;
};

void WindowLayoutTest::initTestCase()
{
    QString error;
    QVERIFY2(vorlane::test::WriteKit(m_kit.path(), ManyRows(), &error), qPrintable(error));
}

void WindowLayoutTest::windowFitsTheScreen_data()
{
    QTest::addColumn<int>("chosen");         // rows chosen once the kit is loaded
    QTest::addColumn<int>("pathLength");     // a mistyped path of this length chosen afterwards, if not 0
    QTest::addColumn<QSize>("placedBefore"); // the size the window had at its last close, if valid

    QTest::newRow("first start, no kit") << 0 << 0 << QSize();
    QTest::newRow("300 rows") << 0 << 0 << QSize();
    QTest::newRow("299 chosen rows") << 299 << 0 << QSize();
    QTest::newRow("4 chosen rows") << 4 << 0 << QSize();
    QTest::newRow("a 234-character path") << 0 << 234 << QSize();
    QTest::newRow("many rows and a long path") << 299 << 600 << QSize();
    QTest::newRow("last closed larger than the screen") << 0 << 0 << QSize(3000, 2500);
}

void WindowLayoutTest::windowFitsTheScreen()
{
    QFETCH(int, chosen);
    QFETCH(int, pathLength);
    QFETCH(QSize, placedBefore);

    if (placedBefore.isValid()) {
        WindowUnderTest earlier;
        earlier.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(earlier.window.get()));
        earlier.window->setGeometry(QRect(QPoint(-200, 900), placedBefore));
        QVERIFY(earlier.window->close());
    }
    WindowUnderTest test(true, placedBefore.isValid() ? vorlane::test::Settings::Kept : vorlane::test::Settings::Fresh);
    auto& window = *test.window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QScreen* screen = window.screen();
    QVERIFY(screen != nullptr);
    const QRect available = screen->availableGeometry();
    QCOMPARE(available.width(), qRound(1280 / screen->devicePixelRatio()));

    if (QString::fromLatin1(QTest::currentDataTag()) != QLatin1String("first start, no kit")) {
        window.Controller().ChooseKit(m_kit.path());
        QCOMPARE(window.Controller().Rows().size(), std::size_t(kRows));
    }
    if (chosen > 0) {
        test.SelectRows([chosen] {
            QList<int> rows;
            for (int row = 0; row < chosen; ++row) {
                rows.append(row);
            }
            return rows;
        }());
        QTRY_VERIFY(!window.Controller().PlanPending() && window.Controller().CurrentPlan().has_value());
        QCOMPARE(window.Controller().CurrentPlan()->withoutFiles.size(), std::size_t(chosen));
    }
    if (pathLength > 0) {
        const QString path = QStringLiteral("/no/such/") + QString(pathLength - 9, QLatin1Char('x'));
        window.Controller().ChooseKit(path);
        auto* status = test.Control<vorlane::app::StatusLine>("statusLabel");
        QVERIFY(status->text().contains(path));
        QTRY_VERIFY(status->IsElided());
        QCOMPARE(status->toolTip(), status->text());
    }
    QCoreApplication::processEvents();

    // The content never sets the window's size: its minimum stays small
    // (logical pixels), the window on the screen.
    const QSize minimum = window.minimumSizeHint().expandedTo(window.minimumSize());
    QVERIFY2(minimum.width() <= 1024 && minimum.height() <= 768,
             qPrintable(QStringLiteral("%1 x %2").arg(minimum.width()).arg(minimum.height())));
    QVERIFY2(minimum.width() <= available.width() && minimum.height() <= available.height(),
             qPrintable(QStringLiteral("%1 x %2").arg(minimum.width()).arg(minimum.height())));
    QVERIFY2(available.contains(window.frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3 x %4")
                                                                        .arg(window.frameGeometry().x())
                                                                        .arg(window.frameGeometry().y())
                                                                        .arg(window.frameGeometry().width())
                                                                        .arg(window.frameGeometry().height())));

    // Every control is inside the screen, the last ones too.
    for (const char* name : {"locationEdit", "browseButton", "statusLabel", "filterEdit", "featureList", "planPane",
                             "hintLabel", "processButton"}) {
        const auto* control = test.Control<QWidget>(name);
        QVERIFY2(control != nullptr && control->isVisible(), name);
        QVERIFY2(available.contains(OnScreen(control)), name);
        QVERIFY2(control->width() > 0 && control->height() > 0, name);
    }
    QVERIFY(available.contains(OnScreen(window.menuBar())));

    // The plan pane scrolls what it cannot show.
    auto* pane = test.Control<vorlane::app::PlanPane>("planPane");
    const QWidget* text = pane->TextArea()->widget();
    if (chosen > 100) {
        QVERIFY(text->height() > pane->TextArea()->viewport()->height());
    }
}

QTEST_MAIN(WindowLayoutTest)
#include "test_window_layout.moc"
