#include "app/main_window.h"

#include "app/app_icon.h"
#include "app/chosen_path.h"
#include "app/feature_list.h"
#include "app/plan_pane.h"
#include "app/restore_job_runner.h"
#include "app/status_line.h"
#include "app/trim_job_runner.h"
#include "app/trim_preview.h"
#include "app/user_prompts.h"
#include "manifest/kit.h"
#include "operation/restore_plan.h"
#include "operation/restore_text.h"
#include "operation/selection_file.h"
#include "vorlane/version.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

#include <sys/stat.h>

namespace vorlane::app {
namespace {

const QString kLocationLabel = QStringLiteral("&Location of updateSite.zip:");
const QString kFeaturesLabel = QStringLiteral("Optional Fea&tures:");
const QString kHint =
    QStringLiteral("Select one or more installfeatures to remove from updateSite.zip (use the Ctrl or Shift key)");
const QString kChooseKitFirst = QStringLiteral("Choose a kit first.");
const QString kNothingSelected = QStringLiteral("Select the installfeatures to remove first.");
const QString kNothingTyped =
    QStringLiteral("Type the kit folder, or any file in it, into the location field, or choose the kit with \"...\".");
const QString kLastKitOffered = QStringLiteral("Press Enter in the location field to load the kit used last time.");
const QString kNoSuchFolder = QStringLiteral("No such folder: ");
const QString kChoiceFailed = QStringLiteral("Choosing the kit failed: ");
const QString kQuitDuringRun = QStringLiteral("The kit is being changed. Stop the run, put the kit back as it "
                                              "was and quit?");
const QString kOfferReload = QStringLiteral("\n\nLoad the kit again now?");
const QString kRestoringStatus = QStringLiteral("Restoring the kit from its backups...");
const QString kRestoredStatus = QStringLiteral("The kit was restored from its backups.");
const QString kCancellingStatus = QStringLiteral("Cancelling: putting the kit back as it was...");
const QString kCancelledStatus = QStringLiteral("Cancelled: the kit was put back as it was.");
const QString kNoFileManager = QStringLiteral("No file manager could be started to show the folder\n     %1");
const QString kNothingChosenNote = QStringLiteral("Choose installfeatures in the list to see what leaves the kit.");
const QString kNoKitNote = QStringLiteral("Choose a kit to see what a removal would take out of it.");

constexpr int kLocationMaxChars = 2048;
// A removal run has ten stage steps; each takes a tenth of the bar and fills
// it as the stage reports its bytes.
constexpr int kStepUnits = 100;
constexpr int kProgressMaximum = 10 * kStepUnits;
constexpr int kPlanDelayMs = 30;

QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The first line of a message, as a status text (without a closing colon
// that introduced the lines below it).
QString StatusLineOf(const QString& text)
{
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    QString line = end < 0 ? text : text.left(end);
    if (line.endsWith(QLatin1Char(':'))) {
        line.chop(1);
    }
    return line;
}

// path made absolute from the current directory, without "." and ".." steps;
// a closing separator (a folder meant) stays.
QString AbsoluteClean(const QString& path)
{
    QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (path.endsWith(QLatin1Char('/')) && !clean.endsWith(QLatin1Char('/'))) {
        clean += QLatin1Char('/');
    }
    return clean;
}

// The one local file or folder that a drag carries, if that is what it carries.
std::optional<QString> DroppedPath(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile()) {
        return std::nullopt;
    }
    return data->urls().constFirst().toLocalFile();
}

bool SomethingAt(const NarrowString& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The path itself when something is there. A name that is not there stands
// for its folder when the folder exists and the name is one of a kit's files
// or the folder holds one of them (a file name typed into the dialog).
// Otherwise none: there is no folder to load.
std::optional<NarrowString> ExistingKitPath(const NarrowString& path)
{
    if (SomethingAt(path)) {
        return path;
    }
    const NarrowString folder = KitLocationOf(path);
    const std::string_view name = std::string_view(path).substr(std::min(path.rfind('/') + 1, path.size()));
    const bool kitFileName = name == kArchiveName || name == "install.xml";
    if (SomethingAt(folder) && (kitFileName || SomethingAt(folder + std::string(kArchiveName)) ||
                                SomethingAt(folder + std::string(kManifestName)))) {
        return folder;
    }
    return std::nullopt;
}

QAction* AddAction(QMenu* menu, const QString& text, const char* name, const QKeySequence& keys = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    return action;
}

// What the controls may do in a state.
struct Enabled {
    bool choose = false; // location field, "...", Open Kit, Open Recent, drops
    bool reload = false;
    bool kitWork = false; // list, filter, selecting, selection files, Process
    bool restore = false; // when the kit has backups as well
    bool cancel = false;
    bool progress = false; // shown
};

Enabled EnabledIn(WindowState state)
{
    switch (state) {
    case WindowState::NoKit:
        return {.choose = true};
    case WindowState::Loading:
        return {};
    case WindowState::Loaded:
        return {.choose = true, .reload = true, .kitWork = true, .restore = true};
    case WindowState::Running:
        return {.cancel = true, .progress = true};
    case WindowState::Cancelling:
        return {.progress = true};
    case WindowState::Failed:
        return {.choose = true, .reload = true};
    }
    return {};
}

} // namespace

MainWindow::MainWindow(UserPrompts& prompts, PropertiesTrace trace, QWidget* parent)
    : QMainWindow(parent)
    , m_prompts(prompts)
    , m_trace(std::move(trace))
    , m_trimRunner(std::make_unique<TrimJobRunner>())
    , m_restoreRunner(std::make_unique<RestoreJobRunner>())
{
    const ToolDiscovery tools = m_session.DiscoverTools();
    if (!tools.message.empty()) {
        m_prompts.ShowMessage(nullptr, QString::fromStdString(tools.message), MessageKind::Refusal);
    }

    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    CreateControls();
    CreateMenus();
    UpdateTitle();
    if (!restoreGeometry(m_settings.Geometry())) {
        resize(720, 460);
    }
    restoreState(m_settings.WindowState());

    // The kit of last time is offered, not loaded: Enter in the field loads it.
    const QString lastKit = m_settings.LastKit();
    if (!lastKit.isEmpty() && QFileInfo(lastKit).isDir()) {
        m_location->setText(lastKit);
        m_status->SetStatus(kLastKitOffered);
    }
    m_location->setFocus();

    connect(m_trimRunner.get(), &TrimJobRunner::StageStarted, this, [this] {
        StepProgress();
        repaint();
    });
    connect(m_trimRunner.get(), &TrimJobRunner::StatusChanged, this, [this](const QString& text) {
        if (m_state != WindowState::Cancelling) {
            m_status->SetStatus(text);
        }
    });
    connect(m_trimRunner.get(), &TrimJobRunner::BytesDone, this, &MainWindow::OnBytesDone);
    connect(m_trimRunner.get(), &TrimJobRunner::Finished, this, &MainWindow::OnTrimFinished);
    connect(m_restoreRunner.get(), &RestoreJobRunner::Finished, this, &MainWindow::OnRestoreFinished);
    SetState(WindowState::NoKit);
}

MainWindow::~MainWindow()
{
    // Let a run still in progress end (the program is quitting), and give the
    // cursor back that it held.
    if (IsRunning()) {
        m_trimRunner.reset();
        m_restoreRunner.reset();
        if (m_checkThread != nullptr) {
            m_checkThread->wait();
        }
        QApplication::restoreOverrideCursor();
    }
}

void MainWindow::CreateControls()
{
    auto* central = new QWidget(this);
    setCentralWidget(central);
    auto* layout = new QVBoxLayout(central);

    auto* locationLabel = new QLabel(kLocationLabel, central);
    locationLabel->setObjectName(QStringLiteral("locationLabel"));
    layout->addWidget(locationLabel);

    auto* locationRow = new QHBoxLayout;
    m_location = new QLineEdit(central);
    m_location->setObjectName(QStringLiteral("locationEdit"));
    m_location->setAccessibleName(QStringLiteral("Kit location"));
    m_location->setToolTip(QStringLiteral("The kit folder, or any file in it; Enter loads it (Ctrl+L comes here)"));
    m_location->setMaxLength(kLocationMaxChars);
    // A dropped file chooses its kit (the window takes the drop), not text in the field.
    m_location->setAcceptDrops(false);
    locationLabel->setBuddy(m_location);
    connect(m_location, &QLineEdit::returnPressed, this, &MainWindow::OnLocationEntered);
    locationRow->addWidget(m_location, 1);
    m_browse = new QPushButton(QStringLiteral("..."), central);
    m_browse->setObjectName(QStringLiteral("browseButton"));
    m_browse->setAccessibleName(QStringLiteral("Choose kit"));
    m_browse->setToolTip(QStringLiteral("Choose the kit folder, or any file in it (Ctrl+O)"));
    // Enter on a focused button presses it, as in a dialog.
    m_browse->setAutoDefault(true);
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 4);
    connect(m_browse, &QPushButton::clicked, this, &MainWindow::OnBrowse);
    locationRow->addWidget(m_browse);
    layout->addLayout(locationRow);

    m_status = new StatusLine(central);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    layout->addWidget(m_status);

    auto* progressRow = new QHBoxLayout;
    m_progress = new QProgressBar(central);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("Removal progress"));
    m_progress->setRange(0, kProgressMaximum);
    m_progress->setTextVisible(false);
    progressRow->addWidget(m_progress, 1);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), central);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setToolTip(QStringLiteral("Stop the run and put the kit back as it was"));
    m_cancel->setAutoDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &MainWindow::CancelRun);
    progressRow->addWidget(m_cancel);
    layout->addLayout(progressRow);

    auto* featuresLabel = new QLabel(kFeaturesLabel, central);
    featuresLabel->setObjectName(QStringLiteral("featuresLabel"));
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(featuresLabel, 1);
    m_filter = new QLineEdit(central);
    m_filter->setObjectName(QStringLiteral("filterEdit"));
    m_filter->setAccessibleName(QStringLiteral("Filter"));
    m_filter->setPlaceholderText(QStringLiteral("Filter by name or id (Ctrl+F)"));
    m_filter->setClearButtonEnabled(true);
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString& text) { m_features->SetFilter(text); });
    // After the key is handled, or the list would take this Enter as its own.
    connect(m_filter, &QLineEdit::returnPressed, this,
            [this] { QTimer::singleShot(0, m_features, [this] { m_features->setFocus(Qt::OtherFocusReason); }); });
    filterRow->addWidget(m_filter, 1);
    layout->addLayout(filterRow);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("listSplitter"));
    splitter->setChildrenCollapsible(false);
    m_features = new FeatureList(splitter);
    m_features->setObjectName(QStringLiteral("featureList"));
    m_features->setAccessibleName(QStringLiteral("Optional features"));
    featuresLabel->setBuddy(m_features);
    m_plan = new PlanPane(splitter);
    m_plan->setObjectName(QStringLiteral("planPane"));
    splitter->addWidget(m_features);
    splitter->addWidget(m_plan);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    splitter->setSizes({440, 300});
    layout->addWidget(splitter, 1);

    // The plan follows the selection once it has settled (a drag selects many rows).
    m_planTimer = new QTimer(this);
    m_planTimer->setSingleShot(true);
    m_planTimer->setInterval(kPlanDelayMs);
    connect(m_planTimer, &QTimer::timeout, this, &MainWindow::UpdatePlan);
    connect(m_features, &QTreeWidget::itemSelectionChanged, m_planTimer, qOverload<>(&QTimer::start));

    auto* hint = new QLabel(kHint, central);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* buttonRow = new QHBoxLayout;
    m_process = new QPushButton(QStringLiteral("&Process Selection(s)"), central);
    m_process->setObjectName(QStringLiteral("processButton"));
    m_process->setAutoDefault(true);
    connect(m_process, &QPushButton::clicked, this, &MainWindow::OnProcess);
    buttonRow->addWidget(m_process);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);

    // Texts from kits and tools are shown as they are, never read as markup.
    for (QLabel* label : {locationLabel, featuresLabel, static_cast<QLabel*>(m_status), hint}) {
        label->setTextFormat(Qt::PlainText);
    }
    m_plan->ShowNote(kNoKitNote);
}

void MainWindow::CreateMenus()
{
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    m_openKit = AddAction(file, QStringLiteral("&Open Kit..."), "openKitAction", QKeySequence::Open);
    connect(m_openKit, &QAction::triggered, this, &MainWindow::OnBrowse);
    m_recentMenu = file->addMenu(QStringLiteral("Open &Recent"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
    m_reload = AddAction(file, QStringLiteral("Re&load"), "reloadAction", QKeySequence(Qt::Key_F5));
    connect(m_reload, &QAction::triggered, this, &MainWindow::OnReload);
    file->addSeparator();
    m_checkKit = AddAction(file, QStringLiteral("&Check Kit"), "checkKitAction");
    m_checkKit->setStatusTip(QStringLiteral("Reads the whole kit and tells what is wrong with it; changes nothing"));
    connect(m_checkKit, &QAction::triggered, this, &MainWindow::CheckLoadedKit);
    m_restore = AddAction(file, QStringLiteral("Restore from &Backups..."), "restoreAction");
    connect(m_restore, &QAction::triggered, this, &MainWindow::OnRestore);
    file->addSeparator();
    m_saveSelection = AddAction(file, QStringLiteral("&Save Selection..."), "saveSelectionAction", QKeySequence::Save);
    connect(m_saveSelection, &QAction::triggered, this, &MainWindow::OnSaveSelection);
    m_loadSelection = AddAction(file, QStringLiteral("Loa&d Selection..."), "loadSelectionAction");
    connect(m_loadSelection, &QAction::triggered, this, &MainWindow::OnLoadSelection);
    file->addSeparator();
    m_openFolder = AddAction(file, QStringLiteral("Open Kit &Folder"), "openFolderAction");
    connect(m_openFolder, &QAction::triggered, this, &MainWindow::OnOpenKitFolder);
    file->addSeparator();
    m_quit = AddAction(file, QStringLiteral("&Quit"), "quitAction", QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    m_selectAll = AddAction(edit, QStringLiteral("Select &All"), "selectAllAction", QKeySequence::SelectAll);
    connect(m_selectAll, &QAction::triggered, this, [this] { m_features->SelectAllShown(); });
    m_selectNone = AddAction(edit, QStringLiteral("Select &None"), "selectNoneAction",
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    connect(m_selectNone, &QAction::triggered, this, [this] { m_features->clearSelection(); });
    m_find = AddAction(edit, QStringLiteral("&Find"), "findAction", QKeySequence::Find);
    connect(m_find, &QAction::triggered, this, [this] {
        m_filter->setFocus(Qt::ShortcutFocusReason);
        m_filter->selectAll();
    });
    edit->addSeparator();
    m_showIds = AddAction(edit, QStringLiteral("Show &Ids"), "showIdsAction");
    m_showIds->setCheckable(true);
    m_showIds->setChecked(m_settings.IdColumnShown());
    m_features->SetIdColumnShown(m_showIds->isChecked());
    connect(m_showIds, &QAction::toggled, this, [this](bool shown) {
        m_features->SetIdColumnShown(shown);
        m_settings.SetIdColumnShown(shown);
    });

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* about = AddAction(help, QStringLiteral("About &Vorlane"), "aboutAction", QKeySequence::HelpContents);
    connect(about, &QAction::triggered, this, [this] { m_prompts.ShowAbout(this); });
    QAction* aboutQt = AddAction(help, QStringLiteral("About &Qt"), "aboutQtAction");
    connect(aboutQt, &QAction::triggered, this, [this] { QMessageBox::aboutQt(this, kBoxTitle); });

    // The list's context menu keeps the kit's own entries.
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("windowMenu"));
    m_contextMenu->addActions({m_openKit, m_openFolder, m_restore});
    m_contextMenu->addSeparator();
    m_contextMenu->addActions({m_selectAll, m_selectNone, m_saveSelection, m_loadSelection});
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(about);

    auto* toLocation = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(toLocation, &QShortcut::activated, this, [this] {
        m_location->setFocus(Qt::ShortcutFocusReason);
        m_location->selectAll();
    });
}

void MainWindow::FillRecentMenu()
{
    m_recentMenu->clear();
    for (const QString& kit : m_settings.RecentKits()) {
        QAction* open = m_recentMenu->addAction(kit);
        connect(open, &QAction::triggered, this, [this, kit] { ChooseKit(kit); });
    }
    if (m_recentMenu->isEmpty()) {
        m_recentMenu->addAction(QStringLiteral("No kit loaded yet"))->setEnabled(false);
    }
}

void MainWindow::SetState(WindowState state)
{
    m_state = state;
    const Enabled enabled = EnabledIn(state);
    const Kit* kit = LoadedKit();
    const bool trimming = m_trimRunner->IsRunning();

    m_location->setEnabled(enabled.choose);
    m_browse->setEnabled(enabled.choose);
    m_openKit->setEnabled(enabled.choose);
    m_recentMenu->setEnabled(enabled.choose);
    m_reload->setEnabled(enabled.reload);
    m_checkKit->setEnabled(enabled.kitWork);
    m_restore->setEnabled(enabled.restore && kit != nullptr && !KitBackups(kit->Location()).empty());
    m_openFolder->setEnabled(kit != nullptr && state != WindowState::Loading);

    for (QWidget* widget : {static_cast<QWidget*>(m_filter), static_cast<QWidget*>(m_features)}) {
        widget->setEnabled(enabled.kitWork);
    }
    for (QAction* action : {m_saveSelection, m_loadSelection, m_selectAll, m_selectNone, m_find}) {
        action->setEnabled(enabled.kitWork);
    }
    // With no kit Process says what to do first; during a run it waits.
    m_process->setEnabled(state == WindowState::NoKit || state == WindowState::Failed || enabled.kitWork);

    // A restore cannot be stopped halfway; only a trim job has a Cancel.
    m_cancel->setVisible(enabled.progress);
    m_cancel->setEnabled(enabled.cancel && trimming);
    m_progress->setVisible(enabled.progress);
    if (!enabled.progress) {
        m_progress->setValue(0);
    }
    m_quit->setEnabled(state != WindowState::Cancelling);
    setAcceptDrops(enabled.choose);
}

bool MainWindow::IsRunning() const
{
    return m_trimRunner->IsRunning() || m_restoreRunner->IsRunning() || m_checkThread != nullptr;
}

QString MainWindow::LoadedKitFolder()
{
    const Kit* kit = LoadedKit();
    return kit == nullptr ? QString() : ShownPath(kit->Location());
}

void MainWindow::UpdateTitle()
{
    const Kit* kit = LoadedKit();
    if (kit == nullptr) {
        setWindowTitle(FromView(kProductName));
        return;
    }
    const QString folder = QDir::cleanPath(ShownPath(kit->Location()));
    setWindowTitle(QFileInfo(folder).fileName() + QStringLiteral(" \u2014 ") + FromView(kProductName));
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (IsRunning()) {
        // Only a trim job can stop halfway; a restore is waited for.
        if (m_trimRunner->IsRunning() && m_state == WindowState::Running &&
            m_prompts.Confirm(this, kQuitDuringRun, QString())) {
            m_quitAfterRun = true;
            CancelRun();
        }
        event->ignore();
        return;
    }
    m_settings.SetGeometry(saveGeometry(), saveState());
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter in the list processes the selection (the field and the filter
    // answer Enter themselves). Escape never closes the window: in the
    // filter it empties the filter, elsewhere it does nothing.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter && plain) {
        if (focusWidget() == m_features) {
            OnProcess();
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (focusWidget() == m_filter) {
            m_filter->clear();
        }
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    SetState(m_state); // backups may have come or gone since
    m_contextMenu->popup(event->globalPos());
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (EnabledIn(m_state).choose && DroppedPath(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = DroppedPath(event->mimeData());
    if (!path || !EnabledIn(m_state).choose) {
        return;
    }
    event->acceptProposedAction();
    ChooseKit(*path);
}

void MainWindow::OnBrowse()
{
    if (!EnabledIn(m_state).choose) {
        return;
    }
    // The parent of the last kit that loaded, so its neighbours are at hand.
    QString startFolder;
    const QString lastKit = LoadedKit() != nullptr ? LoadedKitFolder() : m_settings.LastKit();
    if (!lastKit.isEmpty()) {
        startFolder = QFileInfo(QDir::cleanPath(lastKit)).absolutePath();
    }
    const std::optional<QString> chosen = m_prompts.ChooseFile(this, startFolder);
    if (chosen) {
        ChooseKit(*chosen);
    }
}

void MainWindow::OnLocationEntered()
{
    if (!EnabledIn(m_state).choose) {
        return;
    }
    if (m_location->text().isEmpty()) {
        m_prompts.ShowMessage(this, kNothingTyped, MessageKind::Note);
        return;
    }
    ChooseKit(m_location->text());
}

void MainWindow::OnReload()
{
    if (!EnabledIn(m_state).reload) {
        return;
    }
    ChooseKit(LoadedKit() != nullptr ? LoadedKitFolder() : m_failedLocation);
}

void MainWindow::ChooseKit(const QString& path)
{
    if (!EnabledIn(m_state).choose && !EnabledIn(m_state).reload) {
        return;
    }
    const std::optional<NarrowString> chosen = ExistingKitPath(FileSystemPathOf(AbsoluteClean(path)));
    if (!chosen) {
        const QString message = kNoSuchFolder + path;
        m_status->SetStatus(kChoiceFailed + message);
        m_prompts.ShowMessage(this, message, MessageKind::Refusal);
        return;
    }
    if (LoadKit(*chosen)) {
        m_settings.AddRecentKit(LoadedKitFolder());
        // What the recovery of a run that died in the kit did, if anything.
        m_status->SetStatus(QString::fromStdString(m_session.RecoveryNote()));
        // A kit chosen elsewhere than in the field shows there; what was typed stays as typed.
        if (LocationMismatch()) {
            m_location->setText(LoadedKitFolder());
        }
    }
}

bool MainWindow::LoadKit(const NarrowString& path)
{
    const WindowState before = m_state;
    SetState(WindowState::Loading);
    m_status->SetStatus(FromView(kReadingManifestStatus));
    m_status->repaint();
    const Status loaded = m_session.LoadKit(path, m_trace);
    if (!loaded) {
        const QString message = QString::fromStdString(loaded.message());
        m_status->SetStatus(kChoiceFailed + StatusLineOf(message));
        if (LoadedKit() == nullptr) {
            m_failedLocation = ShownPath(path);
        }
        SetState(LoadedKit() != nullptr                                       ? WindowState::Loaded
                 : before == WindowState::NoKit && m_failedLocation.isEmpty() ? WindowState::NoKit
                                                                              : WindowState::Failed);
        m_prompts.ShowMessage(this, message, MessageKind::Refusal);
        return false;
    }
    m_failedLocation.clear();
    ShowLoadedKit();
    return true;
}

void MainWindow::ShowLoadedKit()
{
    Kit* kit = m_session.CurrentKit();
    Result<KitPlanner> planner = KitPlanner::ForKit(*kit);
    m_planner.reset();
    QString unreadable;
    if (planner) {
        m_planner.emplace(std::move(planner).value());
    } else {
        unreadable = QStringLiteral("The kit's archive cannot be read:\n") + QString::fromStdString(planner.message());
    }
    std::vector<FeatureRow> rows;
    m_namesById.clear();
    for (ListedFeature& feature : kit->ListedFeatures()) {
        FeatureRow row{std::move(feature), std::nullopt};
        if (m_planner) {
            row.bytesLeaving = m_planner->BytesLeavingAlone(row.feature.id);
        }
        m_namesById.insert(QString::fromStdU16String(row.feature.id),
                           QString::fromStdU16String(row.feature.displayName));
        rows.push_back(std::move(row));
    }
    m_features->ShowFeatures(rows);
    m_features->SetFilter(m_filter->text());
    UpdateTitle();
    SetState(WindowState::Loaded);
    UpdatePlan();
    if (!unreadable.isEmpty()) {
        m_plan->ShowNote(unreadable);
    }
}

void MainWindow::UpdatePlan()
{
    m_planTimer->stop();
    if (LoadedKit() == nullptr) {
        m_plan->ShowNote(kNoKitNote);
        return;
    }
    if (!m_planner) {
        return; // the note says why there is no plan
    }
    const std::vector<WideString> ids = m_features->SelectedIds();
    if (ids.empty()) {
        m_plan->ShowNote(kNothingChosenNote);
        return;
    }
    m_plan->ShowPlan(m_planner->Plan(ids), LoadedKitFolder(), m_namesById);
}

std::optional<QString> MainWindow::LocationMismatch()
{
    const Kit* kit = LoadedKit();
    const QString typed = m_location->text();
    if (kit == nullptr || typed == LoadedKitFolder()) {
        return std::nullopt;
    }
    // The same folder written another way (without the separator, or a file of it) is the same kit.
    if (!typed.isEmpty() && KitLocationOfGivenPath(FileSystemPathOf(typed)) == kit->Location()) {
        return std::nullopt;
    }
    return QStringLiteral("The location field names another folder than the kit that is loaded:\n"
                          "     Location field: %1\n     Loaded kit: %2\n\n"
                          "Press Enter in the location field to load the folder it names, or put the loaded "
                          "kit's folder back into the field. Nothing was changed.")
        .arg(typed, LoadedKitFolder());
}

void MainWindow::OnProcess()
{
    if (m_state == WindowState::NoKit || m_state == WindowState::Failed) {
        m_prompts.ShowMessage(this, kChooseKitFirst, MessageKind::Note);
        return;
    }
    if (m_state != WindowState::Loaded) {
        return;
    }
    if (const std::optional<QString> mismatch = LocationMismatch()) {
        m_prompts.ShowMessage(this, *mismatch, MessageKind::Refusal);
        return;
    }
    const QList<QTreeWidgetItem*> rows = m_features->SelectedRowsInOrder();
    if (rows.isEmpty()) {
        m_prompts.ShowMessage(this, kNothingSelected, MessageKind::Note);
        return;
    }

    std::vector<WideString> ids;
    QStringList names;
    for (const QTreeWidgetItem* row : rows) {
        ids.push_back(m_features->IdOf(row).toStdU16String());
        names.append(m_features->NameOf(row));
    }
    // The choice, its plan (what `vorlane-cli plan` prints) and the job, in one step.
    PreparedTrim prepared = m_session.PrepareTrim(ids);
    if (!prepared.choice.unknown.empty()) {
        m_prompts.ShowMessage(this, QString::fromStdString(prepared.job.message()), MessageKind::Refusal);
        return;
    }
    if (!prepared.plan) {
        m_prompts.ShowMessage(
            this,
            QStringLiteral("The kit's archive cannot be read, so nothing can be removed from it:\n     ") +
                QString::fromStdString(prepared.plan.message()) + QStringLiteral("\n\nNothing was changed."),
            MessageKind::Failure);
        return;
    }
    if (!prepared.job) {
        m_prompts.ShowMessage(this, QString::fromStdString(prepared.job.message()), MessageKind::Failure);
        return;
    }
    if (!m_prompts.Confirm(this, ConfirmationText(names), PreviewText(LoadedKitFolder(), *prepared.plan))) {
        return;
    }

    // The job copies the kit as it is now: from here on the window only hears from it.
    Result<TrimJob>& job = prepared.job;
    m_progressStage = 0;
    m_progress->setValue(0);
    m_trimRunner->Start(std::move(job).value());
    SetState(WindowState::Running);
    StepProgress();
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void MainWindow::CancelRun()
{
    if (m_state != WindowState::Running || !m_trimRunner->IsRunning()) {
        return;
    }
    m_trimRunner->Cancel();
    m_status->SetStatus(kCancellingStatus);
    SetState(WindowState::Cancelling);
}

void MainWindow::StepProgress()
{
    ++m_progressStage;
    m_progress->setValue(std::min(m_progressStage * kStepUnits, kProgressMaximum));
}

void MainWindow::OnBytesDone(std::uint64_t done, std::uint64_t total)
{
    if (total == 0) {
        return;
    }
    const auto within = static_cast<int>(std::min(done, total) * kStepUnits / total);
    m_progress->setValue(std::min(m_progressStage * kStepUnits + within, kProgressMaximum));
}

bool MainWindow::EndIfSignalled(int signal)
{
    if (signal == 0) {
        return false;
    }
    m_endSignal = signal;
    // No box: nobody may be there to answer it. The program ends with its
    // last window, and main ends it as the signal asked.
    close();
    return true;
}

void MainWindow::OnTrimFinished(const TrimJobResult& result)
{
    QApplication::restoreOverrideCursor();
    const QString message = WithoutPrivateFolders(QString::fromStdString(result.outcome.message()),
                                                  ShownPath(m_session.ToolsSettings().tempRoot));
    const bool quit = m_quitAfterRun;
    m_quitAfterRun = false;

    switch (result.status) {
    case JobStatus::Completed:
        OnTrimCompleted(result);
        break;
    case JobStatus::Cancelled:
        SetState(WindowState::Loaded);
        m_status->SetStatus(kCancelledStatus);
        break;
    case JobStatus::KitBusy:
    case JobStatus::KitChanged:
        OnTrimRefused(result, message);
        break;
    case JobStatus::Refused: // only a restore is refused
    case JobStatus::Failed:
        // The kit was put back as it was: back to the state after choosing
        // it, rows kept, so the run can be retried or another kit chosen.
        // The engine's first line names the stage that failed.
        SetState(WindowState::Loaded);
        m_status->SetStatus(StatusLineOf(message));
        if (m_trimRunner->EndSignal() == 0 && !quit) {
            m_prompts.ShowMessage(this, message, MessageKind::Failure);
        }
        break;
    }
    emit TrimFinished(result.status);
    if (!EndIfSignalled(m_trimRunner->EndSignal()) && quit) {
        close();
    }
}

void MainWindow::OnTrimCompleted(const TrimJobResult& result)
{
    // The kit changed: read it again, so the list, the plan and the
    // fingerprint of the next run are those of the trimmed kit.
    const QString kitFolder = LoadedKitFolder();
    const NarrowString location = LoadedKit()->Location();
    const Status reloaded = m_session.LoadKit(location, m_trace);
    if (reloaded) {
        ShowLoadedKit();
    } else {
        SetState(WindowState::Loaded);
    }
    m_progress->setValue(kProgressMaximum);
    m_status->SetStatus(FromView(kCompleteStatus) + QStringLiteral(" Backups: ") +
                        BackupNamesInKit(kitFolder, result.archiveBackup, result.manifestBackup));
    if (m_trimRunner->EndSignal() != 0 || m_quitAfterRun) {
        return;
    }
    if (!reloaded) {
        m_prompts.ShowMessage(this, QString::fromStdString(reloaded.message()), MessageKind::Failure);
    }
    const QString report = QStringLiteral("The installfeatures were removed from the kit in\n     %1\n\n"
                                          "Previous archive kept as\n     %2\nPrevious manifest kept as\n     %3")
                               .arg(kitFolder, ShownPath(result.archiveBackup), ShownPath(result.manifestBackup));
    if (m_prompts.ReportSuccess(this, report)) {
        OnOpenKitFolder();
    }
}

void MainWindow::OnTrimRefused(const TrimJobResult& result, const QString& message)
{
    SetState(WindowState::Loaded);
    m_status->SetStatus(StatusLineOf(message));
    if (m_trimRunner->EndSignal() != 0) {
        return; // nothing was done; the program ends as the signal asked
    }
    if (result.status != JobStatus::KitChanged) {
        m_prompts.ShowMessage(this, message, MessageKind::Refusal);
    } else if (m_prompts.Confirm(this, message + kOfferReload, QString())) {
        ChooseKit(LoadedKitFolder());
    }
}

void MainWindow::OnRestore()
{
    const Kit* kit = LoadedKit();
    if (m_state != WindowState::Loaded || kit == nullptr) {
        return;
    }
    const NarrowString kitFolder = kit->Location();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<RestorePlan> plan = PlanRestore(kitFolder);
    QApplication::restoreOverrideCursor();
    if (!plan) {
        m_prompts.ShowMessage(this, QString::fromStdString(plan.message()), MessageKind::Refusal);
        return;
    }
    if (!m_prompts.Confirm(this, QString::fromStdString(RestoreDescription(*plan)), QString())) {
        return;
    }
    m_progressStage = 0;
    m_progress->setValue(0);
    m_restoreRunner->Start(kitFolder, std::move(plan).value());
    SetState(WindowState::Running);
    m_progress->setRange(0, 0); // a restore tells no steps: the bar just moves
    m_status->SetStatus(kRestoringStatus);
    QApplication::setOverrideCursor(Qt::BusyCursor);
}

void MainWindow::OnRestoreFinished(bool ok, const QString& message)
{
    QApplication::restoreOverrideCursor();
    m_progress->setRange(0, kProgressMaximum);
    const bool signalled = m_restoreRunner->EndSignal() != 0;
    if (!ok) {
        SetState(WindowState::Loaded);
        m_status->SetStatus(StatusLineOf(message));
        if (!signalled) {
            m_prompts.ShowMessage(this, message, MessageKind::Failure);
        }
    } else {
        // The kit is another one now: read it again, as when it was chosen.
        const NarrowString location = LoadedKit()->Location();
        if (const Status loaded = m_session.LoadKit(location, m_trace); loaded) {
            ShowLoadedKit();
            m_status->SetStatus(kRestoredStatus);
        } else {
            SetState(WindowState::Loaded);
            m_status->SetStatus(kChoiceFailed + StatusLineOf(QString::fromStdString(loaded.message())));
            if (!signalled) {
                m_prompts.ShowMessage(this, QString::fromStdString(loaded.message()), MessageKind::Failure);
            }
        }
        if (!message.isEmpty() && !signalled) {
            m_prompts.ShowMessage(this, message, MessageKind::Note);
        }
    }
    emit RestoreFinished(ok);
    static_cast<void>(EndIfSignalled(m_restoreRunner->EndSignal())); // else the window stays
}

void MainWindow::OnSaveSelection()
{
    if (m_state != WindowState::Loaded) {
        return;
    }
    const QList<QTreeWidgetItem*> rows = m_features->SelectedRowsInOrder();
    if (rows.isEmpty()) {
        m_prompts.ShowMessage(this, kNothingSelected, MessageKind::Note);
        return;
    }
    const std::optional<QString> path =
        m_prompts.ChooseSelectionFile(this, SelectionFileUse::Save, m_settings.SelectionFolder());
    if (!path) {
        return;
    }
    std::vector<SelectionEntry> entries;
    for (const QTreeWidgetItem* row : rows) {
        entries.push_back({m_features->IdOf(row).toStdU16String(), m_features->NameOf(row).toStdU16String()});
    }
    if (const Status written = WriteSelectionFile(FileSystemPathOf(*path), entries); !written) {
        m_prompts.ShowMessage(this, QString::fromStdString(written.message()), MessageKind::Failure);
        return;
    }
    m_settings.SetSelectionFolder(QFileInfo(*path).absolutePath());
    m_status->SetStatus(QStringLiteral("Selection of %1 saved to %2").arg(entries.size()).arg(*path));
}

void MainWindow::OnLoadSelection()
{
    if (m_state != WindowState::Loaded) {
        return;
    }
    const std::optional<QString> path =
        m_prompts.ChooseSelectionFile(this, SelectionFileUse::Load, m_settings.SelectionFolder());
    if (!path) {
        return;
    }
    Result<std::vector<WideString>> ids = ReadSelectionFile(FileSystemPathOf(*path));
    if (!ids) {
        m_prompts.ShowMessage(this, QString::fromStdString(ids.message()), MessageKind::Failure);
        return;
    }
    m_settings.SetSelectionFolder(QFileInfo(*path).absolutePath());
    // The filter would hide some of what is selected: show all.
    m_filter->clear();
    m_features->SelectIds(*ids);
    UpdatePlan();
    QStringList missing;
    for (const WideString& id : *ids) {
        if (!m_namesById.contains(QString::fromStdU16String(id))) {
            missing.append(QStringLiteral("     ") + QString::fromStdU16String(id));
        }
    }
    const std::size_t found = ids->size() - static_cast<std::size_t>(missing.size());
    m_status->SetStatus(QStringLiteral("Selection loaded from %1: %2 of %3 installfeatures are in this kit.")
                            .arg(*path)
                            .arg(found)
                            .arg(ids->size()));
    if (!missing.isEmpty()) {
        m_prompts.ShowMessage(this,
                              QStringLiteral("These installfeatures of the selection file are not offered by this "
                                             "kit, so they were not selected:\n") +
                                  missing.join(QLatin1Char('\n')),
                              MessageKind::Note);
    }
}

void MainWindow::CheckLoadedKit()
{
    if (m_state != WindowState::Loaded || m_checkThread != nullptr) {
        return;
    }
    const NarrowString location = LoadedKit()->Location();
    SetState(WindowState::Running);
    m_progress->setRange(0, 0); // the check tells no steps: the bar just moves
    m_status->SetStatus(QStringLiteral("Checking the kit..."));
    QApplication::setOverrideCursor(Qt::BusyCursor);
    m_checkThread.reset(QThread::create([this, location] {
        auto check = std::make_shared<Result<KitCheck>>(CheckKit(location));
        QMetaObject::invokeMethod(
            this, [this, check] { OnCheckFinished(*check); }, Qt::QueuedConnection);
    }));
    m_checkThread->start();
}

void MainWindow::OnCheckFinished(const Result<KitCheck>& check)
{
    m_checkThread->wait();
    m_checkThread.reset();
    QApplication::restoreOverrideCursor();
    m_progress->setRange(0, kProgressMaximum);
    SetState(WindowState::Loaded);
    if (!check) {
        m_status->SetStatus(QStringLiteral("The kit could not be checked."));
        m_prompts.ShowMessage(this, QString::fromStdString(check.message()), MessageKind::Failure);
        emit CheckFinished(false);
        return;
    }
    QString text = QStringLiteral("%1 installfeatures, %2 of them offered; %3 archive entries, %4 checked.\n")
                       .arg(check->installFeatures)
                       .arg(check->selectable.size())
                       .arg(check->entries)
                       .arg(check->entriesChecked);
    text += QStringLiteral("Backups: %1 of the archive, %2 of the manifest; %3 run records for a restore.\n")
                .arg(check->archiveBackups.size())
                .arg(check->manifestBackups.size())
                .arg(check->runRecords.size());
    const bool clean = check->findings.empty();
    if (clean) {
        text += QStringLiteral("\nNothing is wrong with the kit.");
    } else {
        text += QStringLiteral("\nWhat is wrong:\n");
        for (const std::string& finding : check->findings) {
            text += QStringLiteral("     ") + QString::fromStdString(finding) + QLatin1Char('\n');
        }
    }
    m_status->SetStatus(clean ? QStringLiteral("The kit was checked: nothing is wrong with it.")
                              : QStringLiteral("The kit was checked: %1 findings.").arg(check->findings.size()));
    m_prompts.ShowMessage(this, text.trimmed(), clean ? MessageKind::Note : MessageKind::Refusal);
    emit CheckFinished(clean);
}

void MainWindow::OnOpenKitFolder()
{
    if (LoadedKit() == nullptr) {
        return;
    }
    const QString folder = LoadedKitFolder();
    if (!m_prompts.OpenFolder(folder)) {
        m_prompts.ShowMessage(this, kNoFileManager.arg(folder), MessageKind::Failure);
    }
}

} // namespace vorlane::app
