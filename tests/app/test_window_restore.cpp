// "Restore kit from backups...": offered only for a kit with backups, it
// confirms what goes back, restores on the worker and reads the kit again.

#include "window_test_support.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <map>

using vorlane::test::WindowUnderTest;

namespace {

constexpr int kRunTimeoutMs = 120000;

QString Folder(const QTemporaryDir& dir) { return dir.path() + QLatin1Char('/'); }

// Every file below folder, hidden ones too, with its bytes.
std::map<QString, QByteArray> FilesOf(const QString& folder)
{
    std::map<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        files[path.mid(folder.size())] = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable");
    }
    return files;
}

// The restore entry as the context menu shows it, after the menu was opened.
QAction* RestoreEntry(WindowUnderTest& test)
{
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), test.window->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(test.window.get(), &event);
    auto* menu = test.window->findChild<QMenu*>(QStringLiteral("windowMenu"));
    menu->close();
    for (QAction* action : menu->actions()) {
        if (action->text() == QStringLiteral("&Restore kit from backups...")) {
            return action;
        }
    }
    return nullptr;
}

} // namespace

class WindowRestoreTest : public QObject {
    Q_OBJECT
private slots:
    void restoreAfterARemovalBringsTheKitAndTheListBack();
};

void WindowRestoreTest::restoreAfterARemovalBringsTheKitAndTheListBack()
{
    QTemporaryDir kit;
    QTemporaryDir tempRoot;
    QString error;
    QVERIFY2(vorlane::test::WriteKit(kit.path(), vorlane::test::StandardKit(), &error), qPrintable(error));
    const auto original = FilesOf(Folder(kit));

    WindowUnderTest test;
    test.window->Session().SetTempRoot((tempRoot.path() + QLatin1Char('/')).toStdU16String());
    test.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(test.window.get()));
    test.Choose(Folder(kit) + QStringLiteral("updateSite.zip"));
    const QStringList rows = test.RowTexts();
    QAction* restore = RestoreEntry(test);
    QVERIFY(restore != nullptr);
    QVERIFY2(!restore->isEnabled(), "a kit without backups has nothing to restore");

    test.SelectRows({0, 2});
    QSignalSpy removed(test.window.get(), &vorlane::app::MainWindow::RemovalFinished);
    test.Control<QPushButton>("processButton")->click();
    QVERIFY(removed.wait(kRunTimeoutMs));
    QCOMPARE(removed.takeFirst().at(0).toBool(), true);
    QCOMPARE(test.RowTexts().size(), rows.size() - 2);

    restore = RestoreEntry(test);
    QVERIFY(restore->isEnabled());
    test.prompts.confirmAnswer = false;
    restore->trigger();
    QCOMPARE(test.prompts.confirmations.size(), 2);
    const QString asked = test.prompts.confirmations.last();
    QVERIFY2(asked.startsWith(QStringLiteral("Undo the removal of:\n")), qPrintable(asked));
    QVERIFY2(asked.contains(Folder(kit) + QStringLiteral("Copy of updateSite.zip  ->  ") + Folder(kit) +
                            QStringLiteral("updateSite.zip")),
             qPrintable(asked));
    QVERIFY(!test.window->IsRunning());

    test.prompts.confirmAnswer = true;
    QSignalSpy restored(test.window.get(), &vorlane::app::MainWindow::RestoreFinished);
    restore->trigger();
    QVERIFY(test.window->IsRunning());
    QVERIFY(!test.Control<QPushButton>("exitButton")->isEnabled());
    QVERIFY(restored.wait(kRunTimeoutMs));
    QCOMPARE(restored.takeFirst().at(0).toBool(), true);
    QVERIFY2(test.prompts.messages.isEmpty(), qPrintable(test.prompts.messages.join(QLatin1Char('\n'))));

    QCOMPARE(test.RowTexts(), rows);
    QCOMPARE(test.Control<QLabel>("statusLabel")->text(), QStringLiteral("The kit was restored from its backups."));
    QVERIFY(test.Control<QPushButton>("processButton")->isEnabled());
    QVERIFY(FilesOf(Folder(kit)) == original);
    QVERIFY(!RestoreEntry(test)->isEnabled());
}

QTEST_MAIN(WindowRestoreTest)
#include "test_window_restore.moc"
