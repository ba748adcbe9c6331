#include "app/main_window.h"

#include "app/about_box.h"
#include "app/anchor_layout.h"
#include "app/app_icon.h"
#include "app/chosen_path.h"
#include "app/dialog_units.h"
#include "app/feature_list.h"
#include "app/removal_job.h"
#include "app/removal_preview.h"
#include "app/restore_worker.h"
#include "app/status_line.h"
#include "app/user_prompts.h"
#include "manifest/kit.h"
#include "operation/restore_plan.h"
#include "operation/restore_text.h"
#include "operation/trim_job.h"
#include "vorlane/version.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>

#include <algorithm>
#include <set>

namespace vorlane::app {
namespace {

const QString kSelectLocationLabel = QStringLiteral("Select Location of updateSite.zip:");
const QString kLocationLabel = QStringLiteral("Location of UpdateSite.zip:");
const QString kFeaturesLabel = QStringLiteral("Optional Features:");
const QString kHint =
    QStringLiteral("Select one or more features to remove from  updateSite.zip (use CTRL or SHIFT keys)");
const QString kAboutEntry = QStringLiteral("&About Vorlane...");
const QString kChooseKitEntry = QStringLiteral("&Choose Kit...");
const QString kNoFileSelected = QStringLiteral("No File Selected!");
const QString kNothingSelected = QStringLiteral("Please select installfeatures or click \"Exit\" to close program");
const QString kNothingTyped =
    QStringLiteral("Type the kit folder, or any file in it, into the location field, or choose the kit with \"...\".");
const QString kLastKitOffered = QStringLiteral("Press Enter in the location field to load the kit used last time.");
const QString kChoiceFailed = QStringLiteral("Choosing the kit failed: ");
const QString kRunInProgress =
    QStringLiteral("A removal run is in progress. The program can be closed when the run has finished.");
const QString kOfferReload = QStringLiteral("\n\nLoad the kit again now?");
const QString kRestoreEntry = QStringLiteral("&Restore kit from backups...");
const QString kRestoringStatus = QStringLiteral("Restoring the kit from its backups...");
const QString kRestoredStatus = QStringLiteral("The kit was restored from its backups.");

constexpr int kLocationMaxChars = 2048;
constexpr int kProgressMaximum = 100;
constexpr int kProgressStep = 10;

QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// A font wider than the one the layout was drawn for would cut the centred
// hint at both ends: widen its box about the same centre, within the window.
QRect CentredToFit(const QRect& box, int textWidth, int windowWidth)
{
    if (textWidth <= box.width()) {
        return box;
    }
    const int width = std::min(textWidth, windowWidth);
    const int left = std::clamp(box.center().x() - width / 2, 0, windowWidth - width);
    return QRect(left, box.top(), width, box.height());
}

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

// The one local file or folder that a drag carries, if that is what it carries.
std::optional<QString> DroppedPath(const QMimeData* data)
{
    if (data == nullptr || !data->hasUrls() || data->urls().size() != 1 || !data->urls().constFirst().isLocalFile()) {
        return std::nullopt;
    }
    return data->urls().constFirst().toLocalFile();
}

} // namespace

MainWindow::MainWindow(UserPrompts& prompts, const NarrowString& /*currentDir*/, PropertiesTrace trace, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
    , m_prompts(prompts)
    , m_trace(std::move(trace))
    , m_job(std::make_unique<RemovalJob>())
    , m_restore(std::make_unique<RestoreWorker>())
{
    const ToolDiscovery tools = m_session.DiscoverTools();
    if (!tools.message.empty()) {
        m_prompts.ShowMessage(nullptr, QString::fromStdString(tools.message), MessageKind::Failure);
    }

    setWindowTitle(FromView(kProductName) + QStringLiteral(" v") + FromView(kVersion));
    setWindowIcon(AppIcon());
    setAcceptDrops(true);
    CreateControls();
    CreateMenuAndShortcuts();

    // The kit of last time is offered, not loaded: Enter in the field loads it.
    const QString lastKit = m_settings.LastKit();
    if (!lastKit.isEmpty() && QFileInfo(lastKit).isDir()) {
        m_location->setText(lastKit);
        m_status->SetStatus(kLastKitOffered);
    }

    connect(m_job.get(), &RemovalJob::StageStarted, this, [this] {
        StepProgress();
        repaint();
    });
    connect(m_job.get(), &RemovalJob::StatusChanged, m_status, &QLabel::setText);
    connect(m_job.get(), &RemovalJob::Finished, this, &MainWindow::OnRemovalFinished);
    connect(m_restore.get(), &RestoreWorker::Finished, this, &MainWindow::OnRestoreFinished);
}

MainWindow::~MainWindow()
{
    // Let a run still in progress end (the program is quitting), and give the
    // cursor back that it held.
    if (IsRunning()) {
        m_job.reset();
        m_restore.reset();
        QApplication::restoreOverrideCursor();
    }
}

void MainWindow::CreateControls()
{
    const DialogUnits units = DialogUnits::ForFont(font());
    const QSize defaultSize = units.Size(320, 200);
    auto* layout = new AnchorLayout(this, defaultSize);
    resize(defaultSize);
    using Edge = AnchorLayout::Edge;

    // Created in tab order; the first tab stop, "&Exit", takes the focus.
    m_exit = new QPushButton(QStringLiteral("&Exit"), this);
    m_exit->setObjectName(QStringLiteral("exitButton"));
    layout->AddWidget(m_exit, units.Rect(260, 179, 50, 14), Edge::Right | Edge::Bottom);
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    m_location = new QLineEdit(this);
    m_location->setObjectName(QStringLiteral("locationEdit"));
    m_location->setAccessibleName(QStringLiteral("Kit location"));
    m_location->setToolTip(QStringLiteral("The kit folder, or any file in it; Enter loads it (Ctrl+L comes here)"));
    m_location->setMaxLength(kLocationMaxChars);
    // A dropped file chooses its kit (the window takes the drop), not text in the field.
    m_location->setAcceptDrops(false);
    layout->AddWidget(m_location, units.Rect(10, 25, 279, 14), Edge::Left | Edge::Right | Edge::Top);

    m_locationLabel = new QLabel(kSelectLocationLabel, this);
    m_locationLabel->setObjectName(QStringLiteral("locationLabel"));
    m_locationLabel->setBuddy(m_location);
    layout->AddWidget(m_locationLabel, units.Rect(9, 14, 155, 9), Edge::Left | Edge::Top);

    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("browseButton"));
    m_browse->setAccessibleName(QStringLiteral("Choose kit"));
    m_browse->setToolTip(QStringLiteral("Choose the kit folder, or any file in it (Ctrl+O)"));
    layout->AddWidget(m_browse, units.Rect(293, 24, 18, 15), Edge::Right | Edge::Top);
    connect(m_browse, &QPushButton::clicked, this, &MainWindow::OnBrowse);

    m_features = new FeatureList(this);
    m_features->setObjectName(QStringLiteral("featureList"));
    m_features->setAccessibleName(QStringLiteral("Optional features"));
    layout->AddWidget(m_features, units.Rect(10, 86, 279, 75), Edge::Left | Edge::Right | Edge::Top | Edge::Bottom);

    auto* featuresLabel = new QLabel(kFeaturesLabel, this);
    featuresLabel->setObjectName(QStringLiteral("featuresLabel"));
    featuresLabel->setBuddy(m_features);
    layout->AddWidget(featuresLabel, units.Rect(9, 74, 155, 8), Edge::Left | Edge::Top);

    m_status = new StatusLine(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setAccessibleName(QStringLiteral("Status"));
    layout->AddWidget(m_status, units.Rect(9, 44, 304, 11), Edge::Left | Edge::Right | Edge::Top);

    auto* hint = new QLabel(kHint, this);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    layout->AddWidget(
        hint,
        CentredToFit(units.Rect(10, 166, 279, 8), hint->fontMetrics().horizontalAdvance(kHint), defaultSize.width()),
        Edge::Left | Edge::Right | Edge::Bottom);

    m_process = new QPushButton(QStringLiteral("&Process Selection(s)"), this);
    m_process->setObjectName(QStringLiteral("processButton"));
    layout->AddWidget(m_process, units.Rect(10, 179, 72, 14), Edge::Left | Edge::Bottom);
    connect(m_process, &QPushButton::clicked, this, &MainWindow::OnProcess);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setAccessibleName(QStringLiteral("Removal progress"));
    m_progress->setRange(0, kProgressMaximum);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    layout->AddWidget(m_progress, units.Rect(7, 59, 306, 9), Edge::Left | Edge::Right | Edge::Top);
    m_progress->hide();

    // Texts from kits and tools are shown as they are, never read as markup.
    for (QLabel* label : {m_locationLabel, featuresLabel, static_cast<QLabel*>(m_status), hint}) {
        label->setTextFormat(Qt::PlainText);
    }

    m_exit->setFocus();
}

void MainWindow::CreateMenuAndShortcuts()
{
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("windowMenu"));

    QAction* choose = m_menu->addAction(kChooseKitEntry);
    choose->setShortcut(QKeySequence::Open);
    connect(choose, &QAction::triggered, this, [this] {
        if (m_browse->isEnabled()) {
            OnBrowse();
        }
    });

    m_openFolder = m_menu->addAction(kOpenKitFolderText);
    connect(m_openFolder, &QAction::triggered, this, [this] {
        if (m_session.CurrentKit() != nullptr) {
            m_prompts.OpenFolder(LoadedKitFolder());
        }
    });

    m_restoreAction = m_menu->addAction(kRestoreEntry);
    connect(m_restoreAction, &QAction::triggered, this, &MainWindow::OnRestore);

    m_menu->addSeparator();
    QAction* about = m_menu->addAction(kAboutEntry);
    about->setShortcut(QKeySequence::HelpContents);
    connect(about, &QAction::triggered, this, [this] { m_prompts.ShowAbout(this); });
    // The shortcuts work with the menu closed too.
    addActions({choose, about});

    auto* toLocation = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_L), this);
    connect(toLocation, &QShortcut::activated, this, [this] {
        m_location->setFocus(Qt::ShortcutFocusReason);
        m_location->selectAll();
    });
    // The keyboard's way to the context menu, beside the menu key.
    auto* menuKey = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        const QWidget* at = focusWidget() != nullptr ? focusWidget() : this;
        QContextMenuEvent event(QContextMenuEvent::Keyboard, mapFromGlobal(at->mapToGlobal(at->rect().center())),
                                at->mapToGlobal(at->rect().center()));
        contextMenuEvent(&event);
    });
}

bool MainWindow::IsRunning() const { return m_job->IsRunning() || m_restore->IsRunning(); }

QString MainWindow::LoadedKitFolder()
{
    const Kit* kit = m_session.CurrentKit();
    return kit == nullptr ? QString() : ShownPath(kit->Location());
}

void MainWindow::done(int result)
{
    if (IsRunning()) {
        m_prompts.ShowMessage(this, kRunInProgress, MessageKind::Note);
        return;
    }
    QDialog::done(result);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // A focused push button takes Enter itself. Elsewhere Enter does what the
    // control is for and never closes the window: in the location field it
    // loads the folder typed, in the list it processes the selection.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter && plain) {
        if (focusWidget() == m_location) {
            OnLocationEntered();
        } else if (focusWidget() == m_features) {
            OnProcess();
        }
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    const Kit* kit = m_session.CurrentKit();
    m_openFolder->setEnabled(kit != nullptr);
    m_restoreAction->setEnabled(kit != nullptr && !IsRunning() && !KitBackups(kit->Location()).empty());
    m_menu->popup(event->globalPos());
    event->accept();
}

void MainWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!IsRunning() && m_browse->isEnabled() && DroppedPath(event->mimeData())) {
        event->acceptProposedAction();
    }
}

void MainWindow::dropEvent(QDropEvent* event)
{
    const std::optional<QString> path = DroppedPath(event->mimeData());
    if (!path) {
        return;
    }
    event->acceptProposedAction();
    ChooseKit(*path);
}

void MainWindow::OnBrowse()
{
    if (IsRunning()) {
        return;
    }
    // The folder last chosen in, else the loaded kit's, else the kit of last time.
    QString startFolder = m_settings.LastFolder();
    if (startFolder.isEmpty()) {
        startFolder = m_session.CurrentKit() != nullptr ? LoadedKitFolder() : m_settings.LastKit();
    }
    const std::optional<QString> chosen = m_prompts.ChooseFile(this, startFolder);
    if (!chosen) {
        m_prompts.ShowMessage(this, kNoFileSelected, MessageKind::Note);
        return;
    }
    const QFileInfo info(*chosen);
    m_settings.SetLastFolder(info.isDir() ? info.absoluteFilePath() : info.absolutePath());
    ChooseKit(*chosen);
}

void MainWindow::OnLocationEntered()
{
    if (IsRunning() || !m_browse->isEnabled()) {
        return;
    }
    if (m_location->text().isEmpty()) {
        m_prompts.ShowMessage(this, kNothingTyped, MessageKind::Note);
        return;
    }
    ChooseKit(m_location->text());
}

void MainWindow::ChooseKit(const QString& path)
{
    if (IsRunning() || !m_browse->isEnabled()) {
        return;
    }
    StatusLine* status = m_status;
    const NarrowString chosen = FileSystemPathOf(path);
    const NarrowString location = KitLocationOfGivenPath(chosen);
    m_location->setText(ShownPath(location));
    m_locationLabel->setText(kLocationLabel);
    status->SetStatus(FromView(kReadingManifestStatus));
    status->repaint();

    const Status loaded = m_session.LoadKit(chosen, m_trace);
    FillFeatureList();
    if (loaded.ok()) {
        // What the recovery of a run that died in the kit did, if anything.
        status->SetStatus(QString::fromStdString(m_session.RecoveryNote()));
        m_settings.SetLastKit(ShownPath(location));
    } else {
        const QString message = QString::fromStdString(loaded.message());
        status->SetStatus(kChoiceFailed + StatusLineOf(message));
        m_prompts.ShowMessage(this, message, MessageKind::Failure);
    }
}

void MainWindow::FillFeatureList()
{
    Kit* kit = m_session.CurrentKit();
    m_features->ShowFeatures(kit == nullptr ? std::vector<ListedFeature>{} : kit->ListedFeatures());
}

std::optional<QString> MainWindow::LocationMismatch()
{
    const Kit* kit = m_session.CurrentKit();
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
    if (IsRunning()) {
        return;
    }
    if (const std::optional<QString> mismatch = LocationMismatch()) {
        m_prompts.ShowMessage(this, *mismatch, MessageKind::Failure);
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
    if (const Status selected = m_session.SelectFeatures(ids); !selected) {
        m_prompts.ShowMessage(this, QString::fromStdString(selected.message()), MessageKind::Failure);
        return;
    }
    // The preview is the plan that `vorlane-cli plan` prints for the same choice.
    const Result<TrimPlan> plan = PlanTrim(*m_session.CurrentKit(), ids);
    if (!plan) {
        m_prompts.ShowMessage(
            this,
            QStringLiteral("The kit's archive cannot be read, so nothing can be removed from it:\n     ") +
                QString::fromStdString(plan.message()) + QStringLiteral("\n\nNothing was changed."),
            MessageKind::Failure);
        return;
    }
    if (!m_prompts.Confirm(this, ConfirmationText(names), PreviewText(LoadedKitFolder(), *plan))) {
        return;
    }

    // The job copies the kit as it is now: from here on the window only hears from it.
    Result<TrimJob> job = m_session.MakeJob();
    if (!job) {
        m_prompts.ShowMessage(this, QString::fromStdString(job.message()), MessageKind::Failure);
        return;
    }
    m_processedIds = std::move(ids);
    m_process->setEnabled(false);
    m_exit->setEnabled(false);
    m_progress->setValue(0);
    m_progress->setEnabled(true);
    m_progress->show();
    StepProgress();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_job->Start(std::move(job).value());
}

void MainWindow::WidenToShowStatus()
{
    const int missing = m_status->fontMetrics().horizontalAdvance(m_status->text()) - m_status->contentsRect().width();
    if (missing <= 0) {
        return;
    }
    // As far as the screen allows; beyond that the line is elided, whole in its tooltip.
    const int room = screen() != nullptr ? screen()->availableGeometry().width() - frameGeometry().width() : missing;
    resize(width() + std::clamp(missing + 1, 0, std::max(room, 0)), height());
}

void MainWindow::StepProgress()
{
    m_progress->setValue(std::min(m_progress->value() + kProgressStep, m_progress->maximum()));
}

void MainWindow::OnRemovalFinished(bool ok, const QString& message)
{
    QApplication::restoreOverrideCursor();
    StatusLine* status = m_status;
    m_exit->setEnabled(true);

    TrimJobResult& result = m_job->Result();
    if (result.status == JobStatus::KitBusy || result.status == JobStatus::KitChanged) {
        OnRemovalRefused(message, result.status == JobStatus::KitChanged);
        return;
    }
    if (!ok) {
        // The kit was put back as it was: back to the state after choosing
        // it, rows kept, so the run can be retried or another kit chosen.
        // The engine's first line names the stage that failed.
        status->SetStatus(StatusLineOf(message));
        m_progress->hide();
        m_progress->setValue(0);
        m_browse->setEnabled(true);
        m_process->setEnabled(true);
        m_prompts.ShowMessage(this, message, MessageKind::Failure);
        emit RemovalFinished(false);
        EndIfInterrupted();
        return;
    }

    m_session.Adopt(result);
    const std::set<WideString> processed(m_processedIds.begin(), m_processedIds.end());
    for (int row = m_features->topLevelItemCount() - 1; row >= 0; --row) {
        if (processed.count(m_features->IdOf(m_features->topLevelItem(row)).toStdU16String()) != 0) {
            std::unique_ptr<QTreeWidgetItem> gone(m_features->takeTopLevelItem(row));
        }
    }
    m_progress->setEnabled(false);
    m_browse->setEnabled(false);

    const QString kitFolder = LoadedKitFolder();
    status->SetStatus(FromView(kCompleteStatus) + QStringLiteral(" Backups: ") +
                      BackupNamesInKit(kitFolder, result.archiveBackup, result.manifestBackup));
    WidenToShowStatus();
    const QString report = QStringLiteral("The installfeatures were removed from the kit in\n     %1\n\n"
                                          "Previous archive kept as\n     %2\nPrevious manifest kept as\n     %3")
                               .arg(kitFolder, ShownPath(result.archiveBackup), ShownPath(result.manifestBackup));
    // A signal during the run ends the program now, without the box that waits for an answer.
    if (!m_job->Interrupted() && m_prompts.ReportSuccess(this, report)) {
        m_prompts.OpenFolder(kitFolder);
    }
    emit RemovalFinished(true);
    EndIfInterrupted();
}

void MainWindow::OnRemovalRefused(const QString& message, bool kitChanged)
{
    m_progress->hide();
    m_progress->setValue(0);
    m_process->setEnabled(true);
    m_status->SetStatus(StatusLineOf(message));
    if (m_job->Interrupted()) {
        // Nothing was done; the program ends as the signal asked.
    } else if (!kitChanged) {
        m_prompts.ShowMessage(this, message, MessageKind::Failure);
    } else if (m_prompts.Confirm(this, message + kOfferReload, QString())) {
        // A copy: choosing the kit replaces the one that holds the folder.
        const QString folder = LoadedKitFolder();
        ChooseKit(folder);
    }
    emit RemovalFinished(false);
    EndIfInterrupted();
}

void MainWindow::EndIfInterrupted()
{
    if (m_job->Interrupted()) {
        QDialog::done(QDialog::Rejected);
    }
}

void MainWindow::OnRestore()
{
    const Kit* kit = m_session.CurrentKit();
    if (IsRunning() || kit == nullptr) {
        return;
    }
    const NarrowString kitFolder = kit->Location();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Result<RestorePlan> plan = PlanRestore(kitFolder);
    QApplication::restoreOverrideCursor();
    if (!plan) {
        m_prompts.ShowMessage(this, QString::fromStdString(plan.message()), MessageKind::Failure);
        return;
    }
    if (!m_prompts.Confirm(this, QString::fromStdString(RestoreDescription(*plan)), QString())) {
        return;
    }
    m_browse->setEnabled(false);
    m_process->setEnabled(false);
    m_exit->setEnabled(false);
    m_status->SetStatus(kRestoringStatus);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_restore->Start(kitFolder, std::move(plan).value());
}

void MainWindow::OnRestoreFinished(bool ok, const QString& message)
{
    QApplication::restoreOverrideCursor();
    m_exit->setEnabled(true);
    m_browse->setEnabled(true);
    m_process->setEnabled(true);
    if (!ok) {
        m_status->SetStatus(StatusLineOf(message));
        m_prompts.ShowMessage(this, message, MessageKind::Failure);
        emit RestoreFinished(false);
        return;
    }
    // The kit is another one now: read it again, as when it was chosen.
    m_progress->hide();
    m_progress->setValue(0);
    // A copy: loading replaces the kit that holds the location.
    const NarrowString location = m_session.CurrentKit()->Location();
    const Status loaded = m_session.LoadKit(location, m_trace);
    FillFeatureList();
    if (!loaded) {
        m_status->SetStatus(kChoiceFailed + StatusLineOf(QString::fromStdString(loaded.message())));
        m_prompts.ShowMessage(this, QString::fromStdString(loaded.message()), MessageKind::Failure);
    } else {
        m_status->SetStatus(kRestoredStatus);
    }
    if (!message.isEmpty()) {
        m_prompts.ShowMessage(this, message, MessageKind::Note);
    }
    emit RestoreFinished(true);
}

} // namespace vorlane::app
