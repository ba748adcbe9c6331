#include "app/main_window.h"

#include "app/app_icon.h"
#include "app/dialog_units.h"
#include "app/feature_list_delegate.h"
#include "app/removal_job.h"
#include "app/user_prompts.h"
#include "manifest/kit.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>

#include <algorithm>
#include <set>

namespace vorlane::app {
namespace {

const QString kCaption = QStringLiteral("Vorlane v1.1");
const QString kSelectLocationLabel = QStringLiteral("Select Location of updateSite.zip:");
const QString kLocationLabel = QStringLiteral("Location of UpdateSite.zip:");
const QString kFeaturesLabel = QStringLiteral("Optional Features:");
const QString kHint = QStringLiteral("Select one or more features to remove from  updateSite.zip (use CTRL or SHIFT keys)");
const QString kAboutEntry = QStringLiteral("&About Vorlane...");
const QString kNoFileSelected = QStringLiteral("No File Selected!");
const QString kNothingSelected = QStringLiteral("Please select installfeatures or click \"Exit\" to close program");
const QString kConfirmOne = QStringLiteral("Confirm you wish to remove this installfeature:\n");
const QString kConfirmMany = QStringLiteral("Confirm you wish to remove these installfeatures:\n");

constexpr int kLocationMaxChars = 2048;
constexpr int kTabStopUnits = 120;
constexpr int kProgressMaximum = 100;
constexpr int kProgressStep = 10;

QString ConfirmationText(const QStringList& names)
{
    QString text = names.size() > 1 ? kConfirmMany : kConfirmOne;
    for (const QString& name : names) {
        text += QStringLiteral("     ") + name + QLatin1Char('\n');
    }
    return text;
}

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

} // namespace

MainWindow::MainWindow(UserPrompts& prompts, const WideString& currentDir, PropertiesTrace trace, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_prompts(prompts), m_trace(std::move(trace)), m_job(std::make_unique<RemovalJob>(m_session))
{
    const ToolDiscovery tools = m_session.DiscoverTools(currentDir);
    if (!tools.message.empty()) {
        m_prompts.ShowMessage(nullptr, QString::fromStdString(tools.message));
    }

    setWindowTitle(kCaption);
    setWindowIcon(AppIcon());
    CreateControls();

    connect(m_job.get(), &RemovalJob::StageStarted, this, [this] {
        StepProgress();
        repaint();
    });
    connect(m_job.get(), &RemovalJob::StatusChanged, m_status, &QLabel::setText);
    connect(m_job.get(), &RemovalJob::Finished, this, &MainWindow::OnRemovalFinished);
}

MainWindow::~MainWindow()
{
    // Let a run still in progress end (the program is quitting), and give the
    // cursor back that it held.
    if (IsRunning()) {
        m_job.reset();
        QApplication::restoreOverrideCursor();
    }
}

void MainWindow::CreateControls()
{
    const DialogUnits units = DialogUnits::ForFont(font());
    setFixedSize(units.Size(320, 200));

    // Created in tab order; the first tab stop, "&Exit", takes the focus.
    m_exit = new QPushButton(QStringLiteral("&Exit"), this);
    m_exit->setObjectName(QStringLiteral("exitButton"));
    m_exit->setGeometry(units.Rect(260, 179, 50, 14));
    connect(m_exit, &QPushButton::clicked, this, &QDialog::reject);

    m_location = new QLineEdit(this);
    m_location->setObjectName(QStringLiteral("locationEdit"));
    m_location->setGeometry(units.Rect(10, 25, 279, 14));
    m_location->setMaxLength(kLocationMaxChars);

    m_locationLabel = new QLabel(kSelectLocationLabel, this);
    m_locationLabel->setObjectName(QStringLiteral("locationLabel"));
    m_locationLabel->setGeometry(units.Rect(9, 14, 155, 9));

    m_browse = new QPushButton(QStringLiteral("..."), this);
    m_browse->setObjectName(QStringLiteral("browseButton"));
    m_browse->setGeometry(units.Rect(293, 24, 18, 15));
    connect(m_browse, &QPushButton::clicked, this, &MainWindow::OnBrowse);

    m_features = new QListWidget(this);
    m_features->setObjectName(QStringLiteral("featureList"));
    m_features->setGeometry(units.Rect(10, 86, 279, 75));
    m_features->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_features->setSortingEnabled(false);
    m_features->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_features->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_features->setItemDelegate(new FeatureListDelegate(units.X(kTabStopUnits), m_features));

    auto* featuresLabel = new QLabel(kFeaturesLabel, this);
    featuresLabel->setObjectName(QStringLiteral("featuresLabel"));
    featuresLabel->setGeometry(units.Rect(9, 74, 155, 8));

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("statusLabel"));
    m_status->setGeometry(units.Rect(9, 44, 304, 11));

    auto* hint = new QLabel(kHint, this);
    hint->setObjectName(QStringLiteral("hintLabel"));
    hint->setGeometry(CentredToFit(units.Rect(10, 166, 279, 8), hint->fontMetrics().horizontalAdvance(kHint), width()));
    hint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    m_process = new QPushButton(QStringLiteral("&Process Selection(s)"), this);
    m_process->setObjectName(QStringLiteral("processButton"));
    m_process->setGeometry(units.Rect(10, 179, 72, 14));
    connect(m_process, &QPushButton::clicked, this, &MainWindow::OnProcess);

    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("progressBar"));
    m_progress->setGeometry(units.Rect(7, 59, 306, 9));
    m_progress->setRange(0, kProgressMaximum);
    m_progress->setValue(0);
    m_progress->setTextVisible(false);
    m_progress->hide();

    // Texts from kits and tools are shown as they are, never read as markup.
    for (QLabel* label : {m_locationLabel, featuresLabel, m_status, hint}) {
        label->setTextFormat(Qt::PlainText);
    }

    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("windowMenu"));
    QAction* about = m_menu->addAction(kAboutEntry);
    connect(about, &QAction::triggered, this, [this] { m_prompts.ShowAbout(this); });

    m_exit->setFocus();
}

bool MainWindow::IsRunning() const { return m_job->IsRunning(); }

void MainWindow::done(int result)
{
    if (IsRunning()) {
        return;
    }
    QDialog::done(result);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    // A focused push button takes Enter itself; anywhere else Enter closes the
    // window (the location edit holds at most 2048 characters by construction).
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = event->modifiers() == Qt::NoModifier ||
                       (event->modifiers() == Qt::KeypadModifier && event->key() == Qt::Key_Enter);
    if (enter && plain) {
        accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void MainWindow::contextMenuEvent(QContextMenuEvent* event)
{
    m_menu->popup(event->globalPos());
    event->accept();
}

void MainWindow::OnBrowse()
{
    if (IsRunning()) {
        return;
    }
    const std::optional<QString> chosen = m_prompts.ChooseFile(this);
    if (!chosen) {
        m_prompts.ShowMessage(this, kNoFileSelected);
        return;
    }

    const NarrowString location = KitLocationOf(chosen->toStdString());
    m_location->setText(QString::fromStdString(location));
    m_locationLabel->setText(kLocationLabel);
    m_status->setText(QString::fromStdString(std::string(kReadingManifestStatus)));
    m_status->repaint();

    const Status loaded = m_session.LoadKit(location, m_trace);
    if (loaded.ok()) {
        m_status->clear();
    } else {
        m_prompts.ShowMessage(this, QString::fromStdString(loaded.message()));
    }
    FillFeatureList();
}

void MainWindow::FillFeatureList()
{
    m_features->clear();
    Kit* kit = m_session.CurrentKit();
    if (kit == nullptr) {
        return;
    }
    for (const ListedFeature& feature : kit->ListedFeatures()) {
        const QString name = QString::fromStdU16String(feature.displayName);
        auto* row = new QListWidgetItem(
            name + QLatin1Char('\t') + QString::fromStdString(UncompressedSizeText(feature.uncompressedSize)));
        row->setData(kFeatureIdRole, QString::fromStdU16String(feature.id));
        row->setData(kDisplayNameRole, name);
        m_features->addItem(row);
    }
}

void MainWindow::OnProcess()
{
    if (IsRunning()) {
        return;
    }
    QList<QListWidgetItem*> rows = m_features->selectedItems();
    if (rows.isEmpty()) {
        m_prompts.ShowMessage(this, kNothingSelected);
        return;
    }
    std::sort(rows.begin(), rows.end(),
              [this](QListWidgetItem* a, QListWidgetItem* b) { return m_features->row(a) < m_features->row(b); });

    std::vector<WideString> ids;
    QStringList names;
    for (const QListWidgetItem* row : rows) {
        ids.push_back(row->data(kFeatureIdRole).toString().toStdU16String());
        names.append(row->data(kDisplayNameRole).toString());
    }
    if (!m_prompts.Confirm(this, ConfirmationText(names))) {
        return;
    }

    if (const Status selected = m_session.SelectFeatures(ids); !selected) {
        m_prompts.ShowMessage(this, QString::fromStdString(selected.message()));
        return;
    }
    m_processedIds = std::move(ids);
    m_process->setEnabled(false);
    m_exit->setEnabled(false);
    m_progress->setEnabled(true);
    m_progress->show();
    StepProgress();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_job->Start();
}

void MainWindow::StepProgress()
{
    m_progress->setValue(std::min(m_progress->value() + kProgressStep, m_progress->maximum()));
}

void MainWindow::OnRemovalFinished(bool ok, const QString& message)
{
    QApplication::restoreOverrideCursor();

    if (ok) {
        const std::set<WideString> processed(m_processedIds.begin(), m_processedIds.end());
        for (int row = m_features->count() - 1; row >= 0; --row) {
            const WideString id = m_features->item(row)->data(kFeatureIdRole).toString().toStdU16String();
            if (processed.count(id) != 0) {
                delete m_features->takeItem(row);
            }
        }
    } else {
        // The engine's first line names the stage that failed.
        m_status->setText(StatusLineOf(message));
    }

    m_progress->setEnabled(false);
    m_browse->setEnabled(false);
    m_exit->setEnabled(true);

    if (!ok) {
        m_prompts.ShowMessage(this, message);
    }
    emit RemovalFinished(ok);
}

} // namespace vorlane::app
