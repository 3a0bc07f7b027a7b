/*
 * Builds the wizard's stacked pages and answers the hooks of its base class: checkPage can hold
 * the user on a page, pageReached writes the text to be confirmed, and createRegister,
 * deleteRegister or modify does the final act. The ticked document kinds link several controls,
 * since the register kind applies a rule to that list and the list in turn feeds the choice of
 * starting document. Database writes run through retryWhileLocked, and their result codes are
 * turned into messages here. A successful write calls registersWritten first and the working state
 * second. Deletion works from m_counted, which also supplies the name and document count of the
 * confirmation text.
 */
#include "registers/purchase/krerejzak.h"

#include "core/locked_retry.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "registers/numberform/form_parts.h"
#include "registers/numberform/number_form.h"
#include "registers/purchase/dlgparrejzak.h"
#include "registers/purchase/register_row.h"
#include "shell/list_fillers_combo.h"
#include "shell/numbering.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

const QString kCaption = QStringLiteral("Zudidov rejestru dokumentów zakupu");
// One query serves the list on the name page and both choosers. The first column is the value a
// chooser returns, so Value().toInt() gives the register's id.
const QString kRegisters = QStringLiteral("SELECT indrza, nazwa FROM swrza ORDER BY nazwa");
// The key under which modify() finds an already open parameters window and registers the new one;
// both uses must keep the same text.
const QString kParamsDialog = QStringLiteral("dlgParRejZak");

// The pages in the order of the stack; "SprawdzUsun" shares the page of "Sprawdz".
const QStringList kPages = {QStringLiteral("Start"),       QStringLiteral("Nowy"),       QStringLiteral("Modyfikuj"),
                            QStringLiteral("Usun"),        QStringLiteral("Dokumenty"),  QStringLiteral("Rodzaj"),
                            QStringLiteral("NumCiaglosc"), QStringLiteral("NumSklad"),   QStringLiteral("Poczatkowe"),
                            QStringLiteral("Sprawdz"),     QStringLiteral("Koniec")};

}  // namespace

// The page names and the step flow go to the base class, while the widgets are built here. Each
// page must enter the stack at the position its name has in kPages, so moving a page below means
// moving its name there as well.
kreRejzak::kreRejzak(RegisterDialogServices services, QWidget *parent)
    : RegisterWizard(zakWizardFlow(), kPages, parent), m_services(std::move(services))
{
    makeRegisterDialog(this, QStringLiteral("kreRejzak"), kCaption);
    db::Database *database = m_services.database;

    auto *outer = new QVBoxLayout(this);
    m_frame = addWizardFrame(this, outer, QStringLiteral("#3f6f4f"), TitlePlace::BelowPages);

    m_start = addWizardStartPage(m_frame.pages);
    const WizardNamePage name = addWizardNamePage(m_frame.pages, QStringLiteral("Nazwa nowego rejestru np. Dokumenty VAT, Rachunki."),
                                                  kRegisters, QStringLiteral("SWRZA"), database);
    m_name = name.name;
    m_registers = name.registers;
    m_modifyChoice = addWizardRegisterPage(m_frame.pages, RegisterChoice::Modify, kRegisters, QStringLiteral("SWRZA"), database);
    m_deleteChoice = addWizardRegisterPage(m_frame.pages, RegisterChoice::Delete, kRegisters, QStringLiteral("SWRZA"), database);
    QVBoxLayout *l = nullptr;
    // Dokumenty
    QWidget *p = wizardPage(QStringLiteral("pboxDokumenty"), l);
    m_kind = new controls::DrvCombo(p);
    m_kind->setObjectName(QStringLiteral("cmbRodzaj"));
    // The codes V, R and O are the values stored in the register's rodzaj field and the ones
    // zakKindRule tells apart; a code changed here must change there too.
    m_kind->setSql(QStringLiteral("LIST V;Rejestr dokumentów VAT|R;Rejestr rachunków|O;Ogólny rejestr uproszczony"));
    addCaptioned(l, QStringLiteral("Rodzaj rejestru"), m_kind, p);
    m_kindsList = new controls::DrvListCheck(p);
    m_kindsList->setObjectName(QStringLiteral("lstDokumenty"));
    m_kindsList->setSlownik(QStringLiteral("SWDZA"));
    m_kindsList->setDatabase(database);
    // Lists every document kind to begin with; zakKindRule holds the narrower query that belongs
    // to each register kind.
    m_kindsList->setSql(QStringLiteral("SELECT inddok, nazwa FROM swdza ORDER BY nazwa"));
    addCaptioned(l, QStringLiteral("Zaznacz dokumenty występujące w rejestrze"), m_kindsList, p);
    auto *row = new QHBoxLayout;
    m_workingBox = namedBox(QStringLiteral("cbRoboczy"), QStringLiteral("Rejestr roboczy"), p);
    auto *defineKinds = new QPushButton(QStringLiteral("Definiuj dokumenty..."), p);
    defineKinds->setObjectName(QStringLiteral("cmdDokumenty"));
    // Qt makes push buttons in a dialog auto-default, so without this Enter could open the
    // dictionary instead of acting on the wizard.
    defineKinds->setAutoDefault(false);
    row->addWidget(m_workingBox);
    row->addStretch();
    row->addWidget(defineKinds);
    l->addLayout(row);
    m_frame.pages->addWidget(p);
    // Rodzaj
    p = wizardPage(QStringLiteral("pboxRodzaj"), l);
    m_currency = new controls::DrvCombo(p);
    m_currency->setObjectName(QStringLiteral("cmbWaluta"));
    // The currency code is both the stored value and the displayed text, hence the same column
    // twice.
    m_currency->setSql(QStringLiteral("SELECT indwal, indwal FROM swwal ORDER BY indwal"));
    m_currency->setSlownik(QStringLiteral("SWWAL"));
    m_currency->setDatabase(database);
    addCaptioned(l, QStringLiteral("Rejestr prowadzony w walucie:"), m_currency, p);
    m_ratesBox = namedBox(QStringLiteral("cbStawkiVAT"), QStringLiteral("Rejestracja wartości dokumentów wg stawek VAT"), p);
    m_deadlineBox = namedBox(QStringLiteral("cbTermin"), QStringLiteral("Rejestracja sposobu i terminu płatności"), p);
    m_markBox = namedBox(QStringLiteral("cbWyroznik"), QStringLiteral("Oznaczanie dokumentów wyróżnikiem #1"), p);
    m_mark2Box = namedBox(QStringLiteral("cbWyroznik2"), QStringLiteral("Oznaczanie dokumentów wyróżnikiem #2"), p);
    m_approvalBox = namedBox(QStringLiteral("cbZatwierdzanie"), QStringLiteral("Zatwierdzanie dokumentów"), p);
    for (QCheckBox *b : {m_ratesBox, m_deadlineBox, m_markBox, m_mark2Box, m_approvalBox})
        l->addWidget(b);
    l->addStretch();
    m_frame.pages->addWidget(p);
    // The numbering pages go in at this point because kPages has NumCiaglosc and NumSklad between
    // Rodzaj and Poczatkowe.
    addNumberingPages(m_frame.pages, false,
                      {m_services.clock, m_services.dialogs, m_services.title, m_services.readOnlyBackground});
    // Poczatkowe
    p = wizardPage(QStringLiteral("pboxPocz"), l);
    l->addWidget(wrappedLabel(QStringLiteral("Ustawienia początkowe dokumentu"), p));
    // This combo gets no query and no database, unlike the payment form below: its entries depend
    // on the ticked kinds and come from fillStartDocuments().
    m_inddok = nullableCombo(QStringLiteral("cmbInddok"), QString(), QStringLiteral("SWDZA"), nullptr, p);
    addCaptioned(l, QStringLiteral("&Dokument"), m_inddok, p);
    m_indfpl = nullableCombo(QStringLiteral("cmbIndfpl"), QStringLiteral("SELECT indfpl, nazwa FROM swfpl ORDER BY nazwa"),
                             QStringLiteral("SWFPL"), database, p);
    addCaptioned(l, QStringLiteral("&Forma płatności"), m_indfpl, p);
    m_startDot = addWizardStartLines(l, p);
    l->addStretch();
    m_frame.pages->addWidget(p);
    m_param = addWizardTextPage(m_frame.pages, QStringLiteral("pboxSprawdz"), QStringLiteral("txtParam"),
                                QStringLiteral("Sprawdź ustawione parametry kreatora"));
    m_result = addWizardTextPage(m_frame.pages, QStringLiteral("pboxKoniec"), QStringLiteral("txtKoniec"), QString());

    m_buttons = addWizardButtons(this, outer);
    resize(600, 400);

    connect(m_kind, &controls::DrvCombo::valueChanged, this, [this] { kindRule(); });
    // The starting document is offered from the ticked kinds, so each change of the ticks rebuilds
    // its list.
    connect(m_kindsList, &controls::DrvListCheck::valueChanged, this, [this] { fillStartDocuments(); });
    // The dictionary opens over the wizard; no dictionary write reaches the wizard while it is
    // shown, so it reads the kinds again itself when the dictionary closed, keeping the ticks.
    connect(defineKinds, &QPushButton::clicked, this, [this] {
        if (!m_services.openDictionary)
            return;
        m_services.openDictionary(QStringLiteral("sloSWDZA"), this);
        // With no query set there is nothing to read again, and the start documents are left as
        // they are.
        if (m_kindsList->sql().isEmpty())
            return;
        // fillStartDocuments() rebuilds the entries of the combo, so the chosen starting document
        // is remembered here and put back afterwards.
        const QVariant start = m_inddok->Value();
        try {
            // A failed read is reported but does not end the handler: the start documents are
            // still rebuilt from whatever the list then holds.
            m_kindsList->Refresh();
        } catch (const std::exception &) {
            if (m_services.errorShow)
                m_services.errorShow(kCaption + QStringLiteral(":cmdDokumenty_Click"));
        }
        fillStartDocuments();
        m_inddok->setValue(start);
    });

    // Loading. A list that cannot be read stays empty.
    ui::BusyCursor busy;
    // Reads the lists before any value is proposed, because the check for PLN below needs the
    // currency entries to be there.
    refreshEach(m_registers, m_modifyChoice, m_deleteChoice, m_currency, m_indfpl, m_kind, m_kindsList);
    // The home currency is proposed when it is defined.
    if (m_currency->Exists(QStringLiteral("PLN")))
        m_currency->setValue(QStringLiteral("PLN"));
    // A register needs its kind, and the kind decides which document kinds the page lists: the
    // wizard starts with the register of VAT documents, so no register can reach its creation
    // without a kind.
    m_kind->setValue(QStringLiteral("V"));
    // Called outright, so the start documents agree with the ticks when the wizard opens, whether
    // or not setting the kind has already caused a refill.
    fillStartDocuments();
    // Hands the base class what it needs for the deletion branch. The chooser must exist by now,
    // and the callback reports errors under the same source name as UsunRejestr().
    setDeleteServices(
        {database, m_services.dialogs, m_services.title, shell::RegisterKind::Purchase, m_deleteChoice, [this] {
             if (m_services.errorShow)
                 m_services.errorShow(kCaption + QStringLiteral(":UsunRejestr"));
         }});
    setParts();
}

// For messages that only need acknowledging: there is a single Ok button and the answer is
// dropped. Questions go to the dialog service directly, as in checkPage().
void kreRejzak::info(const QString &text)
{
    m_services.dialogs->message(text, m_services.title, ui::Buttons::Ok, ui::Icon::Information);
}

// Runs when the register kind changes. The rule is applied to the rates box and the kinds list
// first, and the start documents are filled after it because they are read from that list's value.
void kreRejzak::kindRule()
{
    applyZakKindRule(m_kind->Value().toString(), *m_ratesBox, *m_kindsList);
    fillStartDocuments();
}

void kreRejzak::fillStartDocuments()
{
    // The adapter lets the shared filler write into this combo without knowing its class.
    shell::DrvComboEntries entries(*m_inddok);
    try {
        shell::WypelnijDokZak(m_kindsList->Value(), entries, QStringLiteral("(brak)"), false, *m_services.database);
    } catch (const std::exception &) {
        // A failure can come after some entries were added, so the combo is emptied rather than
        // left with part of the list. No message is shown.
        m_inddok->Clear();
    }
}

// Returns false when the current page lacks something required, after telling the user; pages
// without a rule here pass. Only the page in m_page is tested, so a value is checked on its own
// page and not again before the write.
bool kreRejzak::checkPage()
{
    ui::DialogService &dialogs = *m_services.dialogs;
    const QString &title = m_services.title;
    if (m_page == u"Modyfikuj" && !wizardRegisterChosen(*m_modifyChoice, dialogs, title))
        return false;
    if (m_page == u"Usun") {
        if (!wizardRegisterChosen(*m_deleteChoice, dialogs, title))
            return false;
        // Counting comes after the choice is known to exist. The confirmation text and the delete
        // both use m_counted, so this page must not be left without a successful count.
        if (!countChosenRegister())
            return false;
    }
    if (m_page == u"Nowy" && m_name->text().isEmpty()) {
        info(QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
        m_name->setFocus();
        return false;
    }
    // The value is the text of the ticked kinds, so an empty one means that nothing is ticked.
    if (m_page == u"Dokumenty" && m_kindsList->Value().isEmpty()) {
        info(QStringLiteral("Zaznacz przynajmniej jeden dokument, który będzie występował w rejestrze. Definicja dokumentów - "
                            "menu Słownik, polecenie Dokumenty zakupu."));
        m_kindsList->setFocus();
        return false;
    }
    // An empty currency has two causes, told apart by the number of entries. With three currencies
    // listed and none chosen, the user is asked to choose; with none listed, the next block offers
    // the dictionary.
    if (m_page == u"Rodzaj" && m_currency->ItemText().isEmpty() && !m_currency->entries().isEmpty()) {
        info(QStringLiteral("Wybierz walutę, w której będzie prowadzony rejestr."));
        m_currency->setFocus();
        return false;
    }
    // Only reached with an empty currency list, since the case with entries has returned above.
    // The page is held whatever the answer, even after the dictionary was opened, so the user has
    // to move on again.
    if (m_page == u"Rodzaj" && m_currency->ItemText().isEmpty()) {
        if (dialogs.message(QStringLiteral("Wymagane jest wprowadzenie waluty, w której będzie prowadzony rejestr. Waluty nie "
                                           "zostały jeszcze wprowadzone. Chcesz wprowadzić waluty teraz?"),
                            title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) == ui::Button::Yes &&
            m_services.openDictionary)
            m_services.openDictionary(QStringLiteral("sloSWWAL"), this);
        return false;
    }
    return true;
}

void kreRejzak::createRegister()
{
    // The closing page is shown only after a completed write. On any other result insertRegister()
    // returns false and the wizard keeps its page and its fields, so the user can correct the name
    // and try again.
    if (insertRegister())
        finishPages(m_result, QStringLiteral("Rejestr o nazwie: ") + m_name->text() +
                                  QStringLiteral(" został poprawnie utworzony. Aby zmienić parametry rejestru wybierz z menu "
                                                 "Narzędzia polecenie Parametry rejestru... Aby usunąć rejestr wybierz z menu "
                                                 "Narzędzia polecenie Zudidov rejestrów dokumentów zakupu..."));
}

void kreRejzak::deleteRegister()
{
    // The name is copied before the delete, because UsunRejestr() passes m_counted on by non-const
    // pointer and the closing text still needs the name afterwards.
    const QString name = m_counted.name;
    if (UsunRejestr(m_counted.id))
        finishPages(m_result, QStringLiteral("Rejestr o nazwie: ") + name + QStringLiteral(" został poprawnie usunięty. "));
}

// The text is composed on arrival, so going back, changing a field and returning shows the new
// values. Both confirmation pages write to the same field, m_param.
void kreRejzak::pageReached()
{
    if (m_page == u"Sprawdz") {
        ZakWizardSummary s;
        s.nazwa = m_name->text();
        s.dokumenty = m_kindsList->Value();
        // Adds the settings of the numbering pages, which the base class keeps, to the fields read
        // here.
        putNumbering(s);
        s.rodzaj = m_kind->Value().toString();
        s.stawkiVAT = m_ratesBox->isChecked();
        s.termin = m_deadlineBox->isChecked();
        s.wyroznik = m_markBox->isChecked();
        s.zatwierdzanie = m_approvalBox->isChecked();
        m_param->setPlainText(BuildSummary(s));
    } else if (m_page == u"SprawdzUsun") {
        m_param->setPlainText(BuildDeleteSummary(m_counted.name, m_counted.documents.count));
    }
}

bool kreRejzak::insertRegister()
{
    // The fields the wizard does not ask for, such as Startkom, Startwal and the Kasa group, keep
    // their defaults; zakRegisterNewFields() leaves them out of the insert. The row is filled
    // once, before the retry loop, so repeated attempts write the same values.
    ZakRegisterRow row;
    row.nazwa = m_name->text();
    row.Dokumenty = m_kindsList->Value();
    row.rodzaj = m_kind->Value().toString();
    row.Roboczy = m_workingBox->isChecked();
    row.StartDok = m_inddok->Value();
    row.Startfpl = m_indfpl->Value();
    row.StartDotLinie = m_startDot->Value();
    row.StawkiVAT = m_ratesBox->isChecked();
    row.termin = m_deadlineBox->isChecked();
    row.wyroznik = m_markBox->isChecked();
    row.wyroznik2 = m_mark2Box->isChecked();
    row.Indwal = m_currency->Value();
    row.Zatwierdzanie = m_approvalBox->isChecked();
    putNumberingFields(row);
    // Starts as a refusal, so that only an explicit Done from the write counts as success.
    ZakWrite result = ZakWrite::Refused;
    try {
        // Another user's write lock offers "Ponów"; given up, the wizard stays where it is.
        if (!core::retryWhileLocked(*m_services.dialogs, m_services.title,
                                    [&] { result = createZakRegister(*m_services.database, row, *m_services.dialogs); }))
            return false;
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":Utwórz"));
        return false;
    }
    if (result == ZakWrite::NameTaken) {
        info(QStringLiteral("Rejestr o nazwie: ") + row.nazwa +
             QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie."));
        return false;
    }
    // What is left here is a refusal by the record check. It was given the dialog service for its
    // own messages, so none is added.
    if (result != ZakWrite::Done)
        return false;
    // The new register is listed by the main window's chooser; it becomes active only when the
    // user chooses it there.
    if (m_services.registersWritten)
        m_services.registersWritten();
    // Comes after registersWritten, so that the chooser has been told of the new register before
    // the working state turns to it.
    if (m_services.state)
        m_services.state->ZmianaZakRejestr();
    return true;
}

// Deletes the register and returns true only when the delete was committed. A lock the user gave
// up on, a changed count, a closed month and an exception all return false, and none of them
// reaches the notices at the end.
bool kreRejzak::UsunRejestr(qint32 id)
{
    try {
        ZakDelete deleted = ZakDelete::Done;
        if (!core::retryWhileLocked(*m_services.dialogs, m_services.title, [&] {
                // The number of deleted documents is not needed, hence the null. Passing m_counted
                // makes the delete compare the register with what the user confirmed, inside its
                // own transaction.
                deleted = deleteZakRegister(*m_services.database, id, nullptr, &m_counted);
            }))
            return false;
        if (deleted == ZakDelete::NotAsCounted) {
            registerNotAsCounted();
            return false;
        }
        if (deleted == ZakDelete::ClosedMonth) {
            info(closedMonthDeleteMessage());
            return false;
        }
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":UsunRejestr"));
        return false;
    }
    // When the active register went, the working state reads the chooser again: an open editor
    // of its document closes through its own closing and the list follows the chooser.
    if (m_services.registersWritten)
        m_services.registersWritten();
    if (m_services.state)
        m_services.state->ZmianaZakRejestr();
    return true;
}

// Ends the wizard and continues in the parameters dialog for the chosen register.
void kreRejzak::modify()
{
    ui::BusyCursor busy;
    const qint32 id = m_modifyChoice->Value().toInt();
    if (m_services.windows)
        if (QWidget *open = m_services.windows->find(kParamsDialog)) {
            // A parameters window left open may show another register. It is closed and taken off
            // the registry first, so the name leads to the new dialog alone.
            open->close();
            m_services.windows->remove(open);
        }
    // The parent is the wizard's owner and not the wizard, because the wizard is finished before
    // the dialog runs.
    auto *dialog = new dlgParRejZak(m_services, m_services.owner);
    if (m_services.windows)
        m_services.windows->add(kParamsDialog, dialog);
    // The register number has to be set before RejestrChange(), which is called to make the dialog
    // take up that register.
    dialog->setNumRejestr(id);
    dialog->RejestrChange();
    // The wizard closes here, ahead of the modal loop, so the two windows are not shown together.
    // The lines after it use local variables only.
    done(QDialog::Accepted);
    // exec() returns only when the dialog is closed, so the busy cursor is given back now and not
    // at the end of the scope.
    busy.restore();
    dialog->setModal(true);
    dialog->exec();
}

}  // namespace kv::registers
