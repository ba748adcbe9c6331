/*
 * Builds a fixed-size dialog from the product name, version and licence constants, which are
 * turned into QString before they reach the title and labels. The constructor creates the widgets
 * first and then places them in a grid, with the icon left, the texts in the middle and OK on the
 * right. Measures come from the dialog's font, so the box scales with its text.
 */
#include "app/about_box.h"

#include "app/app_icon.h"
#include "app/dialog_units.h"
#include "vorlane/version.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace vorlane::app {
namespace {

// The length is passed along because a string_view need not end in a null character.
QString FromView(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

} // namespace

QString VersionText() { return FromView(kProductName) + QStringLiteral(" Version ") + FromView(kVersion); }

// CustomizeWindowHint switches off the default title bar set, so only the title, system menu and
// close button are asked for.
AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(QStringLiteral("About ") + FromView(kProductName));
    setWindowIcon(AppIcon());
    const DialogUnits units = DialogUnits::ForFont(font());

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("aboutIcon"));
    m_icon->setPixmap(AppIcon().pixmap(units.Size(20, 20)));
    m_icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_version = new QLabel(VersionText(), this);
    m_version->setObjectName(QStringLiteral("aboutVersion"));
    m_version->setTextFormat(Qt::PlainText);

    m_description = new QLabel(
        FromView(kProductName) +
            QStringLiteral(" trims an install kit: it lists the optional installfeatures of updateSite.zip and "
                           "deploy/install.xml, removes the ones you choose from both, and keeps the previous "
                           "archive and manifest as \"Copy of\" backups.\n\nLicence: ") +
            FromView(kLicence),
        this);
    m_description->setObjectName(QStringLiteral("aboutDescription"));
    m_description->setTextFormat(Qt::PlainText);
    m_description->setWordWrap(true);
    // A word-wrapped label can shrink to a narrow column; this minimum keeps its lines readable.
    m_description->setMinimumWidth(units.X(180));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, Qt::Vertical, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("aboutOk"));
    m_ok->setDefault(true);
    m_ok->setFocus();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* layout = new QGridLayout(this);
    // Icon and buttons span both rows, so neither makes the version's row taller on its own.
    layout->addWidget(m_icon, 0, 0, 2, 1, Qt::AlignTop);
    layout->addWidget(m_version, 0, 1);
    layout->addWidget(m_description, 1, 1);
    layout->addWidget(buttons, 0, 2, 2, 1, Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    // The dialog is held at its size hint, so the user cannot resize it and a longer text enlarges
    // it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

} // namespace vorlane::app
