// Kits under folder names that are awkward for text: bytes that are not
// UTF-8, blanks, quotes, shell syntax, a line break, a leading dash. The
// window finds, shows and trims them like any other.

#include "window_test_support.h"

#include "app/chosen_path.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

using vorlane::test::WindowUnderTest;

namespace {

constexpr int kRunTimeoutMs = 120000;

bool Exists(const QByteArray& path)
{
    struct stat info {};
    return ::lstat(path.constData(), &info) == 0;
}

// Removes a folder by its bytes, which QTemporaryDir cannot do for a name Qt
// does not decode back to the same bytes.
struct RemovedByBytes {
    QByteArray path;
    ~RemovedByBytes()
    {
        std::error_code error;
        std::filesystem::remove_all(path.toStdString(), error);
    }
};

} // namespace

class WindowPathsTest : public QObject {
    Q_OBJECT
private slots:
    void kitUnderAnAwkwardName_data();
    void kitUnderAnAwkwardName();
    void namesThatLookAlikeAreNotGuessed();
};

void WindowPathsTest::kitUnderAnAwkwardName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("Latin-1 bytes") << QByteArray("caf\xe9");
    QTest::newRow("two such folders deep") << QByteArray("\xff/x\xe9");
    QTest::newRow("UTF-8") << QByteArray("caf\xc3\xa9 \xe2\x82\xac");
    QTest::newRow("blanks and quotes") << QByteArray(" it's a \"kit\" ");
    QTest::newRow("shell syntax") << QByteArray("$(touch injected) `touch injected` ;&|*?");
    QTest::newRow("a line break") << QByteArray("line\nbreak");
    QTest::newRow("a leading dash") << QByteArray("-kit");
}

void WindowPathsTest::kitUnderAnAwkwardName()
{
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    QTemporaryDir tempRoot;
    QString error;
    const QString written = dir.path() + QStringLiteral("/kit");
    QVERIFY2(vorlane::test::WriteKit(written, vorlane::test::StandardKit(), &error), qPrintable(error));
    // Qt cannot name such a folder, so the kit is moved there by its bytes.
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    const QByteArray kit = base + name + '/';
    const RemovedByBytes cleanup{base + name.left(name.indexOf('/') < 0 ? name.size() : name.indexOf('/'))};
    if (name.contains('/')) {
        QCOMPARE(::mkdir(cleanup.path.constData(), 0700), 0);
    }
    QCOMPARE(std::rename(QFile::encodeName(written).constData(), kit.left(kit.size() - 1).constData()), 0);

    WindowUnderTest test;
    test.window->Controller().Session().SetTempRoot(
        QFile::encodeName(tempRoot.path() + QLatin1Char('/')).toStdString());
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    // What a file dialog hands over: the path as Qt shows it.
    test.Choose(vorlane::app::ShownPath((kit + "updateSite.zip").toStdString()));
    QCOMPARE(test.prompts.messages, QStringList());
    QCOMPARE(test.RowIds(), (QStringList{"com.example.charts", "com.example.editor", "com.example.spell",
                                         "com.example.unknown", "com.example.upper"}));
    QCOMPARE(test.Control<QLineEdit>("locationEdit")->text(), vorlane::app::ShownPath(kit.toStdString()));

    test.SelectRows({0});
    QSignalSpy finished(&test.window->Controller(), &vorlane::app::WindowController::TrimFinished);
    test.Control<QPushButton>("processButton")->click();
    QVERIFY(finished.wait(kRunTimeoutMs));
    QCOMPARE(test.prompts.messages, QStringList());
    QCOMPARE((qvariant_cast<vorlane::JobStatus>(finished.constFirst().constFirst()) == vorlane::JobStatus::Completed),
             true);
    QVERIFY(Exists(kit + "Copy of updateSite.zip"));
    QVERIFY(Exists(kit + "deploy/Copy of install.xml"));
    QVERIFY(Exists(kit + "updateSite.zip"));
    QVERIFY(!Exists(base + "injected"));
}

// Two names that Qt shows alike: the window takes neither for the other and
// says that nothing is there.
void WindowPathsTest::namesThatLookAlikeAreNotGuessed()
{
    QTemporaryDir dir;
    QString error;
    const QString written = dir.path() + QStringLiteral("/kit");
    QVERIFY2(vorlane::test::WriteKit(written, vorlane::test::StandardKit(), &error), qPrintable(error));
    const QByteArray base = QFile::encodeName(dir.path()) + '/';
    const RemovedByBytes cleanup{base + "caf\xe9"};
    const RemovedByBytes cleanupTwin{base + "caf\xe8"};
    QCOMPARE(std::rename(QFile::encodeName(written).constData(), (base + "caf\xe9").constData()), 0);
    QCOMPARE(::mkdir((base + "caf\xe8").constData(), 0700), 0);

    WindowUnderTest test;
    test.Choose(vorlane::app::ShownPath((base + "caf\xe9/updateSite.zip").toStdString()));
    QCOMPARE(test.prompts.messages.size(), 1);
    QVERIFY2(test.prompts.messages.constFirst().startsWith(QStringLiteral("No such folder: ")),
             qPrintable(test.prompts.messages.constFirst()));
    QVERIFY(test.RowIds().isEmpty());
}

QTEST_MAIN(WindowPathsTest)
#include "test_window_paths.moc"
