#pragma once

#include "l10n/properties_reader.h"
#include "sys/strings.h"
#include "trim/trim_session.h"

#include <QDialog>

#include <memory>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;

namespace vorlane::app {

class RemovalJob;
class UserPrompts;

// The one window of the program: choose a kit, pick installfeatures, remove
// them. The kit, the selection and the run live in the session that the
// window owns; the controls only show them.
class MainWindow : public QDialog {
    Q_OBJECT
public:
    // Looks for the archive tools in currentDir (ending with a separator) and
    // tells the user, before the window appears, when one is missing. The
    // trace receives every properties line read for a kit.
    MainWindow(UserPrompts& prompts, const WideString& currentDir, PropertiesTrace trace, QWidget* parent = nullptr);
    ~MainWindow() override;

    TrimSession& Session() { return m_session; }
    // The removal run; its signals tell each stage as the window shows it.
    RemovalJob& Job() { return *m_job; }
    bool IsRunning() const;

    // Enter outside a push button ends the program, like "&Exit"; neither
    // ends it while a removal run is in progress.
    void done(int result) override;

signals:
    void RemovalFinished(bool ok);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void CreateControls();
    void OnBrowse();
    void OnProcess();
    void FillFeatureList();
    void StepProgress();
    void OnRemovalFinished(bool ok, const QString& message);

    UserPrompts& m_prompts;
    PropertiesTrace m_trace;
    TrimSession m_session;
    // Declared after the session: destroyed first, waiting for a run that
    // still uses the session.
    std::unique_ptr<RemovalJob> m_job;
    std::vector<WideString> m_processedIds;

    QPushButton* m_exit = nullptr;
    QLineEdit* m_location = nullptr;
    QLabel* m_locationLabel = nullptr;
    QPushButton* m_browse = nullptr;
    QListWidget* m_features = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_process = nullptr;
    QProgressBar* m_progress = nullptr;
    QMenu* m_menu = nullptr;
};

} // namespace vorlane::app
