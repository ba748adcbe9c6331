// The window's plan pane on a kit of 300 installfeatures and 12,000 archive
// entries: the time from a change of the selection (Select All, Select None,
// one row) to the pane showing the new plan, through the list, the
// controller and the planning thread. The aim is 50 ms or less.
// Usage: bench_window_plan (needs zip on PATH; runs on the offscreen platform)

#include "app/main_window.h"
#include "app/plan_pane.h"
#include "app/user_prompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <cstdio>
#include <functional>

namespace {

constexpr int kFeatures = 300;
constexpr int kEntriesPerFeature = 40;
// It divides the sums in main and also numbers the row that a round touches, rows 0 to 9 here, so
// it must not exceed kFeatures.
constexpr int kRounds = 10;

// Answers nothing: the bench asks no question of anyone.
class SilentPrompts : public vorlane::app::UserPrompts {
public:
    void ShowMessage(QWidget*, const QString& text, vorlane::app::MessageKind) override
    {
        // Messages go to stderr, which leaves stdout to the timings.
        std::fprintf(stderr, "%s\n", qPrintable(text));
    }
    bool Confirm(QWidget*, const QString&, const QString&) override { return false; }
    std::optional<QString> ChooseFile(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> ChooseSelectionFile(QWidget*, vorlane::app::SelectionFileUse, const QString&) override
    {
        return std::nullopt;
    }
    std::optional<QString> ChooseOutputFolder(QWidget*, const QString&) override { return std::nullopt; }
    void ShowAbout(QWidget*) override {}
    bool ReportSuccess(QWidget*, const QString&) override { return false; }
    bool OpenFolder(const QString&) override { return false; }
};

bool WriteText(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // The folder has to come first, because open creates the file but not its parents. mkpath also
    // succeeds for a folder that exists, as it does after the first jar.
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The kit: each installfeature has its own plugins and shares one of twenty core parts.
bool MakeKit(const QString& kit)
{
    QByteArray manifest = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<install>\n";
    const QString site = kit + QStringLiteral("/site");
    for (int f = 0; f < kFeatures; ++f) {
        // Counting from 1000 keeps the names equally long, module1000 to module1299, so text order
        // and number order agree.
        const QByteArray name = "com.vendor.product.module" + QByteArray::number(1000 + f);
        manifest += "  <installfeature id=\"Bench.Feature" + QByteArray::number(1000 + f) + "\" name=\"Module " +
                    QByteArray::number(f) + "\" show=\"true\">\n    <requirements>\n      <feature id=\"" + name +
                    ".feature\" version=\"1.0.0\" size=\"400\"/>\n      <feature id=\"org.core.part" +
                    QByteArray::number(f % 20) +
                    ".feature\" version=\"1.0.0\" size=\"10\"/>\n"
                    "    </requirements>\n  </installfeature>\n";
        for (int e = 0; e < kEntriesPerFeature; ++e) {
            // The last version number sets a feature's 40 jars apart: feature 0 gets
            // module1000_1.0.0.jar to module1000_1.0.39.jar.
            const QString file = site + QStringLiteral("/plugins/%1_1.0.%2.jar").arg(QString::fromLatin1(name)).arg(e);
            if (!WriteText(file, "bench entry\n")) {
                return false;
            }
        }
    }
    manifest += "</install>\n";
    if (!WriteText(kit + QStringLiteral("/deploy/install.xml"), manifest)) {
        return false;
    }
    QProcess zip;
    // Zipping "." from inside the site folder stores entries as plugins/..., relative to the site
    // and without the temporary folder's path.
    zip.setWorkingDirectory(site);
    zip.start(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"),
                                      kit + QStringLiteral("/updateSite.zip"), QStringLiteral(".")});
    // False covers a zip that cannot start, runs past ten minutes, crashes or exits with an error.
    // The loose jars are removed only after success, leaving the archive and the manifest as the
    // kit.
    return zip.waitForFinished(600000) && zip.exitStatus() == QProcess::NormalExit && zip.exitCode() == 0 &&
           QDir(site).removeRecursively();
}

// Milliseconds from change() to the pane showing a plan that is current.
double TimeToPlan(vorlane::app::MainWindow& window, const std::function<void()>& change)
{
    vorlane::app::WindowController& controller = window.Controller();
    QElapsedTimer timer;
    timer.start();
    change();
    QEventLoop wait;
    const QMetaObject::Connection done =
        QObject::connect(&controller, &vorlane::app::WindowController::PlanChanged, &wait, [&] {
            // PlanChanged can arrive while a newer plan is still pending; only one that leaves
            // nothing pending ends the wait.
            if (!controller.PlanPending()) {
                wait.quit();
            }
        });
    // A plan already finished inside change() may send no further signal, and exec() would then
    // never return.
    if (controller.PlanPending()) {
        wait.exec();
    }
    QObject::disconnect(done);
    QApplication::processEvents(); // the pane paints what it was given
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    // QApplication chooses its platform while it is constructed, so the variable must be set
    // before that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const QTemporaryDir settings;
    // This sends user settings in INI format to a temporary folder. It affects only QSettings
    // objects created later, hence its place before the window.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, settings.path());
    const QTemporaryDir kit;
    if (!MakeKit(kit.path())) {
        std::fprintf(stderr, "bench_window_plan: cannot make the kit (zip on PATH?)\n");
        return 1;
    }
    SilentPrompts prompts;
    // Declared after the prompts and both temporary folders, the window is destroyed before them
    // and can use them for its whole life.
    vorlane::app::MainWindow window(prompts, {});
    window.show();
    QElapsedTimer loading;
    loading.start();
    window.Controller().ChooseKit(kit.path());
    // The clock covers ChooseKit alone; work left to the event loop is not in this figure.
    std::printf("%d installfeatures, %d entries: loaded and listed in %.1f ms\n", kFeatures,
                kFeatures * kEntriesPerFeature, static_cast<double>(loading.nsecsElapsed()) / 1e6);

    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("featureList"));
    auto* selectAll = window.findChild<QAction*>(QStringLiteral("selectAllAction"));
    auto* selectNone = window.findChild<QAction*>(QStringLiteral("selectNoneAction"));
    double all = 0;
    double none = 0;
    double one = 0;
    double allButOne = 0;
    // Each step starts from the selection the one before it left: 300 chosen, then 299, none, and
    // one. Reordering them would change what is measured. The row moves with the round, so
    // setCurrentItem gets a different row each time.
    for (int round = 0; round < kRounds; ++round) {
        all += TimeToPlan(window, [&] { selectAll->trigger(); });
        allButOne += TimeToPlan(window, [&] { list->topLevelItem(round)->setSelected(false); });
        none += TimeToPlan(window, [&] { selectNone->trigger(); });
        one += TimeToPlan(window, [&] { list->setCurrentItem(list->topLevelItem(round)); });
    }
    // Each figure is the mean over the rounds. The aim is only printed: a slower result still
    // exits with 0.
    std::printf("  Select All (300 chosen):  %6.2f ms to a current plan (aim <= 50 ms)\n", all / kRounds);
    std::printf("  one row off (299 chosen): %6.2f ms (aim <= 50 ms)\n", allButOne / kRounds);
    std::printf("  Select None:              %6.2f ms (aim <= 50 ms)\n", none / kRounds);
    std::printf("  one row chosen:           %6.2f ms (aim <= 50 ms)\n", one / kRounds);
    return 0;
}
