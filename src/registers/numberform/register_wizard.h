#pragma once

// The wizard every register kind creates, changes and deletes its registers with: the moves
// between the pages by "Dalej >" and "< Wstecz" along the kind's flow, the hand-over to the
// parameters dialog, the creation and the deletion at the end of their pages. A kind builds the
// pages and says what its checks, writes and summaries are.

#include "registers/common/wizard_flow.h"
#include "registers/numberform/form_parts.h"

#include <QDialog>
#include <QString>
#include <QStringList>

namespace kv::registers {

class RegisterWizard : public QDialog {
public:
    // The page shown: "Start", one of the pages of a new register, "Sprawdz", "Modyfikuj",
    // "Usun", "SprawdzUsun" or "Koniec".
    QString page() const { return m_page; }
    void cmdDalej_Click();
    void cmdWstecz_Click();

protected:
    // `pages` names the stack's pages in their order.
    RegisterWizard(WizardFlow flow, QStringList pages, QWidget *parent);

    // The frame, the buttons and the start choice, once built; the wizard shows "Start".
    void setParts(const WizardFrame &frame, const WizardButtons &buttons, const WizardStartChoice &start);
    // The same with the parts already in m_frame, m_buttons and m_start.
    void setParts() { setParts(m_frame, m_buttons, m_start); }
    void applyMove(const WizardMove &move);
    // The end page with its text; Next and Back go, "Zamknij" stays.
    void finishPages(QPlainTextEdit *endText, const QString &text);

    // The check of the shown page before Next leaves it.
    virtual bool checkPage() = 0;
    // Next on "Modyfikuj", "Sprawdz" and "SprawdzUsun".
    virtual void modify() = 0;
    virtual void createRegister() = 0;
    virtual void deleteRegister() = 0;
    // After Next showed a page: what the page shows of the choices so far.
    virtual void pageReached() = 0;

    QString m_page;
    WizardFrame m_frame{};
    WizardButtons m_buttons{};
    WizardStartChoice m_start{};

private:
    WizardFlow m_flow;
    QStringList m_pageNames;
};

}  // namespace kv::registers
