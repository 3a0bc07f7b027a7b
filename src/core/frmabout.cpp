/*
 * Builds the about box in its constructor and opens the program's web page when the link in it is
 * activated. The widgets are children of the dialog and are deleted with it. The desktop and the
 * dialog service are held by reference, so both must outlive the box.
 */
#include "core/frmabout.h"

#include "core/help.h"
#include "core/program_info.h"
#include "platform/mail/desktop_mail.h"
#include "platform/ui/busy_cursor.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace kv::core {

frmAbout::frmAbout(mail::Desktop &desktop, ui::DialogService &dialogs, QWidget *parent)
    : QDialog(parent), m_desktop(desktop), m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("O programie"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto *icon = new QLabel(this);
    const QIcon appIcon = QApplication::windowIcon();
    // Without an application icon the label stays empty and the rest of the box is laid out as
    // usual.
    if (!appIcon.isNull())
        icon->setPixmap(appIcon.pixmap(32, 32));
    lblTitle = new QLabel(QStringLiteral("Welkar ") + programTitle(), this);
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    lblPackage = new QLabel(QStringLiteral("program pakietu Welkar Firma"), this);
    lblWersja = new QLabel(QStringLiteral("Wersja: ") + versionText(), this);
    const QString address = programWebPageAddress();
    // The one argument fills both "%1" marks, the target and the visible text. Escaping keeps
    // characters such as "&" or a quote in the address from breaking the markup.
    lblLink = new QLabel(QStringLiteral("<a href=\"%1\">%1</a>").arg(address.toHtmlEscaped()), this);
    lblLink->setTextFormat(Qt::RichText);
    lblLink->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    lblLink->setCursor(Qt::PointingHandCursor);
    lblLink->setToolTip(address);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setDefault(true);

    auto *texts = new QVBoxLayout;
    texts->addWidget(lblTitle);
    texts->addWidget(lblPackage);
    texts->addWidget(lblWersja);
    texts->addWidget(lblLink);
    auto *top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(cmdOK);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(line);
    layout->addLayout(bottom);
    // The window takes the size its contents need and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    // QLabel emits linkActivated only while its openExternalLinks is off, as it is by default;
    // turning that on would bypass openWebPage and its failure message.
    connect(lblLink, &QLabel::linkActivated, this, [this] { openWebPage(); });
}

void frmAbout::openWebPage()
{
    ui::BusyCursor busy;
    OpenWebPage(m_desktop, m_dialogs, QUrl(programWebPageAddress()));
}

}  // namespace kv::core
