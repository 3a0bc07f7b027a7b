#include "registers/numberform/register_wizard.h"

#include "platform/ui/busy_cursor.h"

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

void RegisterWizard::cmdDalej_Click()
{
    if (!checkPage())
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
    ui::BusyCursor busy;
    m_buttons.next->setFocus();
    const WizardStart choice = m_start.create->isChecked()       ? WizardStart::New
                               : m_start.modify->isChecked() ? WizardStart::Modify
                                                                : WizardStart::Delete;
    applyMove(wizardNext(m_flow, from, choice));
    pageReached();
}

void RegisterWizard::cmdWstecz_Click()
{
    const WizardMove move = wizardBack(m_flow, m_page);
    if (move.page.isEmpty())
        return;
    ui::BusyCursor busy;
    applyMove(move);
}

}  // namespace kv::registers
