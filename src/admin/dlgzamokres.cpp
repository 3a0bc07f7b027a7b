/*
 * Runs one dialog for two period units: the base class builds the window, reads the periods and
 * writes the changes, while the derived classes supply the unit, the title and the decoding of a
 * list code into a Period. OdczytOkresy() is the centre: it reads the open and closed periods of
 * the chosen group, fills both lists and derives from their first rows m_toClose and m_toReopen,
 * the only periods the buttons act on. A button click goes through change(), which writes the
 * flag, reads everything again and, on success, tells the open windows. The derived constructors
 * must call load(), since until then the lists have no database and no rows.
 */
#include "admin/dlgzamokres.h"

#include "core/locked_retry.h"
#include "lists/records.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <exception>

namespace kv::admin {

namespace {

void fillList(controls::DrvList &list, const QList<PeriodRow> &rows)
{
    list.Clear();
    for (const PeriodRow &row : rows)
        list.AddEntry(row.code, row.text);
    // After a refill the first row (the period the button acts on) is the current one.
    if (list.HasValues()) {
        // Selecting the row from code must not look like a choice by the user, so the list's
        // signals are held back while it is set.
        const QSignalBlocker quiet(&list);
        list.setListIndex(0);
    }
}

}  // namespace

PeriodDialog::PeriodDialog(PeriodUnit unit, const QString &caption, AdminEnvironment env, QWidget *parent)
    : QDialog(parent), m_unit(unit), m_env(std::move(env))
{
    setWindowTitle(caption);
    // Closing deletes the dialog, so it has to be created with new and not touched by its creator
    // after it has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint &
                   ~Qt::WindowMinMaxButtonsHint);

    const bool day = unit == PeriodUnit::Day;
    labOpis1 = new QLabel(QStringLiteral("Grupa rejestrów"), this);
    cmbRejestry = new controls::DrvCombo(this);
    labOtwMies = new QLabel(QStringLiteral("Otwarte okresy obliczeniowe"), this);
    lstOtwMies = new controls::DrvList(this);
    labZamMies = new QLabel(day ? QStringLiteral("Zamknięte okresy") : QStringLiteral("Zamknięte okresy obliczeniowe"), this);
    lstZamMies = new controls::DrvList(this);
    // This caption and the one below stand only until OdczytOkresy() replaces them with captions
    // that name the period.
    cmdZamknij = new QPushButton(day ? QStringLiteral("&Zamknij dzień") : QStringLiteral("&Zamknij miesiąc"), this);
    cmdOtworz = new QPushButton(day ? QStringLiteral("&Otwórz dzień") : QStringLiteral("&Otwórz miesiąc"), this);
    Label1 = new QLabel(QStringLiteral("W nawiasach [...] wyświetlana jest liczba dokumentów. Okresy nie zawierające "
                                       "dokumentów nie są wyświetlane."),
                        this);
    labOpis2 = new QLabel(QStringLiteral("Zamknięcie okresu obliczeniowego zabezpiecza dokumenty przed modyfikacją. Okresy "
                                         "muszą być zamykane i otwierane chronologicznie. Zamykanie dotyczy wszystkich "
                                         "rejestrów wybranej grupy."),
                          this);
    cmdOk = new QPushButton(QStringLiteral("OK"), this);
    Label1->setWordWrap(true);
    labOpis2->setWordWrap(true);
    labOpis2->setFrameShape(QFrame::StyledPanel);
    labOpis2->setMargin(4);
    // Enter takes OK wherever the focus is but on a button; Esc only closes (the dialog has no
    // cancel button that would act).
    cmdOk->setDefault(true);
    for (controls::DrvList *list : {lstOtwMies, lstZamMies})
        list->setMinimumSize(210, 200);
    cmdZamknij->setMinimumWidth(150);
    cmdOtworz->setMinimumWidth(150);

    auto *top = new QHBoxLayout;
    top->addWidget(labOpis1);
    top->addWidget(cmbRejestry, 1);
    top->addSpacing(24);
    top->addWidget(cmdOk);

    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdZamknij);
    buttons->addSpacing(12);
    buttons->addWidget(cmdOtworz);
    buttons->addStretch();

    auto *lists = new QGridLayout;
    lists->addWidget(labOtwMies, 0, 0);
    lists->addWidget(labZamMies, 0, 2);
    lists->addWidget(lstOtwMies, 1, 0);
    lists->addLayout(buttons, 1, 1);
    lists->addWidget(lstZamMies, 1, 2);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(lists, 1);
    layout->addWidget(Label1);
    layout->addWidget(labOpis2);

    setTabOrder(cmbRejestry, lstOtwMies);
    setTabOrder(lstOtwMies, cmdZamknij);
    setTabOrder(cmdZamknij, cmdOtworz);
    setTabOrder(cmdOtworz, lstZamMies);
    setTabOrder(lstZamMies, cmdOk);

    // Another group has other periods, so a change of group rereads both lists and moves both
    // buttons to new periods.
    connect(cmbRejestry, &controls::DrvCombo::valueChanged, this, &PeriodDialog::OdczytOkresy);
    connect(cmdZamknij, &QPushButton::clicked, this, [this] {
        if (Zamknij())
            OdczytOkresy();
    });
    connect(cmdOtworz, &QPushButton::clicked, this, [this] {
        if (Otworz())
            OdczytOkresy();
    });
    connect(cmdOk, &QPushButton::clicked, this, &QDialog::accept);
}

PeriodDialog::~PeriodDialog() = default;

void PeriodDialog::load()
{
    ui::BusyCursor busy;
    // The lists get their database before OdczytOkresy() fills them. It may be null, in which case
    // OdczytOkresy() shows empty lists.
    lstOtwMies->setDatabase(m_env.database);
    lstZamMies->setDatabase(m_env.database);
    cmbRejestry->setSql(periodGroupList());
    {
        // Filling the combo and picking its first group would otherwise act as a change of value;
        // the lists are read once, by the explicit call below.
        const controls::BlockClickScope quiet(*cmbRejestry);
        cmbRejestry->Refresh();
        if (!cmbRejestry->entries().isEmpty())
            cmbRejestry->setValue(cmbRejestry->entries().first().code);
    }
    OdczytOkresy();
    // Set after the lists are filled; from here on the layout keeps the window at its size hint
    // and the user cannot resize it.
    layout()->setSizeConstraint(QLayout::SetFixedSize);
}

void PeriodDialog::OdczytOkresy()
{
    // Both results start empty, so a missing database or a failed read still runs through the code
    // below: a list that was not read is shown empty and its button gets an empty period, instead
    // of keeping rows from the group shown before.
    QList<PeriodRow> open;
    QList<PeriodRow> closed;
    if (m_env.database) {
        try {
            open = periodRows(*m_env.database, m_unit, cmbRejestry->Value(), false);
            closed = periodRows(*m_env.database, m_unit, cmbRejestry->Value(), true);
        } catch (const std::exception &) {
            if (m_env.errorShow)
                m_env.errorShow(windowTitle() + QStringLiteral(":OdczytOkresy"));
        }
    }
    fillList(*lstOtwMies, open);
    fillList(*lstZamMies, closed);
    // Relies on the order of periodRows: the first open row is the oldest and the first closed row
    // the newest. With months 3, 4 and 5 open and 2 and 1 closed, the buttons close 3 and reopen
    // 2, which keeps the closed periods without gaps.
    m_toClose = open.isEmpty() ? Period{} : periodOf(open.first().code);
    m_toReopen = closed.isEmpty() ? Period{} : periodOf(closed.first().code);
    cmdZamknij->setText(closeCaption(m_unit, m_toClose));
    // A disabled button is the sign that there is nothing to close; change() tests the same
    // condition again, because Zamknij() and Otworz() are public and can be called without the
    // button.
    cmdZamknij->setEnabled(!m_toClose.isEmpty(m_unit));
    cmdOtworz->setText(reopenCaption(m_unit, m_toReopen));
    cmdOtworz->setEnabled(!m_toReopen.isEmpty(m_unit));
}

bool PeriodDialog::Zamknij() { return change(true); }

bool PeriodDialog::Otworz() { return change(false); }

bool PeriodDialog::change(bool close)
{
    // This is a reference into the members that OdczytOkresy() assigns, so after the call below it
    // names the next period and not the one just written.
    const Period &period = close ? m_toClose : m_toReopen;
    if (!m_env.database || period.isEmpty(m_unit))
        return false;
    bool done = false;
    try {
        // The write may run more than once while the data is locked, so the lambda holds nothing
        // but the write. done stays false when it gives up or throws.
        done = core::retryWhileLocked(*m_env.dialogs, windowTitle(), [&] {
            setPeriodClosed(*m_env.database, m_unit, cmbRejestry->Value(), period, close);
        });
    } catch (const std::exception &) {
        if (m_env.errorShow)
            m_env.errorShow(windowTitle() + (close ? QStringLiteral(":Zamknij") : QStringLiteral(":Otworz")));
    }
    // Written or not, the lists show the periods as stored (another user may have changed them).
    OdczytOkresy();
    // Other windows are told only of a change that was really written, and after this dialog's own
    // lists are up to date.
    if (done)
        OdswiezRejestry();
    return done;
}

void PeriodDialog::OdswiezRejestry()
{
    // A group for which periodGroupTable gives nothing has no registers to announce, and the
    // callback itself is optional.
    if (periodGroupTable(cmbRejestry->Value()) && m_env.registersChanged)
        m_env.registersChanged(cmbRejestry->Value().toString());
}

dlgZamDzien::dlgZamDzien(AdminEnvironment env, QWidget *parent)
    : PeriodDialog(PeriodUnit::Day, QStringLiteral("Zamknięcie dnia"), std::move(env), parent)
{
    // Called here and not in the base constructor: load() reaches the virtual periodOf(), which is
    // still pure while the base is being built.
    load();
}

void dlgZamDzien::DekodDzien(const QVariant &value, QDate &dzien)
{
    if (value.isNull() || !value.isValid())
        return;
    // A date value is taken as it is. Other values are read as text, of which only the first ten
    // characters count, the length of yyyy-MM-dd, so a time behind the date is dropped.
    dzien = value.typeId() == QMetaType::QDate ? value.toDate()
                                               : QDate::fromString(value.toString().left(10), Qt::ISODate);
}

Period dlgZamDzien::periodOf(const QVariant &code)
{
    Period p;
    // A Null code leaves p.day as Period sets it by default.
    DekodDzien(code, p.day);
    return p;
}

dlgZamMies::dlgZamMies(AdminEnvironment env, QWidget *parent)
    : PeriodDialog(PeriodUnit::Month, QStringLiteral("Zamknięcie miesiąca"), std::move(env), parent)
{
    // As in the day dialog, the override of periodOf() is in force only from this constructor's
    // body on.
    load();
}

Period dlgZamMies::periodOf(const QVariant &code)
{
    Period p;
    // Only the month and the year are filled; the day keeps its default, as the unit here is the
    // month.
    lists::OkresSplit(code, p.month, p.year);
    return p;
}

}  // namespace kv::admin
