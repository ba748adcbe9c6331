// The start-up warning about missing archive tools in the current directory.

#include "window_test_support.h"

#include <QDir>
#include <QFile>
#include <QtTest>

class WindowStartupTest : public QObject {
    Q_OBJECT
private slots:
    void warnsOnceForMissingTools_data();
    void warnsOnceForMissingTools();
};

void WindowStartupTest::warnsOnceForMissingTools_data()
{
    QTest::addColumn<QString>("zipKind");   // "", "file" or "folder"
    QTest::addColumn<QString>("unzipKind");
    QTest::addColumn<QString>("expected");  // %1 stands for the current directory

    const QString warning = QStringLiteral(
        "\nThis program will not function correctly without the ZIP and UNZIP utilities;\n"
        "if these utilities are not in the current PATH,\nplease EXIT this program now.");
    const QString zipLine = QStringLiteral("Zip utility not found in Current Directory:   %1\n");
    const QString unzipLine = QStringLiteral("unZip utility not found in Current Directory: %1\n");

    QTest::newRow("both present") << "file" << "file" << QString();
    QTest::newRow("zip missing") << "" << "file" << zipLine + warning;
    QTest::newRow("unzip missing") << "file" << "" << unzipLine + warning;
    QTest::newRow("both missing") << "" << "" << zipLine + unzipLine + warning;
    // A folder of that name counts as present.
    QTest::newRow("zip is a folder") << "folder" << "file" << QString();
}

void WindowStartupTest::warnsOnceForMissingTools()
{
    QFETCH(QString, zipKind);
    QFETCH(QString, unzipKind);
    QFETCH(QString, expected);

    QTemporaryDir current;
    const QDir dir(current.path());
    for (const auto& [tool, kind] : {std::pair{QStringLiteral("zip"), zipKind}, std::pair{QStringLiteral("unzip"), unzipKind}}) {
        if (kind == QLatin1String("file")) {
            QFile fake(dir.filePath(tool));
            QVERIFY(fake.open(QIODevice::WriteOnly));
            fake.write("#!/bin/sh\n");
        } else if (kind == QLatin1String("folder")) {
            QVERIFY(dir.mkdir(tool));
        }
    }

    const QString currentDir = current.path() + QLatin1Char('/');
    vorlane::test::ScriptedPrompts prompts;
    vorlane::app::MainWindow window(prompts, currentDir.toStdU16String(), {});

    if (expected.isEmpty()) {
        QVERIFY(prompts.messages.isEmpty());
    } else {
        QCOMPARE(prompts.messages, QStringList{expected.arg(currentDir)});
        // Shown before the window exists, so it has no owner.
        QCOMPARE(prompts.messageParents, QList<QWidget*>{nullptr});
    }

    // A tool found here is run from here; a missing one by its bare name.
    const auto expectedTool = [&](const QString& tool, const QString& kind) {
        return kind.isEmpty() ? tool : currentDir + tool;
    };
    QCOMPARE(QString::fromStdU16String(window.Session().ZipTool()), expectedTool(QStringLiteral("zip"), zipKind));
    QCOMPARE(QString::fromStdU16String(window.Session().UnzipTool()), expectedTool(QStringLiteral("unzip"), unzipKind));

    // The program carries on normally after the warning.
    for (const char* name : {"exitButton", "browseButton", "processButton"}) {
        QVERIFY(window.findChild<QWidget*>(QString::fromLatin1(name))->isEnabled());
    }
}

QTEST_MAIN(WindowStartupTest)
#include "test_window_startup.moc"
