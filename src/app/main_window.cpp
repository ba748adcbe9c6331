/*
 * Builds the window's widgets and menus and ties them to one controller, which holds the state.
 * User input goes through Qt signals straight into controller methods; the controller's own
 * signals come back to the Show methods, which copy its current values into the widgets. Widgets
 * therefore decide little by themselves: what may be used follows from the controller's state in
 * ShowState, and the drop handlers check that same state. Construction has a fixed order, since
 * the menus and the saved layout need the list to exist already. An accepted close writes the
 * layout that the next start reads back.
 */
#include "app/main_window.h"

#include "app/app_icon.h"
#include "app/feature_list.h"
#include "app/plan_pane.h"
#include "app/status_line.h"
#include "app/user_prompts.h"
#include "app/window_texts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlane::app {
namespace {

const QString kLocationLabel = QStringLiteral("&Location of updateSite.zip:");
const QString kFeaturesLabel = QStringLiteral("Optional Fea&tures:");
const QString kHint =
    QStringLiteral("Select one or more installfeatures to remove from updateSite.zip (use the Ctrl or Shift key)");
const QString kNoRecentKit = QStringLiteral("No kit loaded yet");
const QString kNoLanguages = QStringLiteral("The kit has no language files");

// The field cuts longer text, typed, pasted or set by code, at this many characters.
constexpr int kLocationMaxChars = 2048;
// Used when no saved geometry could be restored; RestoreGeometry still shrinks it to fit a small
// screen.
constexpr QSize kFirstSize(720, 460);

// The one local file or folder that a drag carries, if that is what it carries.
std::optional<QString> DroppedPath(const QMimeData* data)
{
    // Checked from left to right, so constFirst() is reached only with exactly one URL in the
    // list. Two dragged files, or one web link, give nullopt.
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile()) {
        return std::nullopt;
    }
    return data->urls().constFirst().toLocalFile();
}

// The menu owns the action it returns. Without keys the sequence is empty, which leaves the action
// with no shortcut.
QAction* AddAction(QMenu* menu, const QString& text, const char* name, const QKeySequence& keys = {})
{
    QAction* action = menu->addAction(text);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    return action;
}

// A recent kit's menu entry: its number as the mnemonic (1 to 9, then 0), and
// the path with every "&" doubled so that it shows as it is.
QString RecentEntryText(int index, const QString& kit)
{
    QString path = kit;
    path.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // Index 0 gives "&1", index 8 "&9", index 9 "&0" since (9 + 1) % 10 is 0, and from index 10 on
    // the path stands alone. The path goes in with the last arg(), so a "%1" inside a folder name
    // is not taken for a place to fill.
    return index < 10 ? QStringLiteral("&%1 %2").arg((index + 1) % 10).arg(path) : path;
}

} // namespace

MainWindow::MainWindow(UserPrompts& prompts, PropertiesTrace trace, QWidget* parent)
    : QMainWindow(parent), m_controller(prompts, std::move(trace))
{
    m_controller.SetDialogParent(this);
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    // CreateMenus sets the id column on m_features, and RestoreGeometry needs both the list and
    // m_showIds, so these calls must keep this order.
    CreateControls();
    CreateMenus();
    setWindowTitle(m_controller.Title());
    RestoreGeometry();

    // The field is already connected to SetLocation, so this text also passes back through the
    // controller; the connections in the other direction are only made below.
    m_location->setText(m_controller.Location());
    m_status->SetStatus(m_controller.StatusText());
    m_location->setFocus();

    WindowController* controller = &m_controller;
    // From here on the controller drives the widgets. A text it sets comes back through
    // textChanged, but the line edit emits that only when its text really differs, so the round
    // trip ends there.
    connect(controller, &WindowController::StateChanged, this, &MainWindow::ShowState);
    connect(controller, &WindowController::StatusChanged, this, [this](const QString& text) {
        m_status->SetStatus(text);
        // Loading reads the kit on this thread: show the text before that.
        if (m_controller.State() == WindowState::Loading) {
            m_status->repaint();
        }
    });
    connect(controller, &WindowController::LocationChanged, m_location, &QLineEdit::setText);
    connect(controller, &WindowController::TitleChanged, this, &QWidget::setWindowTitle);
    connect(controller, &WindowController::FeaturesChanged, this, &MainWindow::ShowFeatures);
    connect(controller, &WindowController::ChosenChanged, this, &MainWindow::ShowChosen);
    connect(controller, &WindowController::FilterChanged, this, [this](const QString& text) {
        // While the user types, the filter text travels to the controller and back here. Setting
        // the same text again would move the cursor to the end and clear the undo history, so
        // typing in the middle of the text would go wrong without this test.
        if (m_filter->text() != text) {
            m_filter->setText(text);
        }
        m_features->SetFilter(text);
    });
    connect(controller, &WindowController::PlanChanged, this, &MainWindow::ShowPlan);
    connect(controller, &WindowController::ProgressChanged, this, &MainWindow::ShowProgress);
    connect(controller, &WindowController::BusyChanged, this, &MainWindow::ShowBusy);
    connect(controller, &WindowController::CloseRequested, this, &QWidget::close);
    // repaint() draws at once instead of queuing a paint event, so the window is up to date even
    // if the stage then keeps this thread from its event loop.
    connect(&m_controller.Runner(), &JobRunner::StageStarted, this, [this] { repaint(); });
    // No handler connected above has run yet, so the starting state and plan are put on the
    // widgets by hand.
    ShowState(m_controller.State());
    ShowPlan();
}

MainWindow::~MainWindow()
{
    // The controller lets a run still in progress end (the program is
    // quitting); give the cursor back that it held.
    ShowBusy(false);
}

// Creates the widgets from top to bottom, each connected to the controller as it is made. They are
// children of the central widget or the splitter and are deleted with the window, so the members
// are plain pointers without ownership.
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
    // The buddy is what makes the label's mnemonic work: Alt+L moves the focus to this field. The
    // features label and the list are paired in the same way.
    locationLabel->setBuddy(m_location);
    connect(m_location, &QLineEdit::textChanged, &m_controller, &WindowController::SetLocation);
    connect(m_location, &QLineEdit::returnPressed, &m_controller, &WindowController::EnterLocation);
    locationRow->addWidget(m_location, 1);
    m_browse = new QPushButton(QStringLiteral("..."), central);
    m_browse->setObjectName(QStringLiteral("browseButton"));
    m_browse->setAccessibleName(QStringLiteral("Choose kit"));
    m_browse->setToolTip(QStringLiteral("Choose the kit folder, or any file in it (Ctrl+O)"));
    // Enter on a focused button presses it, as in a dialog.
    m_browse->setAutoDefault(true);
    // Four times the width of the text, so the button stays narrow and follows the font: dots 9
    // pixels wide give a button of 36.
    m_browse->setFixedWidth(m_browse->fontMetrics().horizontalAdvance(QStringLiteral("...")) * 4);
    connect(m_browse, &QPushButton::clicked, &m_controller, &WindowController::Browse);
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
    // ShowProgress switches between this range and an empty one, so the range set here is only the
    // start.
    m_progress->setRange(0, WindowController::kProgressMaximum);
    m_progress->setTextVisible(false);
    progressRow->addWidget(m_progress, 1);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), central);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setToolTip(QStringLiteral("Stop the run and put the kit back as it was"));
    m_cancel->setAutoDefault(true);
    connect(m_cancel, &QPushButton::clicked, &m_controller, &WindowController::Cancel);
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
    connect(m_filter, &QLineEdit::textChanged, &m_controller, &WindowController::SetFilter);
    // After the key is handled, or the list would take this Enter as its own.
    connect(m_filter, &QLineEdit::returnPressed, this,
            [this] { QTimer::singleShot(0, m_features, [this] { m_features->setFocus(Qt::OtherFocusReason); }); });
    filterRow->addWidget(m_filter, 1);
    layout->addLayout(filterRow);

    auto* splitter = new QSplitter(Qt::Horizontal, central);
    splitter->setObjectName(QStringLiteral("listSplitter"));
    // Neither side can be dragged down to nothing, so the list and the plan both stay in sight.
    splitter->setChildrenCollapsible(false);
    m_features = new FeatureList(splitter);
    m_features->setObjectName(QStringLiteral("featureList"));
    m_features->setAccessibleName(QStringLiteral("Optional features"));
    featuresLabel->setBuddy(m_features);
    m_plan = new PlanPane(splitter);
    m_plan->setObjectName(QStringLiteral("planPane"));
    // Adding them in this order fixes the indexes that the stretch factors below go by: 0 is the
    // list, 1 the plan.
    splitter->addWidget(m_features);
    splitter->addWidget(m_plan);
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 2);
    // Starting shares of the width, 520 to 240; the stretch factors steer how later resizing is
    // divided.
    splitter->setSizes({520, 240});
    layout->addWidget(splitter, 1);
    // The list's one selection, hidden rows and all, is the controller's.
    connect(m_features, &QTreeWidget::itemSelectionChanged, this,
            [this] { m_controller.SetChosen(m_features->SelectedIds()); });

    auto* hint = new QLabel(kHint, central);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setWordWrap(true);
    layout->addWidget(hint);

    auto* buttonRow = new QHBoxLayout;
    m_process = new QPushButton(QStringLiteral("&Process Selection(s)"), central);
    m_process->setObjectName(QStringLiteral("processButton"));
    m_process->setAutoDefault(true);
    connect(m_process, &QPushButton::clicked, &m_controller, &WindowController::Process);
    buttonRow->addWidget(m_process);
    buttonRow->addStretch(1);
    layout->addLayout(buttonRow);

    // Texts from kits and tools are shown as they are, never read as markup.
    for (QLabel* label : {locationLabel, featuresLabel, static_cast<QLabel*>(m_status), hint}) {
        label->setTextFormat(Qt::PlainText);
    }
}

// Most entries call a controller method directly and do not test whether they may run: ShowState
// enables and disables the actions, and a disabled action fires neither from the menu nor by its
// shortcut.
void MainWindow::CreateMenus()
{
    WindowController* controller = &m_controller;
    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    m_openKit = AddAction(file, QStringLiteral("&Open Kit..."), "openKitAction", QKeySequence::Open);
    connect(m_openKit, &QAction::triggered, controller, &WindowController::Browse);
    m_recentMenu = file->addMenu(QStringLiteral("Open &Recent"));
    m_recentMenu->setObjectName(QStringLiteral("recentMenu"));
    // Filled anew each time it opens, so the entries follow the settings without a signal for
    // changes. The language menu works the same way.
    connect(m_recentMenu, &QMenu::aboutToShow, this, &MainWindow::FillRecentMenu);
    m_reload = AddAction(file, QStringLiteral("Re&load"), "reloadAction", QKeySequence(Qt::Key_F5));
    connect(m_reload, &QAction::triggered, controller, &WindowController::Reload);
    file->addSeparator();
    m_checkKit = AddAction(file, QStringLiteral("&Check Kit"), "checkKitAction", QKeySequence(Qt::CTRL | Qt::Key_K));
    m_checkKit->setStatusTip(QStringLiteral("Reads the whole kit and tells what is wrong with it; changes nothing"));
    connect(m_checkKit, &QAction::triggered, controller, &WindowController::CheckKit);
    m_saveTrimmed = AddAction(file, QStringLiteral("Save &Trimmed Kit As..."), "saveTrimmedAction",
                              QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    m_saveTrimmed->setStatusTip(QStringLiteral("Writes the kit without the chosen rows into a new folder"));
    connect(m_saveTrimmed, &QAction::triggered, controller, &WindowController::SaveTrimmedKitAs);
    m_restore = AddAction(file, QStringLiteral("Restore from &Backups..."), "restoreAction",
                          QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(m_restore, &QAction::triggered, controller, &WindowController::Restore);
    m_removeBackups = AddAction(file, QStringLiteral("Re&move Backups..."), "removeBackupsAction");
    connect(m_removeBackups, &QAction::triggered, controller, &WindowController::RemoveBackups);
    file->addSeparator();
    m_saveSelection = AddAction(file, QStringLiteral("&Save Selection..."), "saveSelectionAction", QKeySequence::Save);
    connect(m_saveSelection, &QAction::triggered, controller, &WindowController::SaveSelection);
    m_loadSelection = AddAction(file, QStringLiteral("Loa&d Selection..."), "loadSelectionAction",
                                QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    connect(m_loadSelection, &QAction::triggered, controller, &WindowController::LoadSelection);
    file->addSeparator();
    m_openFolder =
        AddAction(file, QStringLiteral("Open Kit &Folder"), "openFolderAction", QKeySequence(Qt::CTRL | Qt::Key_E));
    connect(m_openFolder, &QAction::triggered, controller, &WindowController::OpenKitFolder);
    file->addSeparator();
    m_quit = AddAction(file, QStringLiteral("&Quit"), "quitAction", QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(m_quit, &QAction::triggered, this, &QWidget::close);

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    // A line edit with the focus keeps Ctrl+A for its own text, so the shortcut reaches the list's
    // rows only when the focus is elsewhere.
    m_selectAll = AddAction(edit, QStringLiteral("Select &All"), "selectAllAction", QKeySequence::SelectAll);
    connect(m_selectAll, &QAction::triggered, controller, &WindowController::SelectAllShown);
    m_selectNone = AddAction(edit, QStringLiteral("Select &None"), "selectNoneAction",
                             QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    connect(m_selectNone, &QAction::triggered, controller, &WindowController::SelectNone);
    m_find = AddAction(edit, QStringLiteral("&Find"), "findAction", QKeySequence::Find);
    connect(m_find, &QAction::triggered, this, [this] {
        // The old filter is selected as well, so the next key typed replaces it.
        m_filter->setFocus(Qt::ShortcutFocusReason);
        m_filter->selectAll();
    });
    edit->addSeparator();
    m_showIds = AddAction(edit, QStringLiteral("Show &Ids"), "showIdsAction", QKeySequence(Qt::CTRL | Qt::Key_I));
    m_showIds->setCheckable(true);
    // The stored choice is set before toggled is connected, so starting up does not write the
    // setting back. For the same reason the list has to be told separately on the next line.
    m_showIds->setChecked(m_controller.Settings().IdColumnShown());
    m_features->SetIdColumnShown(m_showIds->isChecked());
    connect(m_showIds, &QAction::toggled, this, [this](bool shown) {
        m_features->SetIdColumnShown(shown);
        m_controller.Settings().SetIdColumnShown(shown);
    });

    // The kit's languages, as its install_CODE.properties files give them.
    m_languageMenu = menuBar()->addMenu(QStringLiteral("Lan&guage"));
    m_languageMenu->setObjectName(QStringLiteral("languageMenu"));
    connect(m_languageMenu, &QMenu::aboutToShow, this, &MainWindow::FillLanguageMenu);

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    QAction* about = AddAction(help, QStringLiteral("About &Vorlane"), "aboutAction", QKeySequence::HelpContents);
    // The handler keeps only this pointer, so the prompts object must live as long as the window
    // does.
    UserPrompts* prompts = &m_controller.Prompts();
    connect(about, &QAction::triggered, this, [this, prompts] { prompts->ShowAbout(this); });
    QAction* aboutQt = AddAction(help, QStringLiteral("About &Qt"), "aboutQtAction");
    connect(aboutQt, &QAction::triggered, this, [this] { QMessageBox::aboutQt(this, kBoxTitle); });

    // The list's context menu keeps the kit's own entries.
    m_contextMenu = new QMenu(this);
    m_contextMenu->setObjectName(QStringLiteral("windowMenu"));
    // These are the same action objects as in the menu bar, not copies, so what ShowState enables
    // or disables there changes here too.
    m_contextMenu->addActions({m_openKit, m_openFolder, m_restore});
    m_contextMenu->addSeparator();
    m_contextMenu->addActions({m_selectAll, m_selectNone, m_saveSelection, m_loadSelection});
    m_contextMenu->addSeparator();
    m_contextMenu->addAction(about);

    auto* toLocation = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(toLocation, &QShortcut::activated, this, [this] {
        // A disabled field does not take the focus, so the shortcut leaves it where it was while
        // no kit may be chosen.
        m_location->setFocus(Qt::ShortcutFocusReason);
        m_location->selectAll();
    });
}

// Puts back the saved layout and then fits the result to the screen. It runs once, from the
// constructor, after the controls and the menus exist.
void MainWindow::RestoreGeometry()
{
    WindowSettings& settings = m_controller.Settings();
    // False when there are no saved bytes or they cannot be read; the window then gets the first
    // size and the middle of the screen below.
    const bool restored = restoreGeometry(settings.Geometry());
    restoreState(settings.WindowState());
    // The sort and the column widths of last time, else the kit's order.
    if (m_features->header()->restoreState(settings.ListHeader())) {
        // Sorts the view by the column and order just restored, so the rows agree with the
        // indicator in the header.
        m_features->sortByColumn(m_features->header()->sortIndicatorSection(),
                                 m_features->header()->sortIndicatorOrder());
    }
    // The restored header state also holds which columns were hidden and may have undone the
    // earlier call, so the menu's check mark is applied again and wins.
    m_features->SetIdColumnShown(m_showIds->isChecked());

    // Whatever the scale and wherever it was last time: on the screen, and
    // no larger than what is free of it.
    const QScreen* screen = this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
    // With no screen to measure against, the geometry stays as it is.
    if (screen == nullptr) {
        return;
    }
    const QRect available = screen->availableGeometry();
    // A tenth of the screen is left for the frame, which is not known before the window shows.
    const QSize largest = available.size() * 9 / 10;
    QSize size = restored ? this->size() : kFirstSize;
    // The minimum hint is itself cut to the largest size before it is used, so even on a small
    // screen the minimum cannot push the window past the limit. With 700 by 480 free, the limit is
    // 630 by 432 and a first size of 720 by 460 becomes just that.
    size = size.boundedTo(largest).expandedTo(minimumSizeHint().boundedTo(largest));
    resize(size);
    const QRect frame(pos(), size + (available.size() - largest));
    // A restored window that sticks out even partly, for instance after a monitor was removed, is
    // centred instead. With 1920 by 1040 free and a size of 720 by 460, the centre (959, 519) less
    // (360, 230) puts the corner at (599, 289).
    if (!restored || !available.contains(frame)) {
        move(available.center() - QPoint(size.width() / 2, size.height() / 2));
    }
}

void MainWindow::FillRecentMenu()
{
    // Clearing deletes the old entries, and their connections go with them.
    m_recentMenu->clear();
    int index = 0;
    for (const QString& kit : m_controller.Settings().RecentKits()) {
        QAction* open = m_recentMenu->addAction(RecentEntryText(index++, kit));
        // The path is captured by value, since the click comes long after the loop variable is
        // gone.
        connect(open, &QAction::triggered, this, [this, kit] { m_controller.ChooseKit(kit); });
    }
    // A disabled entry tells why the menu has nothing to offer.
    if (m_recentMenu->isEmpty()) {
        m_recentMenu->addAction(kNoRecentKit)->setEnabled(false);
    }
}

void MainWindow::FillLanguageMenu()
{
    m_languageMenu->clear();
    const QString current = m_controller.Language();
    for (const NarrowString& code : m_controller.Languages()) {
        const QString language = QString::fromStdString(code);
        QAction* choose = m_languageMenu->addAction(language);
        choose->setCheckable(true);
        // The mark comes from the controller at each opening. Clicking toggles the entry's own
        // mark, but that lasts only until the menu is filled again.
        choose->setChecked(language == current);
        connect(choose, &QAction::triggered, this, [this, language] { m_controller.ChooseLanguage(language); });
    }
    if (m_languageMenu->isEmpty()) {
        // Two different reasons for an empty menu: no kit is loaded, or the loaded kit has no
        // languages.
        m_languageMenu->addAction(m_controller.LoadedKit() == nullptr ? kChooseKitFirst : kNoLanguages)
            ->setEnabled(false);
    }
}

// Derives every enabled and visible setting from the state and the controller, never from what the
// widgets showed before, so it can be called again with the same state to refresh them.
void MainWindow::ShowState(WindowState state)
{
    const Enabled enabled = EnabledIn(state);
    const bool kit = m_controller.LoadedKit() != nullptr;

    m_location->setEnabled(enabled.choose);
    m_browse->setEnabled(enabled.choose);
    m_openKit->setEnabled(enabled.choose);
    m_recentMenu->setEnabled(enabled.choose);
    m_reload->setEnabled(enabled.reload);
    m_checkKit->setEnabled(enabled.kitWork);
    // Asked anew on every call, so the two backup actions are as current as the last ShowState.
    m_restore->setEnabled(enabled.restore && m_controller.HasBackups());
    m_removeBackups->setEnabled(enabled.restore && m_controller.HasBackups());
    m_saveTrimmed->setEnabled(enabled.kitWork);
    m_languageMenu->setEnabled(enabled.choose);
    // Needs a loaded kit but not the enabled flags, so the folder can still be opened during a
    // run, though not during loading.
    m_openFolder->setEnabled(kit && state != WindowState::Loading);

    for (QWidget* widget : {static_cast<QWidget*>(m_filter), static_cast<QWidget*>(m_features)}) {
        widget->setEnabled(enabled.kitWork);
    }
    for (QAction* action : {m_saveSelection, m_loadSelection, m_selectAll, m_selectNone, m_find}) {
        action->setEnabled(enabled.kitWork);
    }
    // With no kit Process says what to do first; during a run it waits.
    m_process->setEnabled(state == WindowState::NoKit || state == WindowState::Failed || enabled.kitWork);

    // A check cannot be stopped halfway; a trim and a restore can.
    m_cancel->setVisible(enabled.progress);
    m_cancel->setEnabled(enabled.cancel && m_controller.Running() != RunKind::Check);
    m_progress->setVisible(enabled.progress);
    // Only the menu entry and its shortcut are held back here; the title bar's close button still
    // ends up in closeEvent, where the controller decides.
    m_quit->setEnabled(state != WindowState::Cancelling);
    // Without this the window gets no drag events at all, so the pointer shows that a drop is
    // refused.
    setAcceptDrops(enabled.choose);
    ShowProgress();
}

void MainWindow::ShowFeatures()
{
    // The rows come first, because the filter and the selection are applied to rows that must
    // already be there.
    m_features->ShowFeatures(m_controller.Rows());
    m_features->SetFilter(m_controller.Filter());
    ShowChosen();
}

// The way back of the list's itemSelectionChanged handler: the ids the controller holds become the
// selected rows.
void MainWindow::ShowChosen() { m_features->SelectIds(m_controller.Chosen()); }

void MainWindow::ShowPlan()
{
    m_plan->Show(m_controller.PlanText(), m_controller.CurrentPlan(), m_controller.PlanPending());
}

void MainWindow::ShowProgress()
{
    if (m_controller.ProgressBusy()) {
        // A range from 0 to 0 turns the bar into a moving busy indicator without a value.
        m_progress->setRange(0, 0);
    } else {
        // The full range has to return before the value is set, or the bar would go on showing
        // itself as busy.
        m_progress->setRange(0, WindowController::kProgressMaximum);
        m_progress->setValue(m_controller.Progress());
    }
}

void MainWindow::ShowBusy(bool busy)
{
    // Override cursors form a stack, so each set needs exactly one restore. Two reports of busy
    // and then one of not busy make one push and one pop, and the destructor's call does nothing
    // if no cursor is held.
    if (busy == m_busyCursor) {
        return;
    }
    m_busyCursor = busy;
    if (busy) {
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    // If the controller refuses, the window stays open. Its CloseRequested signal is connected to
    // close(), so a later request comes through here again.
    if (!m_controller.RequestClose()) {
        event->ignore();
        return;
    }
    // Saved only once the close is certain, with the list's header kept apart from the window's
    // own geometry and state.
    m_controller.Settings().SetGeometry(saveGeometry(), saveState());
    m_controller.Settings().SetListHeader(m_features->header()->saveState());
    event->accept();
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // Enter in the list processes the selection (the field and the filter
    // answer Enter themselves). Escape never closes the window: in the
    // filter it empties the filter, elsewhere it does nothing.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Enter on the number pad carries KeypadModifier without any key being held, so it counts as
    // plain. Ctrl+Enter does not, and goes on to the base class.
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter && plain) {
        // A line edit passes Enter on to its parent after answering it, so the key arrives here
        // from the fields too. Without the focus test, Enter in the location field would also
        // start processing. This is also why the filter moves the focus to the list with a timer
        // and not at once.
        if (focusWidget() == m_features) {
            m_controller.Process();
        }
        event->accept();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        if (focusWidget() == m_filter) {
            // Clearing emits textChanged, so the controller and the list drop the filter too.
            m_filter->clear();
        }
        event->accept();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    m_controller.SetState(m_controller.State()); // backups may have come or gone since
    // popup() returns at once and leaves the menu open, and the menu is a member, so it outlives
    // this call.
    m_contextMenu->popup(event->globalPos());
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    // A drag that is not accepted here brings no drop event later, and the pointer shows it as
    // refused.
    if (EnabledIn(m_controller.State()).choose && DroppedPath(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = DroppedPath(event->mimeData());
    // Both conditions are tested again, since the state can change while the drag hovers over the
    // window.
    if (!path || !EnabledIn(m_controller.State()).choose) {
        return;
    }
    event->acceptProposedAction();
    m_controller.ChooseKit(*path);
}

} // namespace vorlane::app
