/*
 * Builds the whole dialog in its constructor: the text is measured against the screen first, and
 * the scroll area's minimum and the dialog's maximum size follow from that. The caller runs the
 * dialog and gets its answer through accept and reject, to which the two buttons are wired. Text
 * gives back the trimmed text, not the one passed in.
 */
#include "app/confirmation_box.h"

#include "app/app_icon.h"
#include "app/user_prompts.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include <algorithm>

namespace vorlane::app {

ConfirmationBox::ConfirmationBox(const QString& text, const QString& summary, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    setWindowTitle(kBoxTitle);
    setWindowIcon(AppIcon());

    m_icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    m_icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this).pixmap(iconSize));
    m_icon->setAlignment(Qt::AlignTop);

    // A closing line break would show as a blank line above the summary.
    m_text = new QLabel(text.trimmed());
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The text label was made without a parent; setWidget hands it to the scroll area, which owns
    // it from then on.
    m_area = new QScrollArea(this);
    m_area->setWidget(m_text);
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    // Show the whole text when it fits in half the screen, else scroll.
    const QScreen* screen =
        parent != nullptr && parent->screen() != nullptr ? parent->screen() : QGuiApplication::primaryScreen();
    const QSize available = screen != nullptr ? screen->availableGeometry().size() : QSize(800, 600);
    const QSize wanted = m_text->sizeHint();
    const int scrollBar = m_area->verticalScrollBar()->sizeHint().width();
    // The bar's width is added so that a vertical bar does not take room from the text and force a
    // horizontal one. On a screen 1920 pixels wide, a text of 300 with a bar of 15 gets a minimum
    // of 315; a text of 1500 gets 960.
    m_area->setMinimumSize(std::min(wanted.width() + scrollBar, available.width() / 2),
                           std::min(wanted.height(), available.height() / 2));

    m_summary = new QLabel(summary, this);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_summary->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A hidden label takes no room in the layout, so an empty summary leaves no gap above the
    // buttons.
    m_summary->setVisible(!summary.isEmpty());

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(m_buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* texts = new QVBoxLayout;
    // The stretch of 1 gives spare height to the text, while the summary keeps its own.
    texts->addWidget(m_area, 1);
    texts->addWidget(m_summary);
    auto* content = new QHBoxLayout;
    content->addWidget(m_icon, 0, Qt::AlignTop);
    content->addLayout(texts, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(content);
    layout->addWidget(m_buttons);
    setMaximumSize(available);
}

QString ConfirmationBox::Text() const { return m_text->text(); }

} // namespace vorlane::app
