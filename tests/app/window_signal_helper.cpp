// The window program as a user runs it, with the boxes answered OK: loads
// KIT, selects ID, presses Process and sends itself SIGNAL when the run's
// STAGE-th stage begins. It must end by that signal with the kit whole; when
// SIGNAL was ignored as it started (nohup), the run goes to its end and the
// program ends with 0 once it has.

#include "window_test_support.h"

#include "app/feature_list.h"
#include "app/job_runner.h"
#include "app/window_run.h"
#include "sys/startup_signals.h"

#include <QApplication>
#include <QPushButton>
#include <QTreeWidget>

#include <atomic>
#include <csignal>
#include <iostream>

#include <unistd.h>

int main(int argc, char* argv[])
{
    vorlane::RecordStartupSignals();
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() != 5) {
        std::cerr << "usage: window_signal_helper KIT ID STAGE SIGNAL\n";
        return 2;
    }
    const QString id = arguments.at(2);
    const int stage = arguments.at(3).toInt();
    const int signalNumber = arguments.at(4).toInt();

    vorlane::test::ScriptedPrompts prompts;
    vorlane::app::MainWindow window(prompts, {});
    window.show();
    window.Controller().ChooseKit(arguments.at(1));
    auto* list = window.findChild<QTreeWidget*>(QStringLiteral("featureList"));
    for (int row = 0; row < list->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list->topLevelItem(row);
        item->setSelected(item->data(vorlane::app::kNameColumn, vorlane::app::kFeatureIdRole).toString() == id);
    }
    std::atomic<int> stages{0};
    QObject::connect(
        &window.Controller().Runner(), &vorlane::app::JobRunner::StageStarted, &window,
        [&] {
            if (++stages == stage) {
                ::kill(::getpid(), signalNumber);
            }
        },
        Qt::DirectConnection);
    if (vorlane::IgnoredAtStartup(signalNumber)) {
        QObject::connect(
            &window.Controller().Runner(), &vorlane::app::JobRunner::Finished, &window, [] { QApplication::exit(0); },
            Qt::QueuedConnection);
    }
    window.findChild<QPushButton*>(QStringLiteral("processButton"))->click();
    if (!window.Controller().IsRunning()) {
        std::cerr << "window_signal_helper: the run did not start: " << prompts.messages.join('\n').toStdString()
                  << '\n';
        return 3;
    }
    const int status = vorlane::app::RunUntilClosed(window);
    if (vorlane::IgnoredAtStartup(signalNumber)) {
        std::cerr << (prompts.messages + prompts.successReports).join('\n').toStdString() << '\n';
        return status;
    }
    // Reached only when no signal ended the program.
    std::cerr << "window_signal_helper: ended without the signal; boxes: "
              << (prompts.messages + prompts.successReports).join('\n').toStdString() << '\n';
    return status == 0 ? 4 : status;
}
