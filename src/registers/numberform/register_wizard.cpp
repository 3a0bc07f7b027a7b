/*
 * Drives a wizard from page to page: Next checks the shown page, asks the flow for the move and
 * applies it, while m_page keeps the name of the page shown. The pages "Modyfikuj", "Sprawdz" and
 * "SprawdzUsun" hand over to the derived class instead of moving on. setParts has to run before
 * any move, since it stores the frame and the buttons that moves work on. In a deletion, m_counted
 * carries the chosen register from the count through the confirmation to a possible recount.
 */
#include "registers/numberform/register_wizard.h"

#include "core/clock.h"
#include "platform/controls/drvcombo.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "registers/common/register_rules.h"
#include "registers/numberform/number_form.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace kv::registers {

RegisterWizard::RegisterWizard(WizardFlow flow, QStringList pages, QWidget *parent)
    : QDialog(parent), m_flow(std::move(flow)), m_pageNames(std::move(pages))
{
}

void RegisterWizard::setParts(const WizardFrame &frame, const WizardButtons &buttons, const WizardStartChoice &start)
{
    m_frame = frame;
    m_buttons = buttons;
    m_start = start;
    // setParts is meant to run once: a second call would connect the buttons again, and one click
    // on Next would then run cmdDalej_Click twice.
    connect(buttons.next, &QPushButton::clicked, this, [this] { cmdDalej_Click(); });
    connect(buttons.back, &QPushButton::clicked, this, [this] { cmdWstecz_Click(); });
    connect(buttons.cancel, &QPushButton::clicked, this, &QWidget::close);
    applyMove({QStringLiteral("Start"), wizardStartTitle(), false, {}, {}});
}

void RegisterWizard::applyMove(const WizardMove &move)
{
    m_page = move.page;
    applyWizardMove(this, m_frame, m_pageNames, m_buttons, move);
}

void RegisterWizard::finishPages(QPlainTextEdit *endText, const QString &text)
{
    applyMove({QStringLiteral("Koniec"), QStringLiteral("Kliknij Zamknij aby zakończyć pracę kreatora."), false, {}, {}});
    showWizardEnd(m_buttons, endText, text);
}

void RegisterWizard::addNumberingPages(QStackedWidget *pages, bool continuityFirst, NumberingServices services)
{
    m_numbering = std::move(services);
    m_continuity = addWizardContinuityPage(pages, continuityFirst);
    m_number = addWizardNumberPage(pages, m_numbering.readOnlyBackground);
    // The proposal is set before the connection below, so it does not set off ShowNumberExamples.
    m_number.form->part2()->setValue(QStringLiteral("/Miesiąc"));
    m_number.form->part3()->setValue(QStringLiteral("/Rok[2]"));
    // The continuity buttons are not connected here; a change of continuity gets into the examples
    // when Next reaches "NumSklad" or the form changes.
    connect(m_number.form, &NumberForm::changed, this, [this] { ShowNumberExamples(); });
}

void RegisterWizard::ShowNumberExamples()
{
    // A wizard that did not call addNumberingPages has no form and no examples.
    if (!m_number.form)
        return;
    m_number.example->setText(
        numberExamples(m_number.form->rawTemplate(), m_continuity.monthly->isChecked(), m_numbering.clock->today()));
}

void RegisterWizard::putNumbering(NumberingSummary &s) const
{
    // The qualified name is needed: inside the class, a plain putNumbering would find this member
    // and hide the free function.
    registers::putNumbering(s, *m_number.form, m_continuity.monthly->isChecked(), m_continuity.autoNumbering->isChecked(),
                            m_continuity.numbersEditable->isChecked());
}

RegisterWizard::NumberingFields RegisterWizard::numberingFields() const
{
    return {m_continuity.monthly->isChecked(), m_continuity.autoNumbering->isChecked(),
            m_continuity.numbersEditable->isChecked(), m_number.form->numberTemplate()};
}

bool RegisterWizard::countChosenRegister()
{
    const QString chosen = m_delete.choice->ItemText();
    m_counted.name = chosen;
    try {
        m_counted.count(*m_delete.database, *m_delete.dialogs, m_delete.title, m_delete.kind,
                        m_delete.choice->Value().toInt());
    } catch (const std::exception &) {
        if (m_delete.readFailed)
            m_delete.readFailed();
        return false;
    }
    // The register can vanish between the filling of the combo and the count. The choice is then
    // refilled and left empty, since stored() is false.
    if (!m_counted.stored()) {
        m_delete.dialogs->message(lists::rowFateMessage(lists::RowKind::Register, chosen,
                                                        {lists::RowFate::Kind::Deleted}, lists::SeenIn::List,
                                                        QStringLiteral("Nic nie zostało usunięte.")),
                                  m_delete.title, ui::Buttons::Ok, ui::Icon::Information);
        readChoiceAgain();
        m_delete.choice->setFocus();
        return false;
    }
    return wizardDeleteConfirmed(m_counted, *m_delete.dialogs, m_delete.title);
}

void RegisterWizard::registerNotAsCounted()
{
    m_delete.dialogs->message(m_counted.message(), m_delete.title, ui::Buttons::Ok, ui::Icon::Information);
    try {
        // Counted by the remembered id and not by the combo's value, so it is the same register
        // that was to be deleted.
        m_counted.count(*m_delete.database, *m_delete.dialogs, m_delete.title, m_delete.kind, m_counted.id);
    } catch (const std::exception &) {
        // The register is read again at the next "Usuń", which finds it not as shown.
        core::ErrorSkipped(QStringLiteral("UsunRejestr:") + m_counted.name);
    }
    // Comes after the recount, because the entry to choose depends on what stored() now says.
    readChoiceAgain();
    if (m_counted.stored()) {
        pageReached();
        return;
    }
    applyMove(wizardBack(m_flow, m_page));
    m_delete.choice->setFocus();
}

void RegisterWizard::readChoiceAgain()
{
    // The entries are read again before the value is set, so the id is chosen from the fresh list.
    refreshEach(m_delete.choice);
    m_delete.choice->setValue(m_counted.stored() ? QVariant(m_counted.id) : QVariant());
}

bool RegisterWizard::numberFormAccepted()
{
    if (m_page != u"NumSklad" || !m_number.form)
        return true;
    if (wizardNumberFormAccepted(*m_number.form, m_continuity.monthly->isChecked(), *m_numbering.dialogs, m_numbering.title))
        return true;
    m_number.form->part2()->setFocus();
    return false;
}

void RegisterWizard::cmdDalej_Click()
{
    // The form's check goes first, and a refusal there skips checkPage, so the user is not stopped
    // by both at once.
    if (!numberFormAccepted() || !checkPage())
        return;
    const QString from = m_page;
    if (from == u"Modyfikuj") {
        modify();
        return;
    }
    if (from == u"Sprawdz") {
        createRegister();
        return;
    }
    if (from == u"SprawdzUsun") {
        deleteRegister();
        return;
    }
    // The three handing-over pages have returned by now, so this busy cursor covers just the move
    // and what the new page shows.
    ui::BusyCursor busy;
    m_buttons.next->setFocus();
    // The start choice is read again at every move, as the flow picks its branch by it. With
    // neither create nor modify checked, it counts as a deletion.
    const WizardStart choice = m_start.create->isChecked()       ? WizardStart::New
                               : m_start.modify->isChecked() ? WizardStart::Modify
                                                                : WizardStart::Delete;
    applyMove(wizardNext(m_flow, from, choice));
    if (m_page == u"NumSklad")
        ShowNumberExamples();
    pageReached();
}

void RegisterWizard::cmdWstecz_Click()
{
    const WizardMove move = wizardBack(m_flow, m_page);
    // A move without a page name means there is nowhere to go back to, and the page stays. Back
    // runs no check and no pageReached, so a half-filled page can be left this way.
    if (move.page.isEmpty())
        return;
    ui::BusyCursor busy;
    applyMove(move);
}

}  // namespace kv::registers
