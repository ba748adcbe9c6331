/*
 * Runs the event loop, then raises the signal the controller recorded, its default action restored
 * first so that no handler intercepts it.
 */
#include "app/window_run.h"

#include "app/main_window.h"

#include <QApplication>

#include <csignal>

namespace vorlane::app {

int RunUntilClosed(const MainWindow& window)
{
    const int status = QApplication::exec();
    if (const int signal = window.Controller().EndSignal(); signal != 0) {
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
    return status;
}

} // namespace vorlane::app
