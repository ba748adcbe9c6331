#pragma once

#include "app/feature_rows.h"
#include "app/job_runner.h"
#include "app/window_settings.h"
#include "l10n/properties_reader.h"
#include "operation/selection_plan.h"
#include "operation/trim_session.h"
#include "sys/strings.h"

#include <QMap>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <vector>

class QWidget;

namespace vorlane::app {

class PlanWorker;
class UserPrompts;
enum class MessageKind;

// Where the window is; EnabledIn says what its controls may do there.
enum class WindowState {
    NoKit,      // nothing loaded yet
    Loading,    // a kit is being read
    Loaded,     // a kit is listed and can be trimmed
    Running,    // a trim, restore or check works on the kit
    Cancelling, // the run was asked to stop and puts the kit back
    Failed,     // the last choice failed and no kit is loaded
};

// What the controls may do in a state.
struct Enabled {
    bool choose = false; // location field, "...", Open Kit, Open Recent, drops
    bool reload = false;
    bool kitWork = false;  // list, filter, selecting, selection files, Process, Check Kit
    bool restore = false;  // when the kit has backups as well
    bool cancel = false;   // when the run can be stopped
    bool progress = false; // the bar and Cancel shown
};
Enabled EnabledIn(WindowState state);

// The kind of run in progress.
enum class RunKind { None, Trim, Restore, Check, Clean };

// The window's logic without a widget: the kit and the one selection, the
// plan of that selection, the runs (trim, restore, check, each a job of the
// one runner) and what the user is told. The view shows what it holds and
// hands it what the user does; the boxes it asks for go through UserPrompts.
class WindowController : public QObject {
    Q_OBJECT
public:
    // Looks for the archive tools on PATH when the tools engine is chosen.
    // The trace receives every properties line read for a kit. The kit
    // loaded last time is offered in the location.
    WindowController(UserPrompts& prompts, PropertiesTrace trace, QObject* parent = nullptr);
    ~WindowController() override;
    WindowController(const WindowController&) = delete;
    WindowController& operator=(const WindowController&) = delete;

    // The window that the boxes belong to (none while there is none).
    void SetDialogParent(QWidget* parent) { m_dialogParent = parent; }
    // Chooses the engine, and says in a box when the tools engine lacks a tool.
    void SetEngine(EngineKind engine);

    TrimSession& Session() { return m_session; }
    UserPrompts& Prompts() { return m_prompts; }
    WindowSettings& Settings() { return m_settings; }
    JobRunner& Runner() { return m_runner; }
    WindowState State() const { return m_state; }
    // Gives every control its state (tests set a state directly).
    void SetState(WindowState state);
    RunKind Running() const { return m_runKind; }
    bool IsRunning() const { return m_runner.IsRunning(); }
    // The loaded kit has backups that a restore can use.
    bool HasBackups() const { return m_hasBackups; }
    const Kit* LoadedKit() { return m_session.CurrentKit(); }
    QString LoadedKitFolder();
    QString Title();
    const QString& StatusText() const { return m_status; }
    const QString& Location() const { return m_location; }
    // What the user typed into the location field; tells no one.
    void SetLocation(const QString& text) { m_location = text; }

    // The rows of the loaded kit, in its order (ascending id).
    const std::vector<FeatureRow>& Rows() const { return m_rows; }
    // The one selection: the ids chosen, in the kit's order. Rows the filter
    // hides stay chosen, and Process takes them as the plan shows them.
    std::vector<WideString> ChosenIds() const;
    const std::set<WideString>& Chosen() const { return m_chosen; }
    // The chosen rows that the filter hides.
    std::size_t HiddenChosen() const;
    void SetChosen(std::set<WideString> ids);
    void SelectAllShown();
    void SelectNone();
    const QString& Filter() const { return m_filter; }
    void SetFilter(const QString& text);
    bool FilterShows(const FeatureRow& row) const;

    // The plan pane: its text, the plan it tells (none for a note, or while
    // a newer one is worked out) and whether one is being worked out.
    const QString& PlanText() const { return m_planText; }
    const std::optional<SelectionPlan>& CurrentPlan() const { return m_plan; }
    bool PlanPending() const { return m_planPending; }

    // The bar: a value of ProgressMaximum, or busy (it just moves).
    int Progress() const { return m_progress; }
    bool ProgressBusy() const { return m_progressBusy; }
    static constexpr int kProgressMaximum = 1000;

    // The signal that ended the program after putting the kit back, or 0.
    int EndSignal() const { return m_endSignal; }

    // What the user does.
    // Chooses the kit that path (a folder, a file of it, or its deploy
    // folder; relative to the current directory) stands for. The location
    // keeps what it holds; a choice that fails keeps the loaded kit.
    void ChooseKit(const QString& path);
    void EnterLocation();
    void Browse();
    void Reload();
    void Process();
    // Stops the trim or restore in progress; the kit is put back.
    void Cancel();
    void Restore();
    // Checks the loaded kit on a worker thread; CheckFinished tells the end.
    void CheckKit();
    // Writes the kit trimmed of the chosen rows into a new folder, leaving
    // the kit as it is.
    void SaveTrimmedKitAs();
    // Removes the kit's backups and run records after asking.
    void RemoveBackups();
    // The languages the loaded kit has names in (its install_CODE.properties).
    std::vector<NarrowString> Languages();
    QString Language() const { return QString::fromStdString(m_session.Language()); }
    // Shows the names in that language from now on (remembered), reading the
    // loaded kit again with the choice kept.
    void ChooseLanguage(const QString& code);
    void SaveSelection();
    void LoadSelection();
    void OpenKitFolder();
    // The window is asked to close: true when it may close now. During a
    // trim or restore it may ask to stop it, and closes when that ended.
    [[nodiscard]] bool RequestClose();

signals:
    void StateChanged(vorlane::app::WindowState state);
    void StatusChanged(const QString& text);
    // The location field is to show text (a kit chosen elsewhere).
    void LocationChanged(const QString& text);
    void TitleChanged(const QString& title);
    void FeaturesChanged(); // Rows are new
    void ChosenChanged();   // the selection changed other than from the view
    void FilterChanged(const QString& text);
    void PlanChanged();
    void ProgressChanged();
    // A run began or ended (the view shows a busy cursor meanwhile).
    void BusyChanged(bool busy);
    // The window is to close: a signal ended a run, or the user quit during one.
    void CloseRequested();
    void TrimFinished(vorlane::JobStatus status);
    void RestoreFinished(bool ok);
    void CheckFinished(bool clean);
    void CleanFinished(vorlane::JobStatus status);

private:
    void SetStatus(const QString& text);
    void Tell(const QString& text, MessageKind kind);
    bool LoadKit(const NarrowString& location);
    void ShowLoadedKit();
    void UpdatePlan();
    void UpdatePlanText();
    void OnPlanned(std::uint64_t generation, const SelectionPlan& plan);
    std::optional<QString> LocationMismatch();
    bool StartRun(RunKind kind, JobRunner::Work work, StagePause pause);
    void EndRun();
    void OnRunFinished(const RunOutcome& outcome);
    void OnTrimFinished(const TrimJobResult& result);
    void OnTrimCompleted(const TrimJobResult& result);
    void OnTrimRefused(const TrimJobResult& result, const QString& message);
    void OnRestoreFinished(const RestoreResult& result);
    void OnCheckFinished(const Result<KitCheck>& check);
    void OnCleanFinished(const CleanResult& result);
    void OnOutputCompleted(const QString& output);
    // The chosen ids and their names, or none after telling why nothing can be removed.
    std::optional<std::vector<WideString>> IdsToRemove();
    void StepProgress();
    void SetProgress(int value, bool busy);
    void OnBytesDone(std::uint64_t done, std::uint64_t total);
    // After a run that a signal interrupted: the program ends now, no box.
    [[nodiscard]] bool EndIfSignalled(int signal);
    bool Quiet() const;

    UserPrompts& m_prompts;
    QWidget* m_dialogParent = nullptr;
    PropertiesTrace m_trace;
    WindowSettings m_settings;
    TrimSession m_session;
    WindowState m_state = WindowState::NoKit;
    QString m_status;
    QString m_location;
    QString m_failedLocation;
    bool m_hasBackups = false;

    std::vector<FeatureRow> m_rows;
    QMap<QString, QString> m_namesById;
    std::set<WideString> m_chosen;
    QString m_filter;

    std::shared_ptr<const KitPlanner> m_planner;
    QString m_unreadable; // why there is no planner
    std::unique_ptr<PlanWorker> m_planWorker;
    std::uint64_t m_planGeneration = 0;
    std::optional<SelectionPlan> m_plan;
    bool m_planPending = false;
    QString m_planText;

    // The run works on its own copies; the controller only hears from it.
    JobRunner m_runner;
    RunKind m_runKind = RunKind::None;
    int m_progress = 0;
    bool m_progressBusy = false;
    int m_progressStage = 0;
    int m_endSignal = 0;
    bool m_quitAfterRun = false;
    QString m_outputFolder; // of the trim in progress into a new folder
};

} // namespace vorlane::app
