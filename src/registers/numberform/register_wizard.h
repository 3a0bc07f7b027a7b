#pragma once

// The wizard every register kind creates, changes and deletes its registers with: the moves
// between the pages by "Dalej >" and "< Wstecz" along the kind's flow, the hand-over to the
// parameters dialog, the creation and the deletion at the end of their pages, and the numbering
// pages. A kind builds its other pages and says what its checks, writes and summaries are.

#include "registers/common/counted_register.h"
#include "registers/common/wizard_flow.h"
#include "registers/numberform/form_parts.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <functional>

namespace kv::core {
class Clock;
}

namespace kv::registers {

struct NumberingSummary;

class RegisterWizard : public QDialog {
public:
    // The page shown: "Start", one of the pages of a new register, "Sprawdz", "Modyfikuj",
    // "Usun", "SprawdzUsun" or "Koniec".
    QString page() const { return m_page; }
    void cmdDalej_Click();
    void cmdWstecz_Click();

    QRadioButton *newOption() const { return m_start.create; }
    QRadioButton *modifyOption() const { return m_start.modify; }
    QRadioButton *deleteOption() const { return m_start.remove; }
    QLabel *title() const { return m_frame.title; }
    QPushButton *nextButton() const { return m_buttons.next; }
    QPushButton *backButton() const { return m_buttons.back; }
    QPushButton *cancelButton() const { return m_buttons.cancel; }
    // The numbering pages' controls (see addNumberingPages).
    QRadioButton *monthlyButton() const { return m_continuity.monthly; }
    QCheckBox *editBox() const { return m_continuity.numbersEditable; }
    NumberForm *numberForm() const { return m_number.form; }
    QLabel *examples() const { return m_number.example; }
    // Shows the example numbers of the form's template under the form, on today.
    void ShowNumberExamples();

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

    // What the numbering pages work with: today for the examples, the messages of the form's
    // check under the program's title, and the colour code of locked fields.
    struct NumberingServices {
        const core::Clock *clock;
        ui::DialogService *dialogs;
        QString title;
        QString readOnlyBackground;
    };
    // Adds "NumCiaglosc" (see addWizardContinuityPage) and "NumSklad" to the pages. The number is
    // proposed as "Numer/Miesiąc/Rok[2]"; its examples follow the form and are shown again when
    // Next reaches "NumSklad", which Next leaves only with a form wizardNumberFormAccepted takes
    // (otherwise the focus goes to the second part).
    void addNumberingPages(QStackedWidget *pages, bool continuityFirst, NumberingServices services);
    // The numbering chosen on those pages, into the summary and into the new register's row.
    void putNumbering(NumberingSummary &s) const;
    struct NumberingFields {
        bool NumMiesieczna = false;
        bool NumAuto = true;
        bool NumEdycja = false;
        QString NumSzablon;
    };
    NumberingFields numberingFields() const;
    template <typename Row> void putNumberingFields(Row &row) const
    {
        const NumberingFields f = numberingFields();
        row.NumMiesieczna = f.NumMiesieczna;
        row.NumAuto = f.NumAuto;
        row.NumEdycja = f.NumEdycja;
        row.NumSzablon = f.NumSzablon;
    }

    // The deletion: what the delete page reads and counts the chosen register with, and the
    // combo it is chosen in.
    struct DeleteServices {
        db::Database *database = nullptr;
        ui::DialogService *dialogs = nullptr;
        QString title;  // of the messages
        shell::RegisterKind kind = shell::RegisterKind::Correspondence;
        controls::DrvCombo *choice = nullptr;
        // Reports a failed read of the register (the kind's error report of ":UsunRejestr").
        std::function<void()> readFailed;
    };
    void setDeleteServices(DeleteServices services) { m_delete = std::move(services); }
    // Next on "Usun", once a register is chosen: reads it and counts its documents (m_counted),
    // and asks before a register holding documents is deleted. False where the wizard stays: the
    // answer was No, the register is gone (told; the choice reads the registers again), or the
    // read failed (readFailed reported it).
    bool countChosenRegister();
    // "Usuń" found the register not as counted (the kind's delete wrote nothing): tells what
    // changed, reads and counts the register again and shows it on the summary as it is stored
    // now (pageReached), or, where it is gone, goes back to "Usun" with the registers read again.
    void registerNotAsCounted();
    // The register the delete page counted: the summary shows it, and "Usuń" deletes it only as
    // counted.
    CountedRegister m_counted;

    QString m_page;
    WizardFrame m_frame{};
    WizardButtons m_buttons{};
    WizardStartChoice m_start{};

private:
    // Next on "NumSklad": whether the number form may be left.
    bool numberFormAccepted();

    // Reads the registers of the choice again, choosing the counted one where it is stored.
    void readChoiceAgain();

    WizardFlow m_flow;
    DeleteServices m_delete;
    QStringList m_pageNames;
    WizardContinuity m_continuity{};
    WizardNumberPage m_number{};
    NumberingServices m_numbering;
};

}  // namespace kv::registers
