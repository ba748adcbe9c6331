#pragma once

#include "app/window_controller.h"
#include "l10n/properties_reader.h"

#include <QMainWindow>

class QAction;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;

namespace vorlane::app {

class FeatureList;
class PlanPane;
class StatusLine;
class UserPrompts;

// The one window of the program: it shows what its controller holds (the
// kit, the selection, its plan, the run) and hands the controller what the
// user does. Choose a kit, pick installfeatures, see what leaving them takes
// out, remove them, as often as wanted.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // The trace receives every properties line read for a kit. The window
    // fits the screen it opens on, wherever it was last time.
    MainWindow(UserPrompts& prompts, PropertiesTrace trace, QWidget* parent = nullptr);
    ~MainWindow() override;

    WindowController& Controller() { return m_controller; }
    const WindowController& Controller() const { return m_controller; }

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
    void FillLanguageMenu();
    void RestoreGeometry();
    void ShowState(WindowState state);
    void ShowFeatures();
    void ShowChosen();
    void ShowPlan();
    void ShowProgress();
    void ShowBusy(bool busy);

    WindowController m_controller;
    bool m_busyCursor = false;

    QLineEdit* m_location = nullptr;
    QPushButton* m_browse = nullptr;
    StatusLine* m_status = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_cancel = nullptr;
    QLineEdit* m_filter = nullptr;
    FeatureList* m_features = nullptr;
    PlanPane* m_plan = nullptr;
    QPushButton* m_process = nullptr;

    QAction* m_openKit = nullptr;
    QMenu* m_recentMenu = nullptr;
    QAction* m_reload = nullptr;
    QAction* m_checkKit = nullptr;
    QAction* m_restore = nullptr;
    QAction* m_saveTrimmed = nullptr;
    QAction* m_removeBackups = nullptr;
    QMenu* m_languageMenu = nullptr;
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
