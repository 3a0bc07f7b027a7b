/*
 * Puts a window over carryOut so that a user can update or create a database file. The path in the
 * edit box is the shared input: choose and createDatabase write it, runAction reads it back.
 * runAction repeats the work while an update is refused for its password, then records the last
 * outcome and shows it. carryOutAside runs each attempt on a worker thread and spins a local event
 * loop until it ends; the worker reaches the widgets only through queued calls to the window's
 * thread.
 */
#include "zudidov/wizard_window.h"

#include "zudidov/wizard.h"

#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/placement.h"
#include "schema/structure.h"

#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <thread>

namespace kv::zudidov {

namespace {
// The name with the database extension, added when it is missing.
QString withExtension(const QString &name)
{
    // The ending is compared without regard to case, so a name that already has the extension in
    // capitals is kept and does not get a second one.
    const QString ext = QString::fromUtf16(schema::kDatabaseExtension);
    return name.endsWith(ext, Qt::CaseInsensitive) ? name : name + ext;
}

QString fileFilter()
{
    // Labels and patterns alternate, separated by bars; the one arg call fills both places of %1.
    const QString ext = QString::fromUtf16(schema::kDatabaseExtension);
    return QStringLiteral("Baza danych (*%1)|*%1|Wszystkie pliki (*)|*").arg(ext);
}
}  // namespace

WizardWindow::WizardWindow(settings::Registry &registry, ui::DialogService &dialogs, QWidget *parent)
    : QWidget(parent), m_registry(registry), m_dialogs(dialogs), m_path(new QLineEdit(this)),
      m_status(new QLabel(this)), m_progressText(new QLabel(this)), m_progress(new QProgressBar(this)),
      m_buttons(new QWidget(this)), m_choose(new QPushButton(QStringLiteral("&Wybierz..."), this))
{
    setWindowTitle(QStringLiteral("Zudidov bazy"));
    auto *update = new QPushButton(QStringLiteral("&Aktualizuj, napraw bazę"), m_buttons);
    // The three buttons share the parent m_buttons, so carryOutAside can disable them with one
    // call; m_choose sits in the file row and has to be switched separately.
    auto *create = new QPushButton(QStringLiteral("&Nowa baza"), m_buttons);
    auto *close = new QPushButton(QStringLiteral("&Zamknij"), m_buttons);
    m_status->setWordWrap(true);
    m_progressText->hide();
    m_progress->hide();

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Plik bazy:"), this));
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(m_choose);
    auto *buttons = new QHBoxLayout(m_buttons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addWidget(update);
    buttons->addWidget(create);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(m_status);
    layout->addWidget(m_progressText);
    layout->addWidget(m_progress);
    layout->addWidget(m_buttons);
    resize(560, 140);

    connect(m_choose, &QPushButton::clicked, this, &WizardWindow::choose);
    connect(update, &QPushButton::clicked, this, &WizardWindow::updateDatabase);
    connect(create, &QPushButton::clicked, this, &WizardWindow::createDatabase);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void WizardWindow::showEvent(QShowEvent *event)
{
    // Spontaneous events come from the window system, for example when a minimised window is
    // restored. m_placed limits the centring to the first show, so a window the user has moved
    // stays where it is.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        ui::centreOver(*this, nullptr);
    }
    QWidget::showEvent(event);
}

void WizardWindow::closeEvent(QCloseEvent *event)
{
    if (m_working)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

QString WizardWindow::startFolder() const
{
    // The folder of the file named in the box, else the user's home folder (never the folder the
    // program happened to be started from).
    const QString path = m_path->text().trimmed();
    // An empty path would resolve to the current directory, hence the separate test for it below.
    // A path whose folder does not exist also falls back to home.
    const QFileInfo folder(QFileInfo(path).dir().absolutePath());
    return !path.isEmpty() && folder.isDir() ? folder.absoluteFilePath() : QDir::homePath();
}

void WizardWindow::choose()
{
    const auto file = m_dialogs.openFileName(QStringLiteral("Wybierz plik bazy"), startFolder(), QString(), fileFilter());
    if (file)
        m_path->setText(*file);
}

void WizardWindow::updateDatabase() { runAction(false); }

void WizardWindow::createDatabase()
{
    // The name typed in "Plik bazy" is proposed; "Firma" without one.
    const QString typed = QFileInfo(m_path->text().trimmed()).fileName();
    // Only the last part of the path is proposed: "/dane/Firma2" gives "Firma2" plus the
    // extension, and "/dane/", which has no file name, gives "Firma".
    const auto file = m_dialogs.saveFileName(QStringLiteral("Nowa baza danych"), startFolder(),
                                             withExtension(typed.isEmpty() ? QStringLiteral("Firma") : typed), fileFilter());
    if (!file)
        return;
    // The user may have changed the proposed name in the dialog, so the extension is checked
    // again. The result goes into the box because runAction takes its path from there.
    const QString path = withExtension(*file);
    m_path->setText(path);
    runAction(true);
}

bool WizardWindow::runAction(bool create)
{
    const QString path = m_path->text();  // as given: a blank may end a file name
    // This return comes before writeStatus, so an empty box leaves the status value as it was.
    if (path.trimmed().isEmpty()) {
        m_dialogs.message(QStringLiteral("Wskaż plik bazy danych."), QStringLiteral("Zudidov bazy"), ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    QString password;
    Outcome outcome;
    for (;;) {
        ui::BusyCursor busy;
        m_status->setText(create ? QStringLiteral("Tworzenie bazy...") : QStringLiteral("Aktualizacja struktury bazy..."));
        outcome = carryOutAside({create ? Action::Create : Action::Update, path}, password);
        // Only an update refused for its password goes round again; the first try uses an empty
        // password. If the user cancels the prompt, the refused outcome stays and is reported
        // below like any other failure.
        if (outcome.ok || create || !outcome.wrongPassword)
            break;
        const auto given = m_dialogs.inputPassword(QStringLiteral("Podaj hasło bazy danych:"), QStringLiteral("Zudidov bazy"));
        if (!given)
            break;
        password = *given;
    }
    writeStatus(m_registry, outcome);
    m_status->setText(outcome.message);
    m_dialogs.message(outcome.message, QStringLiteral("Zudidov bazy"), ui::Buttons::Ok,
                          outcome.ok ? ui::Icon::Information : ui::Icon::Critical);
    return outcome.ok;
}

Outcome WizardWindow::carryOutAside(const Command &command, const QString &password)
{
    // Set before the event loop starts, because a close request can still arrive while the loop
    // runs; closeEvent ignores it as long as this flag is true.
    m_working = true;
    m_buttons->setEnabled(false);
    m_choose->setEnabled(false);
    m_path->setReadOnly(true);
    const QDate today = QDate::currentDate();
    Outcome outcome;
    QEventLoop loop;
    // The worker uses the locals and the arguments by reference. That holds because this method
    // does not return before the join.
    std::thread worker([&] {
        outcome = carryOut(command, password, today, [this](const schema::UpdateProgress &step) {
            // The step is copied into the queued call, which runs later on the window's thread,
            // when the worker's own object may be gone.
            QMetaObject::invokeMethod(
                this, [this, step] { showProgress(step); }, Qt::QueuedConnection);
        });
        // Queued after the last progress call to the same thread, so those calls are handled first
        // and none shows the bar again once it is hidden below. Being queued, it also is not lost
        // if the work ends before loop.exec starts.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The window draws and shows the progress; a click or a key starts nothing meanwhile.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The worker may still be leaving invokeMethod when the loop stops, so loop must outlive it. A
    // std::thread destroyed without a join would end the program.
    worker.join();
    m_progressText->hide();
    m_progress->hide();
    m_path->setReadOnly(false);
    m_choose->setEnabled(true);
    m_buttons->setEnabled(true);
    m_working = false;
    return outcome;
}

void WizardWindow::showProgress(const schema::UpdateProgress &progress)
{
    m_progressText->setText(schema::progressText(progress));
    m_progressText->show();
    m_progress->show();
    // In thousandths: a table of any size fits the bar's range.
    m_progress->setRange(0, 1000);
    // Multiplying before dividing keeps the fraction in whole numbers: 250 of 2000 gives 125. A
    // count beyond the total is held at 1000, and a total of zero shows an empty bar instead of
    // dividing by it.
    m_progress->setValue(progress.total > 0 ? int(std::min(progress.done, progress.total) * 1000 / progress.total) : 0);
}

}  // namespace kv::zudidov
