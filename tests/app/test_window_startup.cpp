// The start-up warning about archive tools not on PATH: a tool in the
// current directory is never taken.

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
    QTest::addColumn<QString>("zipPlace"); // "here", "here as folder", "path" or "nowhere"
    QTest::addColumn<QString>("unzipPlace");
    QTest::addColumn<QString>("expected"); // %1 stands for the PATH folder

    const QString warning =
        QStringLiteral("Folders searched: %1\n"
                       "\nThis program will not function correctly without the ZIP and UNZIP utilities;\n"
                       "if these utilities are not in the current PATH,\nplease EXIT this program now.");
    const QString zipLine = QStringLiteral("Zip utility not found on PATH.\n");
    const QString unzipLine = QStringLiteral("unZip utility not found on PATH.\n");

    QTest::newRow("both here only") << "here"
                                    << "here" << zipLine + unzipLine + warning;
    QTest::newRow("zip is a folder here") << "here as folder"
                                          << "path" << zipLine + warning;
    QTest::newRow("both on PATH") << "path"
                                  << "path" << QString();
    QTest::newRow("zip here, unzip on PATH") << "here"
                                             << "path" << zipLine + warning;
    QTest::newRow("zip nowhere") << "nowhere"
                                 << "path" << zipLine + warning;
    QTest::newRow("unzip nowhere") << "path"
                                   << "nowhere" << unzipLine + warning;
    QTest::newRow("both nowhere") << "nowhere"
                                  << "nowhere" << zipLine + unzipLine + warning;
}

void WindowStartupTest::warnsOnlyForAToolFoundNowhere()
{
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
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(window.Session().ZipTool())), QStringLiteral("zip"));
    QCOMPARE(QFile::decodeName(QByteArray::fromStdString(window.Session().UnzipTool())), QStringLiteral("unzip"));

    // The program carries on normally after the warning.
    for (const char* name : {"browseButton", "processButton"}) {
        QVERIFY(window.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled());
    }
}

QTEST_MAIN(WindowStartupTest)
#include "test_window_startup.moc"
