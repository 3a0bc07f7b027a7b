/*
 * Builds a fixed-size, frameless window and forces it onto the screen before the event loop runs.
 * The constructor lays out the texts with the version label still empty; showNow then shows the
 * window and fills that label in.
 */
#include "app/frmsplash.h"

#include "core/program_info.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QVBoxLayout>

namespace kv::app {

frmSplash::frmSplash(QWidget *parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("frmSplash"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // Main holds the splash as a local variable, so closing it must not delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(28, 24, 28, 18);
    layout->setSpacing(6);

    lblProdukt = new QLabel(core::programTitle(), this);
    QFont big = lblProdukt->font();
    big.setPointSize(big.pointSize() * 3);
    big.setBold(true);
    lblProdukt->setFont(big);
    lblProdukt->setStyleSheet(QStringLiteral("color: #2f6db5;"));

    lblPakiet = new QLabel(QStringLiteral("Pakiet Welkar Firma"), this);
    QFont suite = lblPakiet->font();
    suite.setPointSize(suite.pointSize() + 3);
    lblPakiet->setFont(suite);

    lblProducent = new QLabel(QStringLiteral("Dravik Software"), this);

    lblWersja = new QLabel(this);
    lblWersja->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont bold = lblWersja->font();
    bold.setBold(true);
    lblWersja->setFont(bold);

    layout->addWidget(lblProdukt);
    layout->addWidget(lblPakiet);
    layout->addSpacing(24);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lblProducent);
    bottom->addStretch();
    bottom->addWidget(lblWersja);
    layout->addLayout(bottom);
    setFixedSize(440, 200);
}

void frmSplash::showNow()
{
    // Centres on the area free of panels: with 1920 x 1040 at the origin its centre is (959, 519),
    // the window's own is (219, 99), so it moves to (740, 420).
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    show();
    // repaint paints at once, without waiting for the event loop.
    repaint();
    lblWersja->setText(QStringLiteral("Wersja ") + core::versionText());
    repaint();
    QApplication::processEvents();
}

void frmSplash::mousePressEvent(QMouseEvent *event)
{
    // Labels let a click through to this window, so the position decides: a label under it keeps
    // the splash open.
    if (childAt(event->position().toPoint()) == nullptr)
        close();
    else
        QWidget::mousePressEvent(event);
}

}  // namespace kv::app
