#include "zudidov/wizard_window.h"

#include "zudidov/wizard.h"

#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/placement.h"
#include "schema/structure.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace kv::zudidov {

namespace {
// The name with the database extension, added when it is missing.
QString withExtension(const QString &name)
{
    const QString ext = QString::fromUtf16(schema::kDatabaseExtension);
    return name.endsWith(ext, Qt::CaseInsensitive) ? name : name + ext;
}

QString fileFilter()
{
    const QString ext = QString::fromUtf16(schema::kDatabaseExtension);
    return QStringLiteral("Baza danych (*%1)|*%1|Wszystkie pliki (*)|*").arg(ext);
}
}  // namespace

WizardWindow::WizardWindow(settings::Registry &registry, ui::DialogService &dialogs, QWidget *parent)
    : QWidget(parent), m_registry(registry), m_dialogs(dialogs), m_path(new QLineEdit(this)), m_status(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Zudidov bazy"));
    auto *choose = new QPushButton(QStringLiteral("&Wybierz..."), this);
    auto *update = new QPushButton(QStringLiteral("&Aktualizuj, napraw bazę"), this);
    auto *create = new QPushButton(QStringLiteral("&Nowa baza"), this);
    auto *close = new QPushButton(QStringLiteral("&Zamknij"), this);
    m_status->setWordWrap(true);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("Plik bazy:"), this));
    fileRow->addWidget(m_path, 1);
    fileRow->addWidget(choose);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(update);
    buttons->addWidget(create);
    buttons->addStretch(1);
    buttons->addWidget(close);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fileRow);
    layout->addWidget(m_status);
    layout->addLayout(buttons);
    resize(560, 140);

    connect(choose, &QPushButton::clicked, this, &WizardWindow::choose);
    connect(update, &QPushButton::clicked, this, &WizardWindow::updateDatabase);
    connect(create, &QPushButton::clicked, this, &WizardWindow::createDatabase);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
}

void WizardWindow::showEvent(QShowEvent *event)
{
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        ui::centreOver(*this, nullptr);
    }
    QWidget::showEvent(event);
}

QString WizardWindow::startFolder() const
{
    // The folder of the file named in the box, else the user's home folder (never the folder the
    // program happened to be started from).
    const QString path = m_path->text().trimmed();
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
    const auto file = m_dialogs.saveFileName(QStringLiteral("Nowa baza danych"), startFolder(),
                                             withExtension(typed.isEmpty() ? QStringLiteral("Firma") : typed), fileFilter());
    if (!file)
        return;
    const QString path = withExtension(*file);
    m_path->setText(path);
    runAction(true);
}

bool WizardWindow::runAction(bool create)
{
    const QString path = m_path->text();  // as given: a blank may end a file name
    if (path.trimmed().isEmpty()) {
        m_dialogs.message(QStringLiteral("Wskaż plik bazy danych."), QStringLiteral("Zudidov bazy"), ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    QString password;
    Outcome outcome;
    for (;;) {
        ui::BusyCursor busy;
        m_status->setText(create ? QStringLiteral("Tworzenie bazy...") : QStringLiteral("Aktualizacja struktury bazy..."));
        outcome = run({create ? Action::Create : Action::Update, path}, password, m_registry, QDate::currentDate());
        if (outcome.ok || create || !outcome.wrongPassword)
            break;
        const auto given = m_dialogs.inputPassword(QStringLiteral("Podaj hasło bazy danych:"), QStringLiteral("Zudidov bazy"));
        if (!given)
            break;
        password = *given;
    }
    m_status->setText(outcome.message);
    m_dialogs.message(outcome.message, QStringLiteral("Zudidov bazy"), ui::Buttons::Ok,
                          outcome.ok ? ui::Icon::Information : ui::Icon::Critical);
    return outcome.ok;
}

}  // namespace kv::zudidov
