#include "app/about_box.h"

#include "app/app_icon.h"
#include "app/dialog_units.h"

#include <QLabel>
#include <QPushButton>

namespace vorlane::app {

AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint)
{
    setWindowTitle(QStringLiteral("About Vorlane"));
    const DialogUnits units = DialogUnits::ForFont(font());
    setFixedSize(units.Size(235, 55));

    m_icon = new QLabel(this);
    m_icon->setObjectName(QStringLiteral("aboutIcon"));
    const QRect iconRect = units.Rect(11, 17, 20, 20);
    m_icon->setGeometry(iconRect);
    m_icon->setPixmap(AppIcon().pixmap(iconRect.size()));
    m_icon->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_version = new QLabel(QStringLiteral("Vorlane Version 1.1"), this);
    m_version->setObjectName(QStringLiteral("aboutVersion"));
    m_version->setTextFormat(Qt::PlainText);
    m_version->setGeometry(units.Rect(40, 10, 119, 8));

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("aboutOk"));
    m_ok->setGeometry(units.Rect(178, 7, 50, 14));
    m_ok->setDefault(true);
    m_ok->setFocus();
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
}

} // namespace vorlane::app
