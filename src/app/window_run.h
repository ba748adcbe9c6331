#pragma once

namespace vorlane::app {

class MainWindow;

// Runs the application's event loop until the window closes. When a signal
// ended a job (the kit put back or the job complete), the program ends by
// that signal, so whoever sent it sees it; otherwise returns the loop's status.
int RunUntilClosed(const MainWindow& window);

} // namespace vorlane::app
