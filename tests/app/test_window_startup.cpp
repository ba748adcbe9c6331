// The start-up warning about archive tools not on PATH: only the tools engine
// runs them, so only it warns; a tool in the current directory is never taken.

#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class WindowStartupTest : public QObject {
    Q_OBJECT
private slots:
    void warnsOnlyForAToolFoundNowhere_data();
    void warnsOnlyForAToolFoundNowhere();
};

void WindowStartupTest::warnsOnlyForAToolFoundNowhere_data()
{
    QTest::addColumn<bool>("toolsEngine");
    QTest::addColumn<QString>("zipPlace"); // "here", "here as folder", "path" or "nowhere"
    QTest::addColumn<QString>("unzipPlace");
    QTest::addColumn<QString>("expected"); // %1 stands for the PATH folder

    const QString warning =
        QStringLiteral("Folders searched: %1\n"
                       "\nThe tools engine runs zip and unzip from PATH and cannot remove anything without them.\n"
                       "Put them on PATH, or use the direct engine (the default), which needs neither.");
    const QString zipLine = QStringLiteral("Zip utility not found on PATH.\n");
    const QString unzipLine = QStringLiteral("Unzip utility not found on PATH.\n");

    QTest::newRow("both here only") << true << "here"
                                    << "here" << zipLine + unzipLine + warning;
    QTest::newRow("zip is a folder here") << true << "here as folder"
                                          << "path" << zipLine + warning;
    QTest::newRow("both on PATH") << true << "path"
                                  << "path" << QString();
    QTest::newRow("zip here, unzip on PATH") << true << "here"
                                             << "path" << zipLine + warning;
    QTest::newRow("zip nowhere") << true << "nowhere"
                                 << "path" << zipLine + warning;
    QTest::newRow("unzip nowhere") << true << "path"
                                   << "nowhere" << unzipLine + warning;
    QTest::newRow("both nowhere") << true << "nowhere"
                                  << "nowhere" << zipLine + unzipLine + warning;
    // The default engine needs neither tool: nothing to say.
    QTest::newRow("direct engine, both nowhere") << false << "nowhere"
                                                 << "nowhere" << QString();
    QTest::newRow("direct engine, zip here") << false << "here"
                                             << "nowhere" << QString();
}

void WindowStartupTest::warnsOnlyForAToolFoundNowhere()
{
    QFETCH(bool, toolsEngine);
    QFETCH(QString, zipPlace);
    QFETCH(QString, unzipPlace);
    QFETCH(QString, expected);

    QTemporaryDir current;
    QTemporaryDir pathFolder;
    for (const auto& [tool, place] :
         {std::pair{QStringLiteral("zip"), zipPlace}, std::pair{QStringLiteral("unzip"), unzipPlace}}) {
        if (place == QLatin1String("here as folder")) {
            QVERIFY(QDir(current.path()).mkdir(tool));
        } else if (place != QLatin1String("nowhere")) {
            const QDir dir(place == QLatin1String("here") ? current.path() : pathFolder.path());
            QFile fake(dir.filePath(tool));
            QVERIFY(fake.open(QIODevice::WriteOnly));
            fake.write("#!/bin/sh\n");
            fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
    }
    const QByteArray savedPath = qgetenv("PATH");
    qputenv("PATH", pathFolder.path().toLocal8Bit());

    // The program starts in the folder that holds the tools "here".
    const QString startedIn = QDir::currentPath();
    QVERIFY(QDir::setCurrent(current.path()));
    vorlane::test::ScriptedPrompts prompts;
    vorlane::app::MainWindow window(prompts, {});
    window.Controller().SetEngine(toolsEngine ? vorlane::EngineKind::Tools : vorlane::EngineKind::Direct);
    QVERIFY(QDir::setCurrent(startedIn));
    qputenv("PATH", savedPath);

    if (expected.isEmpty()) {
        QVERIFY2(prompts.messages.isEmpty(), qPrintable(prompts.messages.join(QLatin1Char('\n'))));
    } else {
        QCOMPARE(prompts.messages, QStringList{expected.arg(pathFolder.path() + QLatin1Char('/'))});
        // Shown before the window exists, so it has no owner.
        QCOMPARE(prompts.messageParents, QList<QWidget*>{nullptr});
    }

    // Always the bare name, looked up on PATH when a run starts.
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(window.Controller().Session().ZipTool())),
             QStringLiteral("zip"));
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(window.Controller().Session().UnzipTool())),
             QStringLiteral("unzip"));

    // The program carries on normally after the warning.
    for (const char* name : {"browseButton", "processButton"}) {
        QVERIFY(window.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled());
    }
}

QTEST_MAIN(WindowStartupTest)
#include "test_window_startup.moc"
