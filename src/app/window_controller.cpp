/*
 * Keeps the state behind the main window (the loaded kit, the chosen features, their plan and the
 * current run) and reports changes through signals. Loading a kit rebuilds the rows and the
 * planner. A change of the choice sends a numbered request to the plan worker, and OnPlanned takes
 * the answer only if it is still the current one. Trims, restores, cleanings and checks pass
 * through StartRun to the job runner and come back through OnRunFinished, which picks a handler by
 * the type of the outcome. m_state decides which commands act, so a handler sets it before it
 * opens a box or loads a kit again.
 */
#include "app/window_controller.h"

#include "app/chosen_path.h"
#include "app/plan_text.h"
#include "app/plan_worker.h"
#include "app/trim_preview.h"
#include "app/user_prompts.h"
#include "app/window_texts.h"
#include "engine/engine_texts.h"
#include "l10n/kit_languages.h"
#include "manifest/kit.h"
#include "manifest/manifest_texts.h"
#include "operation/restore_plan.h"
#include "operation/restore_text.h"
#include "operation/selection_file.h"
#include "operation/trim_into_folder.h"
#include "vorlane/version.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>

#include <sys/stat.h>

namespace vorlane::app {
namespace {

// A trim has ten stage steps; each takes a tenth of the bar and fills it as
// the stage reports its bytes.
constexpr int kStepUnits = WindowController::kProgressMaximum / 10;

// The size is passed along because a string_view need not end with a null character.
QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The first line of a message, as a status text (without a closing colon
// that introduced the lines below it).
QString StatusLineOf(const QString& text)
{
    // indexOf gives -1 when there is no line break, and then the whole text is the line. "Cannot
    // read:\na.zip" becomes "Cannot read".
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    QString line = end < 0 ? text : text.left(end);
    if (line.endsWith(QLatin1Char(':'))) {
        line.chop(1);
    }
    return line;
}

// A whole message on one line, for the status line when every part of it
// counts (each file that is missing): a line that ends with a colon runs on
// into the next, other lines are joined by semicolons.
QString OneLineOf(const QString& text)
{
    // "Missing:\n  a\n  b" becomes "Missing: a; b": the colon takes a plain space after it, the
    // next join a semicolon. Blank lines are dropped, so they leave no empty piece between two
    // semicolons.
    QString line;
    for (const QString& part : text.split(QLatin1Char('\n'))) {
        const QString piece = part.trimmed();
        if (piece.isEmpty()) {
            continue;
        }
        if (!line.isEmpty()) {
            line += line.endsWith(QLatin1Char(':')) ? QStringLiteral(" ") : QStringLiteral("; ");
        }
        line += piece;
    }
    return line;
}

// path made absolute from the current directory, without "." and ".." steps;
// a closing separator (a folder meant) stays.
QString AbsoluteClean(const QString& path)
{
    // cleanPath drops a closing separator, so it is put back when the caller wrote one:
    // "/kits/x/../a/" is cleaned to "/kits/a" and returned as "/kits/a/". The root keeps its own
    // separator, which the second test leaves single.
    QString clean = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    if (path.endsWith(QLatin1Char('/')) && !clean.endsWith(QLatin1Char('/'))) {
        clean += QLatin1Char('/');
    }
    return clean;
}

// lstat looks at a link itself, not at its target, so a link that points nowhere still counts as
// something there. Any failure of the call gives false, not just a missing name.
bool SomethingAt(const NarrowString& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// The path itself when something is there. A name that is not there stands
// for its folder when the folder exists and the name is one of a kit's files
// or the folder holds one of them (a file name typed into the dialog). A
// path that cannot be looked at is itself too: loading it says why.
// Otherwise none: there is no folder to load.
std::optional<NarrowString> ExistingKitPath(const NarrowString& path)
{
    if (SomethingAt(path)) {
        return path;
    }
    const Result<NarrowString> location = KitLocationOf(path);
    if (!location) {
        return path;
    }
    const NarrowString& folder = *location;
    // Without a slash rfind gives npos, and adding 1 wraps it to 0, so the whole path is the name.
    // For "/k/install.xml" the slash is at 2 and the name starts at 3; a path that ends with a
    // slash gives an empty name.
    const std::string_view name = std::string_view(path).substr(std::min(path.rfind('/') + 1, path.size()));
    const bool kitFileName = name == kArchiveName || name == "install.xml";
    // The folder itself has to exist, whatever the name is. The file names are appended directly,
    // so this relies on the location ending with a separator.
    if (SomethingAt(folder) && (kitFileName || SomethingAt(folder + std::string(kArchiveName)) ||
                                SomethingAt(folder + std::string(kManifestName)))) {
        return folder;
    }
    return std::nullopt;
}

} // namespace

// The one table of what the window offers in each state; flags that a case doesn't name keep their
// defaults. Cancelling keeps the progress but drops cancel, so a run is asked to stop only once.
// Failed offers reload because LoadKit has kept the path that failed.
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
    // Reached only by a value outside the enumeration. The switch has no default case, so a
    // compiler can point out a new state that was not given its flags.
    return {};
}

// prompts is kept by reference and must outlive the controller. The members are set here without
// signals, since nobody can be connected before the constructor ends; the window has to read the
// first values itself.
WindowController::WindowController(UserPrompts& prompts, PropertiesTrace trace, QObject* parent)
    : QObject(parent), m_prompts(prompts), m_trace(std::move(trace))
{
    m_planText = kNoKitNote;
    // The language goes to the session before any kit is loaded, so the first load already uses
    // it. A stored value that is not a language code is ignored.
    if (const QString language = m_settings.Language(); IsLanguageCode(language.toStdString())) {
        m_session.SetLanguage(language.toStdString());
    }
    // The kit of last time is offered, not loaded: Enter in the field loads it.
    const QString lastKit = m_settings.LastKit();
    // A folder that has gone since the last session is not offered, and the field and the status
    // stay as they were.
    if (!lastKit.isEmpty() && QFileInfo(lastKit).isDir()) {
        m_location = lastKit;
        m_status = kLastKitOffered;
    }
    connect(&m_runner, &JobRunner::StageStarted, this, [this] { StepProgress(); });
    // Stage texts that still arrive after Cancel are dropped, or they would replace the cancelling
    // status while the run winds down.
    connect(&m_runner, &JobRunner::StatusChanged, this, [this](const QString& text) {
        if (m_state != WindowState::Cancelling) {
            // A restore's steps are named for the log ("writing the journal"): say whose they are.
            SetStatus(m_runKind == RunKind::Restore ? kRestoringStep.arg(text) : text);
        }
    });
    connect(&m_runner, &JobRunner::BytesDone, this, &WindowController::OnBytesDone);
    connect(&m_runner, &JobRunner::Finished, this, &WindowController::OnRunFinished);
}

WindowController::~WindowController() = default;

void WindowController::SetEngine(EngineKind engine)
{
    m_session.SetEngine(engine);
    // Only the tools engine runs the archive tools: only then is a missing one worth a word.
    if (engine == EngineKind::Tools) {
        const ToolDiscovery tools = m_session.DiscoverTools();
        if (!tools.message.empty()) {
            // Before the window exists: the box has no owner.
            m_prompts.ShowMessage(nullptr, QString::fromStdString(tools.message), MessageKind::Refusal);
        }
    }
}

// The backups are looked up on disk at each change to Loaded and before the signal, so listeners
// read a fresh m_hasBackups. This is how backups made by a trim or removed by a cleaning get
// noticed: the run's handler sets Loaded even where the kit itself is the same. In the other
// states m_hasBackups is false. The bar is reset for each state that shows no progress.
void WindowController::SetState(WindowState state)
{
    m_state = state;
    const Kit* kit = LoadedKit();
    m_hasBackups = kit != nullptr && state == WindowState::Loaded && !KitBackups(kit->Location()).empty();
    if (!EnabledIn(state).progress) {
        SetProgress(0, false);
    }
    emit StateChanged(state);
}

void WindowController::SetStatus(const QString& text)
{
    m_status = text;
    emit StatusChanged(text);
}

void WindowController::Tell(const QString& text, MessageKind kind)
{
    m_prompts.ShowMessage(m_dialogParent, text, kind);
}

// An empty string means that no kit is loaded; callers that need a folder test LoadedKit or the
// state first.
QString WindowController::LoadedKitFolder()
{
    const Kit* kit = LoadedKit();
    return kit == nullptr ? QString() : ShownPath(kit->Location());
}

QString WindowController::Title()
{
    const Kit* kit = LoadedKit();
    if (kit == nullptr) {
        return FromView(kProductName);
    }
    // cleanPath takes off the closing separator, without which fileName() would be empty:
    // "/kits/alpha/" gives "alpha".
    const QString folder = QDir::cleanPath(ShownPath(kit->Location()));
    return QFileInfo(folder).fileName() + QStringLiteral(" \u2014 ") + FromView(kProductName);
}

// --- Choosing and loading a kit ---

void WindowController::EnterLocation()
{
    if (!EnabledIn(m_state).choose) {
        return;
    }
    if (m_location.isEmpty()) {
        Tell(kNothingTyped, MessageKind::Refusal);
        return;
    }
    ChooseKit(m_location);
}

void WindowController::Browse()
{
    if (!EnabledIn(m_state).choose) {
        return;
    }
    // The parent of the last kit that loaded, so its neighbours are at hand.
    QString startFolder;
    const QString lastKit = LoadedKit() != nullptr ? LoadedKitFolder() : m_settings.LastKit();
    if (!lastKit.isEmpty()) {
        // The closing separator has to go first: "/kits/alpha" has the parent "/kits", while
        // absolutePath of "/kits/alpha/" would be the kit folder itself.
        startFolder = QFileInfo(QDir::cleanPath(lastKit)).absolutePath();
    }
    if (const std::optional<QString> chosen = m_prompts.ChooseFile(m_dialogParent, startFolder)) {
        ChooseKit(*chosen);
    }
}

void WindowController::Reload()
{
    if (!EnabledIn(m_state).reload) {
        return;
    }
    // With no kit loaded, the path that failed last is tried again, for instance after the user
    // has put a missing file back.
    ChooseKit(LoadedKit() != nullptr ? LoadedKitFolder() : m_failedLocation);
}

// The common way in for a typed location, the file dialog, a reload and the reload offered after a
// refused trim. It acts only in states that allow choosing or reloading, so a caller coming from a
// run must have set Loaded before.
void WindowController::ChooseKit(const QString& path)
{
    if (!EnabledIn(m_state).choose && !EnabledIn(m_state).reload) {
        return;
    }
    // A name that leads to no folder is refused here, before LoadKit, so a loaded kit, its rows
    // and its choice stay untouched.
    const std::optional<NarrowString> chosen = ExistingKitPath(FileSystemPathOf(AbsoluteClean(path)));
    if (!chosen) {
        const QString message = kNoSuchFolder + path;
        SetStatus(kChoiceFailed + message);
        Tell(message, MessageKind::Refusal);
        return;
    }
    if (LoadKit(*chosen)) {
        // Only a kit that did load enters the recent ones, under the folder the session settled on
        // and not as it was typed.
        m_settings.AddRecentKit(LoadedKitFolder());
        // What the recovery of a run that died in the kit did, if anything.
        SetStatus(QString::fromStdString(m_session.RecoveryNote()));
        // A kit chosen elsewhere than in the field shows there; what was typed stays as typed.
        if (LocationMismatch()) {
            m_location = LoadedKitFolder();
            emit LocationChanged(m_location);
        }
    }
}

// Shows the Loading state, lets the session read the kit and settles on a final state. It returns
// false after telling the user why, so callers add no message of their own.
bool WindowController::LoadKit(const NarrowString& path)
{
    // Kept because SetState overwrites m_state before the outcome is known.
    const WindowState before = m_state;
    SetStatus(FromView(kReadingManifestStatus));
    SetState(WindowState::Loading);
    const Status loaded = m_session.LoadKit(path, m_trace);
    if (!loaded) {
        const QString message = QString::fromStdString(loaded.message());
        SetStatus(kChoiceFailed + OneLineOf(message));
        // If the session still has a kit after the failure, the window goes back to Loaded with
        // the rows and the choice that stood. Otherwise the path is remembered, and the Failed
        // state lets Reload try it again.
        if (LoadedKit() == nullptr) {
            m_failedLocation = ShownPath(path);
        }
        SetState(LoadedKit() != nullptr                                       ? WindowState::Loaded
                 : before == WindowState::NoKit && m_failedLocation.isEmpty() ? WindowState::NoKit
                                                                              : WindowState::Failed);
        // The box comes after the state is settled, so the window does not stand in Loading while
        // it waits for an answer.
        Tell(message, MessageKind::Refusal);
        return false;
    }
    m_failedLocation.clear();
    ShowLoadedKit();
    return true;
}

// Rebuilds everything derived from the session's kit. Call it only after a successful load,
// because the kit is used without a test for null. The old worker and planner go first, so nothing
// goes on planning for the previous kit.
void WindowController::ShowLoadedKit()
{
    Kit* kit = m_session.CurrentKit();
    m_planWorker.reset();
    m_planner.reset();
    m_unreadable.clear();
    // The worker shares ownership of the planner, so the planner lives as long as either needs it.
    // An archive that can't be planned does not fail the load: the features are still listed, but
    // without sizes, no plan is requested, and the plan text is the reason kept in m_unreadable.
    if (Result<KitPlanner> planner = m_session.MakePlanner()) {
        m_planner = std::make_shared<const KitPlanner>(std::move(planner).value());
        m_planWorker = std::make_unique<PlanWorker>(m_planner);
        connect(m_planWorker.get(), &PlanWorker::Planned, this, &WindowController::OnPlanned);
    } else {
        m_unreadable = kArchiveUnreadableNote + QString::fromStdString(planner.message());
    }
    m_rows.clear();
    m_namesById.clear();
    for (ListedFeature& feature : kit->ListedFeatures()) {
        FeatureRow row{std::move(feature), std::nullopt};
        if (m_planner) {
            row.bytesLeaving = m_planner->BytesLeavingAlone(row.feature.id);
        }
        // The name is stored before the row is moved into m_rows; after the move the row's strings
        // could no longer be relied on.
        m_namesById.insert(QString::fromStdU16String(row.feature.id),
                           QString::fromStdU16String(row.feature.displayName));
        m_rows.push_back(std::move(row));
    }
    // The choice is emptied directly, not through SetChosen, so no plan is worked out halfway. A
    // caller that wants to keep the choice has to copy it before loading, as ChooseLanguage does.
    m_chosen.clear();
    emit FeaturesChanged();
    emit TitleChanged(Title());
    SetState(WindowState::Loaded);
    // With nothing chosen this drops the old plan and the pending mark, so a late answer for the
    // previous kit is ignored by OnPlanned.
    UpdatePlan();
}

// Guards against trimming a kit other than the one named in the field. None means that the field
// and the loaded kit agree, or that no kit is loaded. An empty field counts as a mismatch, and so
// does a path that can't be resolved to a kit location.
std::optional<QString> WindowController::LocationMismatch()
{
    const Kit* kit = LoadedKit();
    if (kit == nullptr || m_location == LoadedKitFolder()) {
        return std::nullopt;
    }
    // The same folder written another way (without the separator, or a file of it) is the same kit.
    if (!m_location.isEmpty()) {
        const Result<NarrowString> typed = KitLocationOfGivenPath(FileSystemPathOf(m_location));
        if (typed && *typed == kit->Location()) {
            return std::nullopt;
        }
    }
    return kLocationMismatch.arg(m_location, LoadedKitFolder());
}

// --- The selection and its plan ---

std::vector<WideString> WindowController::ChosenIds() const
{
    // Goes through the rows and not the set, so the ids come in the order of the list; the
    // confirmation and a saved selection keep that order. An id without a row is left out.
    std::vector<WideString> ids;
    for (const FeatureRow& row : m_rows) {
        if (m_chosen.count(row.feature.id) != 0) {
            ids.push_back(row.feature.id);
        }
    }
    return ids;
}

bool WindowController::FilterShows(const FeatureRow& row) const
{
    // The namespace must be written out: inside the class the plain name finds this member and
    // hides the free function.
    return app::FilterShows(m_filter, QString::fromStdU16String(row.feature.displayName),
                            QString::fromStdU16String(row.feature.id));
}

// Features stay chosen when the filter hides them and would be removed too, so the plan text and
// the confirmation give this count.
std::size_t WindowController::HiddenChosen() const
{
    return static_cast<std::size_t>(std::count_if(m_rows.begin(), m_rows.end(), [this](const FeatureRow& row) {
        return m_chosen.count(row.feature.id) != 0 && !FilterShows(row);
    }));
}

// An equal set changes nothing and costs no new plan. ChosenChanged is not sent from here; methods
// that change the choice themselves send it afterwards, so that the view follows.
void WindowController::SetChosen(std::set<WideString> ids)
{
    if (ids == m_chosen) {
        return;
    }
    m_chosen = std::move(ids);
    UpdatePlan();
}

void WindowController::SelectAllShown()
{
    if (!EnabledIn(m_state).kitWork) {
        return;
    }
    // Starts from the present choice, so features that the filter hides stay chosen: with A chosen
    // and B and C shown, the result is A, B and C.
    std::set<WideString> ids = m_chosen;
    for (const FeatureRow& row : m_rows) {
        if (FilterShows(row)) {
            ids.insert(row.feature.id);
        }
    }
    SetChosen(std::move(ids));
    emit ChosenChanged();
}

void WindowController::SelectNone()
{
    if (!EnabledIn(m_state).kitWork) {
        return;
    }
    // Clears the hidden features as well, unlike SelectAllShown, which adds only what the filter
    // shows.
    SetChosen({});
    emit ChosenChanged();
}

// The filter does not change what is chosen, so the plan stands. Only its text is made again,
// because the number of hidden chosen features may differ.
void WindowController::SetFilter(const QString& text)
{
    if (text == m_filter) {
        return;
    }
    m_filter = text;
    emit FilterChanged(text);
    UpdatePlanText();
}

// Drops the old plan and asks for one for the present choice. Each request gets a higher number,
// and the count goes on across kits: if requests 7 and 8 are under way, the answer to 7 is
// ignored. An emptied choice sends no request, and the cleared pending mark is then what turns a
// late answer away.
void WindowController::UpdatePlan()
{
    m_plan.reset();
    m_planPending = false;
    if (LoadedKit() != nullptr && m_planWorker != nullptr && !m_chosen.empty()) {
        m_planPending = true;
        m_planWorker->Request(++m_planGeneration, ChosenIds());
    }
    UpdatePlanText();
}

// The order of the tests is the order of importance: an unreadable archive is told even when
// nothing is chosen. The signal is sent also when the text stays the same, because the pending
// mark may have changed.
void WindowController::UpdatePlanText()
{
    if (LoadedKit() == nullptr) {
        m_planText = kNoKitNote;
    } else if (!m_unreadable.isEmpty()) {
        m_planText = m_unreadable;
    } else if (m_chosen.empty()) {
        m_planText = kNothingChosenNote;
    } else if (m_plan) {
        m_planText = PlanPaneText(*m_plan, HiddenChosen(), LoadedKitFolder(), m_namesById);
    }
    // else a plan is being worked out: the text that stood stays, marked pending.
    emit PlanChanged();
}

void WindowController::OnPlanned(std::uint64_t generation, const SelectionPlan& plan)
{
    if (generation != m_planGeneration || !m_planPending) {
        return; // an older selection's
    }
    m_plan = plan;
    m_planPending = false;
    UpdatePlanText();
}

// --- Runs ---

bool WindowController::StartRun(RunKind kind, JobRunner::Work work, StagePause pause)
{
    // When the runner doesn't start, nothing here has changed yet. Callers set their own status or
    // output folder only after true.
    if (!m_runner.Start(std::move(work), pause)) {
        return false;
    }
    // Set before the progress calls, because StepProgress does nothing unless the kind is Trim.
    // SetState(Running) leaves the bar alone, so the bar is put to its start after it.
    // BusyChanged(true) is matched by the false in OnRunFinished.
    m_runKind = kind;
    m_progressStage = 0;
    SetState(WindowState::Running);
    SetProgress(0, kind != RunKind::Trim); // a restore and a check tell no share: the bar just moves
    if (kind == RunKind::Trim) {
        StepProgress(); // the runner's first pause completes this step
    }
    emit BusyChanged(true);
    return true;
}

// Trims the loaded kit in place: gate, prepare, confirm, run. Nothing is started before the user
// has agreed to the preview. m_outputFolder stays empty here, which is how OnTrimFinished knows
// that the kit itself was changed.
void WindowController::Process()
{
    if (m_state == WindowState::NoKit || m_state == WindowState::Failed) {
        Tell(kChooseKitFirst, MessageKind::Refusal);
        return;
    }
    const std::optional<std::vector<WideString>> chosen = IdsToRemove();
    if (!chosen) {
        return;
    }
    const std::vector<WideString>& ids = *chosen;
    QStringList names;
    for (const WideString& id : ids) {
        names.append(m_namesById.value(QString::fromStdU16String(id)));
    }
    // The choice, its plan (what `vorlane-cli plan` prints) and the job, in one step.
    PreparedTrim prepared = m_session.PrepareTrim(ids);
    // Unknown ids are looked at first and told as a refusal with the job's message. A plan or a
    // job that failed for another reason is told as a failure.
    if (!prepared.choice.unknown.empty()) {
        Tell(QString::fromStdString(prepared.job.message()), MessageKind::Refusal);
        return;
    }
    if (!prepared.plan) {
        Tell(kArchiveUnreadable + QString::fromStdString(prepared.plan.message()) + kNothingWasChanged,
             MessageKind::Failure);
        return;
    }
    if (!prepared.job) {
        Tell(QString::fromStdString(prepared.job.message()), MessageKind::Failure);
        return;
    }
    if (!m_prompts.Confirm(m_dialogParent, ConfirmationText(names, HiddenChosen()),
                           PreviewText(LoadedKitFolder(), *prepared.plan))) {
        return;
    }
    // The job copies the kit as it is now: from here on the controller only hears from it.
    auto job = std::make_shared<TrimJob>(std::move(prepared.job).value());
    // Running the job uses it up. The shared pointer lets the function own it and still be copied
    // without copying the job.
    static_cast<void>(StartRun(
        RunKind::Trim, [job](StageObserver& observer) { return RunOutcome(std::move(*job).Run(observer)); },
        StagePause::Each)); // no run is in progress in the loaded state
}

// The common gate of Process and SaveTrimmedKitAs. None means that the user has been told the
// reason, or that a load or a run is in progress, where nothing is said. The ids it returns are
// not empty and belong to the kit named in the field.
std::optional<std::vector<WideString>> WindowController::IdsToRemove()
{
    if (m_state == WindowState::NoKit || m_state == WindowState::Failed) {
        Tell(kChooseKitFirst, MessageKind::Refusal);
        return std::nullopt;
    }
    if (m_state != WindowState::Loaded) {
        return std::nullopt;
    }
    if (const std::optional<QString> mismatch = LocationMismatch()) {
        Tell(*mismatch, MessageKind::Refusal);
        return std::nullopt;
    }
    std::vector<WideString> ids = ChosenIds();
    if (ids.empty()) {
        Tell(kNothingSelected, MessageKind::Refusal);
        return std::nullopt;
    }
    return ids;
}

void WindowController::SaveTrimmedKitAs()
{
    const std::optional<std::vector<WideString>> ids = IdsToRemove();
    if (!ids) {
        return;
    }
    // Beside the kit, where a trimmed copy usually goes.
    const QString startFolder = QFileInfo(QDir::cleanPath(LoadedKitFolder())).absolutePath();
    const std::optional<QString> folder = m_prompts.ChooseOutputFolder(m_dialogParent, startFolder);
    if (!folder) {
        return;
    }
    // The picked folder may be relative or not exist yet; it is made absolute before the session
    // prepares a job that writes there.
    const NarrowString outputPath = OutputFolderPath(FileSystemPathOf(AbsoluteClean(*folder)));
    PreparedTrim prepared = m_session.PrepareTrim(*ids, outputPath);
    if (!prepared.choice.unknown.empty() || !prepared.job) {
        Tell(QString::fromStdString(prepared.job.message()), MessageKind::Refusal);
        return;
    }
    if (!prepared.plan) {
        Tell(kArchiveUnreadable + QString::fromStdString(prepared.plan.message()) + kNothingWasChanged,
             MessageKind::Failure);
        return;
    }
    QStringList names;
    for (const WideString& id : *ids) {
        names.append(m_namesById.value(QString::fromStdU16String(id)));
    }
    const QString output = ShownPath(outputPath);
    if (!m_prompts.Confirm(m_dialogParent, ConfirmationText(names, HiddenChosen()),
                           OutputPreviewText(LoadedKitFolder(), output, *prepared.plan))) {
        return;
    }
    auto job = std::make_shared<TrimJob>(std::move(prepared.job).value());
    // The output folder is set only once the run has started, so a run that could not start leaves
    // nothing behind for the next trim. This relies on the end of the run being reported after
    // StartRun has returned.
    if (StartRun(
            RunKind::Trim, [job](StageObserver& observer) { return RunOutcome(std::move(*job).Run(observer)); },
            StagePause::Each)) {
        m_outputFolder = output;
    }
}

void WindowController::OnOutputCompleted(const QString& output)
{
    // The kit is as it was: nothing to read again.
    SetState(WindowState::Loaded);
    SetStatus(kOutputDoneStatus.arg(output));
    // The folder is opened only when the user asks for it in the success box, and a message
    // follows only if that fails. A quiet end skips all of it.
    if (!Quiet() && m_prompts.ReportSuccess(m_dialogParent, kOutputDone.arg(output, LoadedKitFolder())) &&
        !m_prompts.OpenFolder(output)) {
        Tell(kNoFileManager.arg(output), MessageKind::Failure);
    }
}

// Deletes the kit's backups after a question that lists each file and the space it frees.
void WindowController::RemoveBackups()
{
    const Kit* kit = LoadedKit();
    if (m_state != WindowState::Loaded || kit == nullptr) {
        return;
    }
    Result<CleanPlan> plan = PlanClean(kit->Location());
    if (!plan) {
        Tell(QString::fromStdString(plan.message()), MessageKind::Failure);
        return;
    }
    if (plan->files.empty()) {
        Tell(kNothingToClean, MessageKind::Refusal);
        return;
    }
    QString question = kCleanQuestion;
    for (const CleanedFile& file : plan->files) {
        question += QStringLiteral("     ") + InKitFolder(LoadedKitFolder(), file.path) + QLatin1Char('\n');
    }
    question += kCleanFrees.arg(ReadableSize(static_cast<std::int64_t>(plan->bytesFreed))).arg(plan->bytesFreed);
    if (!m_prompts.Confirm(m_dialogParent, question, QString())) {
        return;
    }
    // The plan that was shown is the plan that runs, so the question and the work speak of the
    // same list of files.
    auto confirmed = std::make_shared<CleanPlan>(std::move(plan).value());
    if (StartRun(
            RunKind::Clean, [confirmed](StageObserver& observer) { return RunOutcome(CleanKit(*confirmed, observer)); },
            StagePause::None)) {
        SetStatus(kCleaningStatus);
    }
}

void WindowController::OnCleanFinished(const CleanResult& result)
{
    SetState(WindowState::Loaded); // the backups are gone, or back
    switch (result.status) {
    case JobStatus::Completed:
        SetStatus(kCleanedStatus.arg(result.plan.files.size())
                      .arg(ReadableSize(static_cast<std::int64_t>(result.plan.bytesFreed))));
        if (!result.warning.empty() && !Quiet()) {
            Tell(QString::fromStdString(result.warning), MessageKind::Note);
        }
        break;
    case JobStatus::Cancelled:
        SetStatus(kCancelledStatus);
        break;
    default: {
        const QString message = QString::fromStdString(result.outcome.message());
        SetStatus(StatusLineOf(message));
        if (!Quiet()) {
            // Only a run that failed is told as a failure; the other outcomes that land here, such
            // as a busy kit, are refusals.
            Tell(message, result.status == JobStatus::Failed ? MessageKind::Failure : MessageKind::Refusal);
        }
        break;
    }
    }
    emit CleanFinished(result.status);
}

std::vector<NarrowString> WindowController::Languages()
{
    const Kit* kit = LoadedKit();
    return kit == nullptr ? std::vector<NarrowString>{} : KitLanguages(kit->Location());
}

// Remembers the language and, when a kit is loaded, reads it again under the new names. Not
// possible while a kit is loading or a run is in progress. The session gets the language first,
// because the load that follows takes it from there.
void WindowController::ChooseLanguage(const QString& code)
{
    if (!IsLanguageCode(code.toStdString()) ||
        (m_state != WindowState::Loaded && m_state != WindowState::NoKit && m_state != WindowState::Failed)) {
        return;
    }
    m_session.SetLanguage(code.toStdString());
    m_settings.SetLanguage(code);
    if (LoadedKit() == nullptr) {
        return;
    }
    // The same kit and rows under other names: the choice stays.
    const std::set<WideString> chosen = m_chosen;
    // A copy, since the load may replace the kit that the location belongs to. Should the load
    // fail, the rows and m_chosen are left as they were.
    const NarrowString location = LoadedKit()->Location();
    if (LoadKit(location)) {
        SetChosen(chosen);
        emit ChosenChanged();
    }
}

// Only asks the run to stop: the Cancelling state lasts until OnRunFinished hears how it ended. A
// check can't be cancelled, and a second call does nothing because the state is no longer Running.
void WindowController::Cancel()
{
    if (m_state != WindowState::Running || !m_runner.IsRunning() || m_runKind == RunKind::Check) {
        return;
    }
    m_runner.Cancel();
    SetStatus(kCancellingStatus);
    SetState(WindowState::Cancelling);
}

void WindowController::Restore()
{
    const Kit* kit = LoadedKit();
    if (m_state != WindowState::Loaded || kit == nullptr) {
        return;
    }
    // Copied, because the run uses the path after this method has returned.
    const NarrowString kitFolder = kit->Location();
    // The plan is worked out right here and the window waits for it, so it is shown as busy for
    // that time. The busy mark is gone again before the question appears.
    emit BusyChanged(true);
    Result<RestorePlan> plan = PlanRestore(kitFolder);
    emit BusyChanged(false);
    if (!plan) {
        Tell(QString::fromStdString(plan.message()), MessageKind::Refusal);
        return;
    }
    if (!m_prompts.Confirm(m_dialogParent, QString::fromStdString(RestoreDescription(*plan)), QString())) {
        return;
    }
    auto confirmed = std::make_shared<RestorePlan>(std::move(plan).value());
    if (StartRun(
            RunKind::Restore,
            [kitFolder, confirmed](StageObserver& observer) {
                return RunOutcome(RestoreKit(kitFolder, *confirmed, observer));
            },
            StagePause::None)) {
        SetStatus(kRestoringStatus);
    }
}

void WindowController::CheckKit()
{
    if (m_state != WindowState::Loaded || LoadedKit() == nullptr) {
        return;
    }
    const NarrowString location = LoadedKit()->Location();
    // The member has the same name as the free function, so the namespace is written out. The
    // observer is not used, so the bar just moves until the result comes.
    if (StartRun(
            RunKind::Check, [location](StageObserver&) { return RunOutcome(vorlane::CheckKit(location)); },
            StagePause::None)) {
        SetStatus(kCheckingStatus);
    }
}

// Counts the stages of a trim. StartRun makes the first call, which puts the bar at one tenth; the
// third puts it at three tenths. The cap keeps extra stages within the bar.
void WindowController::StepProgress()
{
    if (m_runKind != RunKind::Trim) {
        return;
    }
    ++m_progressStage;
    SetProgress(std::min(m_progressStage * kStepUnits, kProgressMaximum), false);
}

void WindowController::SetProgress(int value, bool busy)
{
    // Byte counts can arrive far more often than the bar moves, so equal values send no signal.
    if (value == m_progress && busy == m_progressBusy) {
        return;
    }
    m_progress = value;
    m_progressBusy = busy;
    emit ProgressChanged();
}

void WindowController::OnBytesDone(std::uint64_t done, std::uint64_t total)
{
    if (total == 0 || m_runKind != RunKind::Trim) {
        return;
    }
    // Multiplied before it is divided, as whole numbers would otherwise lose the fraction. In
    // stage 3 with 50 of 200 bytes done, the bar stands at three and a quarter tenths, rounded
    // down. A count above the total is capped, so a stage fills no more than its own tenth; a
    // total of 0 was turned away above, before the division.
    const auto within = static_cast<int>(std::min(done, total) * kStepUnits / total);
    SetProgress(std::min(m_progressStage * kStepUnits + within, kProgressMaximum), false);
}

// True when the program is about to end, by a signal or because the user agreed to quit during the
// run. Handlers then leave out boxes that would hold up the end.
bool WindowController::Quiet() const { return m_runner.EndSignal() != 0 || m_quitAfterRun; }

// Keeps the signal for main and asks the window to close. False means that there was no signal and
// the caller goes on as usual.
bool WindowController::EndIfSignalled(int signal)
{
    if (signal == 0) {
        return false;
    }
    m_endSignal = signal;
    // No box: nobody may be there to answer it. The program ends with its
    // last window, and main ends it as the signal asked.
    emit CloseRequested();
    return true;
}

void WindowController::OnRunFinished(const RunOutcome& outcome)
{
    // The kind is cleared before the handlers run, because they may open boxes or load a kit, and
    // by then no run is left. m_quitAfterRun is cleared only after them, since Quiet reads it.
    const RunKind kind = m_runKind;
    m_runKind = RunKind::None;
    emit BusyChanged(false);
    const bool quit = m_quitAfterRun;
    if (const auto* trim = std::get_if<TrimJobResult>(&outcome)) {
        OnTrimFinished(*trim);
    } else if (const auto* restore = std::get_if<RestoreResult>(&outcome)) {
        OnRestoreFinished(*restore);
    } else if (const auto* check = std::get_if<Result<KitCheck>>(&outcome)) {
        OnCheckFinished(*check);
    } else if (const auto* clean = std::get_if<CleanResult>(&outcome)) {
        OnCleanFinished(*clean);
    }
    m_quitAfterRun = false;
    // A signal goes before a requested quit, so CloseRequested is sent once even when both apply.
    if (!EndIfSignalled(m_runner.EndSignal()) && quit && kind != RunKind::None) {
        emit CloseRequested();
    }
}

void WindowController::OnTrimFinished(const TrimJobResult& result)
{
    const QString message = WithoutPrivateFolders(QString::fromStdString(result.outcome.message()),
                                                  ShownPath(m_session.ToolsSettings().tempRoot));
    // Taken and cleared at once, whatever the outcome, so the next trim in place is not mistaken
    // for one into a folder.
    const QString output = m_outputFolder;
    m_outputFolder.clear();
    switch (result.status) {
    case JobStatus::Completed:
        if (!output.isEmpty()) {
            OnOutputCompleted(output);
        } else {
            OnTrimCompleted(result);
        }
        break;
    case JobStatus::KitBusy:
    case JobStatus::KitChanged:
        OnTrimRefused(result, message);
        break;
    case JobStatus::Cancelled:
        // Said to be put back only when it was; else told as a failure is.
        if (result.left.kind != KitLeft::NotWhole) {
            SetState(WindowState::Loaded);
            SetStatus(kCancelledStatus);
            break;
        }
        [[fallthrough]];
    case JobStatus::Refused: // only a restore is refused
    case JobStatus::Failed:
        // The kit was put back as it was: back to the state after choosing
        // it, rows kept, so the run can be retried or another kit chosen.
        // The engine's first line names the stage that failed.
        SetState(WindowState::Loaded);
        SetStatus(StatusLineOf(message));
        if (!Quiet()) {
            Tell(message, MessageKind::Failure);
        }
        break;
    }
    // Comes last, after the state is settled and the boxes have been answered.
    emit TrimFinished(result.status);
}

void WindowController::OnTrimCompleted(const TrimJobResult& result)
{
    // The kit changed: read it again, so the list, the plan and the
    // fingerprint of the next run are those of the trimmed kit.
    const QString kitFolder = LoadedKitFolder();
    // Copied before the load, which may replace the kit it comes from.
    const NarrowString location = LoadedKit()->Location();
    // Goes to the session directly and not through LoadKit: its Loading state and its refusal
    // message would hide that the trim itself succeeded. If the reading fails, the old rows stay
    // and the reason is told after the status.
    const Status reloaded = m_session.LoadKit(location, m_trace);
    if (reloaded) {
        ShowLoadedKit();
    } else {
        SetState(WindowState::Loaded);
    }
    SetStatus(FromView(kCompleteStatus) + kBackupsStatus +
              BackupNamesInKit(kitFolder, result.archiveBackup, result.manifestBackup));
    if (Quiet()) {
        return;
    }
    if (!reloaded) {
        Tell(QString::fromStdString(reloaded.message()), MessageKind::Failure);
    }
    const QString report =
        kTrimReport.arg(kitFolder, ShownPath(result.archiveBackup), ShownPath(result.manifestBackup));
    if (m_prompts.ReportSuccess(m_dialogParent, report)) {
        OpenKitFolder();
    }
}

void WindowController::OnTrimRefused(const TrimJobResult& result, const QString& message)
{
    // Has to come before the offer below: ChooseKit does nothing while the state is still Running.
    SetState(WindowState::Loaded);
    SetStatus(StatusLineOf(message));
    if (Quiet()) {
        return; // nothing was done; the program ends as asked
    }
    // A busy kit is only reported. For a kit that changed since it was loaded, a reload is
    // offered, because the rows and the plan belong to its former content.
    if (result.status != JobStatus::KitChanged) {
        Tell(message, MessageKind::Refusal);
    } else if (m_prompts.Confirm(m_dialogParent, message + kOfferReload, QString())) {
        ChooseKit(LoadedKitFolder());
    }
}

void WindowController::OnRestoreFinished(const RestoreResult& result)
{
    const bool ok = result.status == JobStatus::Completed;
    // A cancelled restore counts as harmless only when the kit was left whole; otherwise it is
    // told as a failure with its message.
    if (result.status == JobStatus::Cancelled && result.left.kind != KitLeft::NotWhole) {
        SetState(WindowState::Loaded);
        SetStatus(kCancelledStatus);
    } else if (!ok) {
        const QString message = QString::fromStdString(result.outcome.message());
        SetState(WindowState::Loaded);
        SetStatus(StatusLineOf(message));
        if (!Quiet()) {
            Tell(message, MessageKind::Failure);
        }
    } else {
        // The kit is another one now: read it again, as when it was chosen.
        const NarrowString location = LoadedKit()->Location();
        // The restore has succeeded even if this reading fails, so ok stays true for the signal
        // below and only the status and a message speak of the reading.
        if (const Status loaded = m_session.LoadKit(location, m_trace); loaded) {
            ShowLoadedKit();
            SetStatus(kRestoredStatus);
        } else {
            SetState(WindowState::Loaded);
            SetStatus(kChoiceFailed + StatusLineOf(QString::fromStdString(loaded.message())));
            if (!Quiet()) {
                Tell(QString::fromStdString(loaded.message()), MessageKind::Failure);
            }
        }
        // Stands outside the test of the load, so a warning from the restore is told whether or
        // not the kit could be read again.
        if (!result.warning.empty() && !Quiet()) {
            Tell(QString::fromStdString(result.warning), MessageKind::Note);
        }
    }
    emit RestoreFinished(ok);
}

void WindowController::OnCheckFinished(const Result<KitCheck>& check)
{
    // Set first, so the window is usable again whatever the check found.
    SetState(WindowState::Loaded);
    if (!check) {
        SetStatus(kCheckFailedStatus);
        Tell(QString::fromStdString(check.message()), MessageKind::Failure);
        emit CheckFinished(false);
        return;
    }
    QString text = kCheckFeatures.arg(check->installFeatures).arg(check->selectable.size());
    if (check->archiveRead) {
        text += kCheckArchive.arg(check->entries).arg(check->entriesChecked);
        if (check->entriesDamaged > 0) {
            text += kCheckDamaged.arg(check->entriesDamaged);
        }
        // Only the number goes into this sentence; the entries themselves are listed further down.
        if (!check->unverified.empty()) {
            text += kCheckNotVerified.arg(check->unverified.size());
        }
        text += QStringLiteral(".\n");
    } else {
        text += kCheckArchiveNotRead;
    }
    if (!check->unverified.empty()) {
        text += kCheckUnverified;
        for (const std::string& entry : UnverifiedLabels(check->unverified)) {
            text += QStringLiteral("     ") + QString::fromStdString(entry) + QLatin1Char('\n');
        }
    }
    text += kCheckBackups.arg(check->archiveBackups.size())
                .arg(check->manifestBackups.size())
                .arg(check->runRecords.size());
    // The findings alone decide between clean and not clean; the counts of entries and backups are
    // just reported.
    const bool clean = check->findings.empty();
    if (clean) {
        text += kCheckClean;
    } else {
        text += kCheckFindings;
        for (const std::string& finding : check->findings) {
            text += QStringLiteral("     ") + QString::fromStdString(finding) + QLatin1Char('\n');
        }
    }
    // One finding has a text of its own, because the other one is worded around a number.
    SetStatus(clean                         ? kCheckCleanStatus
              : check->findings.size() == 1 ? kCheckOneFinding
                                            : kCheckFindingsStatus.arg(check->findings.size()));
    Tell(text.trimmed(), clean ? MessageKind::Note : MessageKind::Refusal);
    emit CheckFinished(clean);
}

// True lets the window close now; false keeps it open while a run is in progress. If the user
// agrees to quit, the run is cancelled and OnRunFinished sends CloseRequested when it has ended.
// While a run is already being cancelled, the question is not put.
bool WindowController::RequestClose()
{
    if (!m_runner.IsRunning()) {
        return true;
    }
    // A check is waited for; a trim or restore can be stopped first.
    if (m_runKind != RunKind::Check && m_state == WindowState::Running &&
        m_prompts.Confirm(m_dialogParent, kQuitDuringRun, QString())) {
        // Set before Cancel, so the handlers already find Quiet true when the run ends.
        m_quitAfterRun = true;
        Cancel();
    }
    return false;
}

// --- Selection files and the kit folder ---

void WindowController::SaveSelection()
{
    if (m_state != WindowState::Loaded) {
        return;
    }
    const std::vector<WideString> ids = ChosenIds();
    if (ids.empty()) {
        Tell(kNothingSelected, MessageKind::Refusal);
        return;
    }
    const std::optional<QString> path =
        m_prompts.ChooseSelectionFile(m_dialogParent, SelectionFileUse::Save, m_settings.SelectionFolder());
    if (!path) {
        return;
    }
    std::vector<SelectionEntry> entries;
    entries.reserve(ids.size());
    for (const WideString& id : ids) {
        // The name is stored beside the id; LoadSelection matches by id alone, so a selection
        // saved in one language also fits the kit in another.
        entries.push_back({id, m_namesById.value(QString::fromStdU16String(id)).toStdU16String()});
    }
    if (const Status written = WriteSelectionFile(FileSystemPathOf(*path), entries); !written) {
        Tell(QString::fromStdString(written.message()), MessageKind::Failure);
        return;
    }
    // The folder is remembered only after the file was written, so a failed attempt does not
    // change where the next dialog opens.
    m_settings.SetSelectionFolder(QFileInfo(*path).absolutePath());
    SetStatus(kSelectionSaved.arg(entries.size()).arg(*path));
}

void WindowController::LoadSelection()
{
    if (m_state != WindowState::Loaded) {
        return;
    }
    const std::optional<QString> path =
        m_prompts.ChooseSelectionFile(m_dialogParent, SelectionFileUse::Load, m_settings.SelectionFolder());
    if (!path) {
        return;
    }
    Result<std::vector<WideString>> ids = ReadSelectionFile(FileSystemPathOf(*path));
    if (!ids) {
        Tell(QString::fromStdString(ids.message()), MessageKind::Failure);
        return;
    }
    m_settings.SetSelectionFolder(QFileInfo(*path).absolutePath());
    // What the file names replaces the present choice and is not added to it. Ids that this kit
    // doesn't offer are collected for the message and not chosen, so m_chosen holds only ids that
    // have a row.
    std::set<WideString> chosen;
    QStringList missing;
    for (const WideString& id : *ids) {
        if (m_namesById.contains(QString::fromStdU16String(id))) {
            chosen.insert(id);
        } else {
            missing.append(QStringLiteral("     ") + QString::fromStdU16String(id));
        }
    }
    // The filter would hide some of what is selected: show all.
    SetFilter(QString());
    SetChosen(std::move(chosen));
    emit ChosenChanged();
    // With 5 ids in the file and 2 not offered, the status says 3 of 5. Both numbers count the
    // lines read, so an id given twice would count twice although it is chosen once.
    const std::size_t found = ids->size() - static_cast<std::size_t>(missing.size());
    SetStatus(kSelectionLoaded.arg(*path).arg(found).arg(ids->size()));
    if (!missing.isEmpty()) {
        Tell(kSelectionNotOffered + missing.join(QLatin1Char('\n')), MessageKind::Note);
    }
}

void WindowController::OpenKitFolder()
{
    if (LoadedKit() == nullptr) {
        return;
    }
    const QString folder = LoadedKitFolder();
    // The prompts report whether a file manager could be started; if not, the message names the
    // folder so the user can go there by hand.
    if (!m_prompts.OpenFolder(folder)) {
        Tell(kNoFileManager.arg(folder), MessageKind::Failure);
    }
}

} // namespace vorlane::app
