// Choosing a kit with "..." and the list of optional installfeatures.

#include "window_test_support.h"

#include "app/feature_list_delegate.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QListWidget>
#include <QtTest>

using vorlane::test::KitRecipe;
using vorlane::test::WindowUnderTest;

namespace {

const QString kReading = QStringLiteral("Reading and processing install manifest.");

QString Folder(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

} // namespace

class WindowKitTest : public QObject {
    Q_OBJECT
private slots:
    void listsOptionalFeaturesInIdOrder();
    void anyFileOfTheFolderChoosesTheKit_data();
    void anyFileOfTheFolderChoosesTheKit();
    void incompleteFolderIsReported_data();
    void incompleteFolderIsReported();
    void unreadableManifestIsReported();
    void secondKitReplacesFirst();
    void failedChoiceLeavesNoKit();
    void cancelledDialogKeepsTheKit();
};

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
    QCOMPARE(test.RowIds(), (QStringList{"com.example.charts", "com.example.editor", "com.example.spell",
                                         "com.example.unknown", "com.example.upper"}));

    QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), Folder(kit));
    QCOMPARE(test.Control<QLabel>("locationLabel")->text(), QStringLiteral("Location of UpdateSite.zip:"));
    QCOMPARE(test.Control<QLabel>("statusLabel")->text(), QString());
    QVERIFY(test.window->Session().CurrentKit() != nullptr);

    // The window passes every properties line it reads to its trace.
    QStringList traced;
    for (const auto& line : test.traced) {
        traced.append(QString::fromStdU16String(line));
    }
    QVERIFY(traced.contains(QStringLiteral("spell.name=Spell checker")));
    QVERIFY(traced.contains(QStringLiteral("# texts of the test kit")));
}

void WindowKitTest::anyFileOfTheFolderChoosesTheKit_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("the archive") << "updateSite.zip";
    QTest::newRow("another file") << "deploy/../readme.txt";
    QTest::newRow("a name that does not exist") << "typed-in-name";
}

void WindowKitTest::anyFileOfTheFolderChoosesTheKit()
{
    QFETCH(QString, file);
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    WindowUnderTest test;
    test.Choose(Folder(kit) + file);
    QCOMPARE(test.RowTexts().size(), 5);
    QVERIFY(test.prompts.messages.isEmpty());
    QVERIFY(test.Control<QLineEdit>("locationEdit")->text().endsWith(QLatin1Char('/')));
}

void WindowKitTest::incompleteFolderIsReported_data()
{
    QTest::addColumn<bool>("withManifest");
    QTest::addColumn<bool>("withArchive");
    QTest::addColumn<QString>("expected"); // %1 stands for the folder

    const QString manifestLine = QStringLiteral("Install Manifest file DOES NOT EXIST:\n     %1deploy/install.xml\n\n");
    const QString archiveLine = QStringLiteral("updateSite.zip file  DOES NOT EXIST:\n     %1updateSite.zip\n\n");
    const QString closing = QStringLiteral("Please choose correct directory location.");
    QTest::newRow("no manifest") << false << true << manifestLine + closing;
    QTest::newRow("no archive") << true << false << archiveLine + closing;
    QTest::newRow("neither") << false << false << manifestLine + archiveLine + closing;
}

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
    QVERIFY(test.RowTexts().isEmpty());
    QVERIFY(test.window->Session().CurrentKit() == nullptr);
    QCOMPARE(test.Control<QLabel>("statusLabel")->text(), kReading);
    QCOMPARE(test.Control<QLabel>("locationLabel")->text(), QStringLiteral("Location of UpdateSite.zip:"));
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), Folder(kit));
}

void WindowKitTest::unreadableManifestIsReported()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    QFile manifest(Folder(kit) + QStringLiteral("deploy/install.xml"));
    QVERIFY(manifest.open(QIODevice::WriteOnly | QIODevice::Truncate));
    manifest.write("<install><installfeature id=\"a\" name=\"A\" show=\"true\">");
    manifest.close();

    // An empty list without a word would look like a kit with nothing to remove.
    WindowUnderTest test;
    test.Choose(Folder(kit) + QStringLiteral("updateSite.zip"));
    QCOMPARE(test.prompts.messages.size(), 1);
    QVERIFY(test.prompts.messages.constFirst().contains(Folder(kit) + QStringLiteral("deploy/install.xml")));
    QVERIFY(test.RowTexts().isEmpty());
    QVERIFY(test.window->Session().CurrentKit() == nullptr);
}

void WindowKitTest::secondKitReplacesFirst()
{
    QTemporaryDir first;
    QTemporaryDir second;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(first.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    // The second kit shares one id with another name, and its own texts.
    KitRecipe other;
    other.features = {
        {QStringLiteral("com.example.spell"), QStringLiteral("%spell.name"), QStringLiteral("true"), {},
         {{QStringLiteral("org.other.spell.feature"), 7}}},
        {QStringLiteral("com.other.maps"), QStringLiteral("Maps"), QStringLiteral("true"), {},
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
    QCOMPARE(test.RowTexts(), (QStringList{"Orthography\t(7168 bytes uncompressed)", "Maps\t(1024 bytes uncompressed)"}));
    QCOMPARE(test.RowIds(), (QStringList{"com.example.spell", "com.other.maps"}));
    QCOMPARE(QString::fromStdString(test.window->Session().CurrentKit()->Location()), Folder(second));
}

void WindowKitTest::failedChoiceLeavesNoKit()
{
    QTemporaryDir good;
    QTemporaryDir empty;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(good.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    WindowUnderTest test;
    test.Choose(Folder(good) + QStringLiteral("updateSite.zip"));
    QCOMPARE(test.RowTexts().size(), 5);
    test.Choose(Folder(empty) + QStringLiteral("anything"));

    QCOMPARE(test.prompts.messages.size(), 1);
    QVERIFY(test.prompts.messages.constFirst().startsWith(QStringLiteral("Install Manifest file DOES NOT EXIST:")));
    QVERIFY(test.RowTexts().isEmpty());
    QVERIFY(test.window->Session().CurrentKit() == nullptr);
}

void WindowKitTest::cancelledDialogKeepsTheKit()
{
    QTemporaryDir kit;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));

    WindowUnderTest test;
    test.Choose(Folder(kit) + QStringLiteral("updateSite.zip"));
    const QStringList rows = test.RowTexts();
    test.Control<QLineEdit>("locationEdit")->setText(QStringLiteral("/typed/elsewhere/"));

    test.Control<QPushButton>("browseButton")->click(); // no file queued: the dialog is cancelled

    QCOMPARE(test.prompts.fileRequests, 2);
    QCOMPARE(test.prompts.messages, QStringList{QStringLiteral("No File Selected!")});
    QCOMPARE(test.RowTexts(), rows);
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), QStringLiteral("/typed/elsewhere/"));
    QCOMPARE(QString::fromStdString(test.window->Session().CurrentKit()->Location()), Folder(kit));
}

QTEST_MAIN(WindowKitTest)
#include "test_window_kit.moc"
