#pragma once

#include "app/window_settings.h"
#include "l10n/properties_reader.h"
#include "operation/trim_plan.h"
#include "operation/trim_session.h"
#include "sys/strings.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace vorlane::app {

class FeatureList;
class RemovalJob;
class RestoreWorker;
class StatusLine;
class UserPrompts;

// The one window of the program: choose a kit, pick installfeatures, remove
// them. The kit, the selection and the run live in the session that the
// window owns; the controls only show them.
class MainWindow : public QDialog {
    Q_OBJECT
public:
    // Looks for the archive tools on PATH (never in currentDir, which is
    // only where the program started) and tells the user, before the window
    // appears, when one is missing. The trace receives every properties line read for
    // a kit. The kit loaded last time is offered in the location field.
    MainWindow(UserPrompts& prompts, const NarrowString& currentDir, PropertiesTrace trace, QWidget* parent = nullptr);
    ~MainWindow() override;

    TrimSession& Session() { return m_session; }
    // The removal run; its signals tell each stage as the window shows it.
    RemovalJob& Job() { return *m_job; }
    bool IsRunning() const;

    // Chooses the kit that path (a folder, a file of it, or its deploy
    // folder; relative to the current directory) stands for, as "..." does.
    void ChooseKit(const QString& path);

    // Nothing ends the program while a removal run is in progress; a box
    // says so instead.
    void done(int result) override;

signals:
    void RemovalFinished(bool ok);
    void RestoreFinished(bool ok);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void CreateControls();
    void CreateMenuAndShortcuts();
    void OnBrowse();
    void OnProcess();
    void OnLocationEntered();
    void FillFeatureList();
    void StepProgress();
    // Makes the window wide enough for the status line's whole text.
    void WidenToShowStatus();
    void OnRemovalFinished(bool ok, const QString& message);
    // A run that was refused before it began: the window is as before the
    // press; a kit that changed behind its back can be loaded again.
    void OnRemovalRefused(const QString& message, bool kitChanged);
    // Once a run that a signal interrupted is over, the program ends.
    void EndIfInterrupted();
    void OnRestore();
    void OnRestoreFinished(bool ok, const QString& message);
    // Why Process must not go on with the kit loaded: the location field
    // names another folder. None when the field shows the loaded kit.
    std::optional<QString> LocationMismatch();
    QString LoadedKitFolder();

    UserPrompts& m_prompts;
    PropertiesTrace m_trace;
    WindowSettings m_settings;
    TrimSession m_session;
    // The run works on its own copies; the window only hears from it.
    std::unique_ptr<RemovalJob> m_job;
    std::unique_ptr<RestoreWorker> m_restore;
    std::vector<WideString> m_processedIds;

    QPushButton* m_exit = nullptr;
    QLineEdit* m_location = nullptr;
    QLabel* m_locationLabel = nullptr;
    QPushButton* m_browse = nullptr;
    FeatureList* m_features = nullptr;
    StatusLine* m_status = nullptr;
    QPushButton* m_process = nullptr;
    QProgressBar* m_progress = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_openFolder = nullptr;
    QAction* m_restoreAction = nullptr;
};

} // namespace vorlane::app
