#pragma once

#include "app/window_settings.h"
#include "l10n/properties_reader.h"
#include "operation/kit_check.h"
#include "operation/selection_plan.h"
#include "operation/trim_job.h"
#include "operation/trim_plan.h"
#include "operation/trim_session.h"
#include "sys/strings.h"

#include <QMainWindow>
#include <QMap>

#include <memory>
#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QThread;
class QTimer;

namespace vorlane::app {

class FeatureList;
class PlanPane;
class RestoreJobRunner;
class StatusLine;
class TrimJobRunner;
class UserPrompts;

// Where the window is; one function (MainWindow::SetState) gives every
// control and action its enabled state from it.
enum class WindowState {
    NoKit,      // nothing loaded yet
    Loading,    // a kit is being read
    Loaded,     // a kit is listed and can be trimmed
    Running,    // a trim or restore job changes the kit
    Cancelling, // the trim job was asked to stop and puts the kit back
    Failed,     // the last choice failed and no kit is loaded
};

// The one window of the program: choose a kit, pick installfeatures, see
// what leaving them takes out, remove them, as often as wanted. The kit and
// the selection live in the session that the window owns; the jobs run on
// their own threads with copies of what they need.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Looks for the archive tools on PATH and tells the user, before the
    // window appears, when one is missing. The trace receives every
    // properties line read for a kit. The kit loaded last time is offered in
    // the location field.
    MainWindow(UserPrompts& prompts, PropertiesTrace trace, QWidget* parent = nullptr);
    ~MainWindow() override;

    TrimSession& Session() { return m_session; }
    TrimJobRunner& TrimRunner() { return *m_trimRunner; }
    bool IsRunning() const;

    WindowState State() const { return m_state; }
    // Enables and shows every control and action as the state asks.
    void SetState(WindowState state);

    // Chooses the kit that path (a folder, a file of it, or its deploy
    // folder; relative to the current directory) stands for. The location
    // field keeps what it holds; a choice that fails keeps the loaded kit.
    void ChooseKit(const QString& path);
    // Stops the trim job in progress; the kit is put back.
    void CancelRun();

    // Checks the loaded kit on a worker thread; CheckFinished tells the end.
    void CheckLoadedKit();

    // The signal that ended the program after putting the kit back, or 0.
    int EndSignal() const { return m_endSignal; }

signals:
    void TrimFinished(vorlane::JobStatus status);
    void RestoreFinished(bool ok);
    void CheckFinished(bool clean);

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void CreateMenus();
    void FillRecentMenu();
    void OnBrowse();
    void OnLocationEntered();
    void OnReload();
    void OnProcess();
    void OnRestore();
    void OnSaveSelection();
    void OnLoadSelection();
    void OnOpenKitFolder();
    void OnCheckKit();
    void OnCheckFinished(const Result<KitCheck>& check);
    // Loads location; on failure the kit loaded before stays.
    bool LoadKit(const NarrowString& location);
    void ShowLoadedKit();
    void UpdatePlan();
    void OnTrimFinished(const TrimJobResult& result);
    void OnTrimCompleted(const TrimJobResult& result);
    void OnTrimRefused(const TrimJobResult& result, const QString& message);
    void OnRestoreFinished(bool ok, const QString& message);
    void OnBytesDone(std::uint64_t done, std::uint64_t total);
    void StepProgress();
    // After a job that a signal interrupted: the program ends now, no box.
    [[nodiscard]] bool EndIfSignalled(int signal);
    void UpdateTitle();
    // Why Process must not go on with the kit loaded: the location field
    // names another folder. None when the field shows the loaded kit.
    std::optional<QString> LocationMismatch();
    QString LoadedKitFolder();
    const Kit* LoadedKit() { return m_session.CurrentKit(); }

    UserPrompts& m_prompts;
    PropertiesTrace m_trace;
    WindowSettings m_settings;
    TrimSession m_session;
    WindowState m_state = WindowState::NoKit;
    std::optional<KitPlanner> m_planner;
    QMap<QString, QString> m_namesById;
    // The run works on its own copies; the window only hears from it.
    std::unique_ptr<TrimJobRunner> m_trimRunner;
    std::unique_ptr<RestoreJobRunner> m_restoreRunner;
    std::unique_ptr<QThread> m_checkThread;
    int m_progressStage = 0;
    int m_endSignal = 0;
    bool m_quitAfterRun = false;
    QString m_failedLocation;

    QLineEdit* m_location = nullptr;
    QPushButton* m_browse = nullptr;
    StatusLine* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QLineEdit* m_filter = nullptr;
    FeatureList* m_features = nullptr;
    PlanPane* m_plan = nullptr;
    QPushButton* m_process = nullptr;
    QTimer* m_planTimer = nullptr;

    QAction* m_openKit = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_reload = nullptr;
    QAction* m_checkKit = nullptr;
    QAction* m_restore = nullptr;
    QAction* m_saveSelection = nullptr;
    QAction* m_loadSelection = nullptr;
    QAction* m_quit = nullptr;
    QAction* m_selectAll = nullptr;
    QAction* m_selectNone = nullptr;
    QAction* m_find = nullptr;
    QAction* m_showIds = nullptr;
    QAction* m_openFolder = nullptr;
    QMenu* m_contextMenu = nullptr;
};

} // namespace vorlane::app
