/*
 * Guides the user through creating, modifying or deleting a correspondence register, one page at a
 * time. The constructor builds the pages and fills the choices from swrko; from then on the
 * RegisterWizard base drives the flow. checkPage decides whether a page may be left, pageReached
 * writes the summaries, and createRegister, deleteRegister or modify carries out the chosen task.
 * Creating gathers the controls into a KorRegisterRow for createKorRegister, while deleting works
 * from m_counted, the register as it was counted when its page was left. A database exception
 * during either goes to errorShow and the wizard stays open.
 */
#include "registers/correspondence/krerejkor.h"

#include "core/locked_retry.h"
#include "lists/form_helpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "registers/numberform/form_parts.h"
#include "registers/numberform/number_form.h"
#include "shell/kartoteka.h"
#include "shell/numbering.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QCheckBox>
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

const QString kCaption = QStringLiteral("Zudidov rejestru korespondencji");
const QString kRegisters = QStringLiteral("SELECT Indrko, nazwa FROM swrko ORDER BY nazwa");

// The names follow the order in which the constructor adds the pages, from Start to Koniec, so a
// page inserted in one place has to be inserted in the other as well. checkPage and pageReached
// compare m_page with literal page names, which must change together with these.
const QStringList kPages = {QStringLiteral("Start"),     QStringLiteral("Nowy"),      QStringLiteral("Dokumenty"),
                            QStringLiteral("NumCiaglosc"), QStringLiteral("NumSklad"), QStringLiteral("Poczatkowe"),
                            QStringLiteral("Sprawdz"),   QStringLiteral("Modyfikuj"), QStringLiteral("Usun"),
                            QStringLiteral("Koniec")};

}  // namespace

// The services are moved into m_services, so the body reads the member and not the emptied
// parameter.
kreRejkor::kreRejkor(KorDialogServices services, QWidget *parent)
    : RegisterWizard(korWizardFlow(), kPages, parent), m_services(std::move(services))
{
    makeRegisterDialog(this, QStringLiteral("kreRejkor"), kCaption);
    db::Database *database = m_services.database;

    auto *outer = new QVBoxLayout(this);
    m_frame = addWizardFrame(this, outer, QStringLiteral("#2f5f8f"), TitlePlace::AbovePages);

    m_start = addWizardStartPage(m_frame.pages);
    // The list on this page shows each register with its kind code, so a register Otrzymana of
    // kind O reads "Otrzymana [O]" and the user sees which names are in use.
    const WizardNamePage name =
        addWizardNamePage(m_frame.pages, QStringLiteral("&Nazwa nowego rejestru np. Otrzymana, Wysłana."),
                          QStringLiteral("SELECT Indrko, nazwa || ' [' || rodzaj || ']' FROM swrko ORDER BY nazwa"),
                          QStringLiteral("SWRKO"), database);
    m_name = name.name;
    m_registers = name.registers;
    QVBoxLayout *l = nullptr;
    // Dokumenty
    QWidget *p = wizardPage(QStringLiteral("pboxDokumenty"), l);
    auto *kindLabel = wrappedLabel(QStringLiteral("&Rodzaj rejestru"), p);
    m_kind = new controls::DrvCombo(p);
    m_kind->setObjectName(QStringLiteral("cmbRodzaj"));
    // A fixed list of code;text pairs parted by "|". For the first pair Value() gives "O", which
    // is stored in rodzaj, and ItemText() gives "Korespondencja otrzymana", which goes into the
    // summary.
    m_kind->setSql(QStringLiteral("LIST O;Korespondencja otrzymana|W;Korespondencja wysłana"));
    kindLabel->setBuddy(m_kind);
    m_workingBox = namedBox(QStringLiteral("cbRoboczy"), QStringLiteral("Rejestr roboczy"), p);
    m_replyBox = namedBox(QStringLiteral("cbOdpowiedz"), QStringLiteral("Rejestruj odpowiedzi"), p);
    m_postBox = namedBox(QStringLiteral("cbPoczta"), QStringLiteral("Rejestruj dane nadawcze"), p);
    m_receiptBox = namedBox(QStringLiteral("cbAkceptacja"), QStringLiteral("Rejestruj otrzymanie korespondencji"), p);
    l->addWidget(kindLabel);
    l->addWidget(m_kind);
    l->addWidget(m_workingBox);
    l->addWidget(m_replyBox);
    l->addWidget(m_postBox);
    l->addWidget(wrappedLabel(QStringLiteral("takie jak: wartość, waga, kwota pobrania, nr nadawczy, opłata pocztowa"), p));
    l->addWidget(m_receiptBox);
    l->addStretch();
    m_frame.pages->addWidget(p);
    addNumberingPages(m_frame.pages, true,
                      {m_services.clock, m_services.dialogs, m_services.title, m_services.readOnlyBackground});
    // Poczatkowe
    p = wizardPage(QStringLiteral("pboxPocz"), l);
    l->addWidget(wrappedLabel(QStringLiteral("Ustawienia początkowe dokumentu"), p));
    m_forwardLabel = wrappedLabel(QStringLiteral("Przekazano do"), p);
    m_forwardLabel->setObjectName(QStringLiteral("labPrzekaz"));
    // The department may stay empty; korRegisterFields then writes Startkom as NULL.
    m_department = nullableCombo(QStringLiteral("cmbIndkom"), QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa"),
                             QStringLiteral("SWKOM"), database, p);
    m_forwardLabel->setBuddy(m_department);
    l->addWidget(m_forwardLabel);
    l->addWidget(m_department);
    m_startDot = addWizardStartLines(l, p);
    l->addStretch();
    m_frame.pages->addWidget(p);
    m_param = addWizardTextPage(m_frame.pages, QStringLiteral("pboxSprawdz"), QStringLiteral("txtParam"),
                                QStringLiteral("Sprawdź ustawione parametry kreatora"));
    m_modifyChoice = addWizardRegisterPage(m_frame.pages, RegisterChoice::Modify, kRegisters, QStringLiteral("SWRKO"), database);
    m_deleteChoice = addWizardRegisterPage(m_frame.pages, RegisterChoice::Delete, kRegisters, QStringLiteral("SWRKO"), database);
    m_result = addWizardTextPage(m_frame.pages, QStringLiteral("pboxKoniec"), QStringLiteral("txtKoniec"), QString());

    m_buttons = addWizardButtons(this, outer);
    resize(560, 380);

    // Connected only once the label and the boxes exist, because kindRule uses them without a null
    // check.
    connect(m_kind, &controls::DrvCombo::valueChanged, this, [this] { kindRule(); });
    setDeleteServices(
        {database, m_services.dialogs, m_services.title, shell::RegisterKind::Correspondence, m_deleteChoice, [this] {
             if (m_services.errorShow)
                 m_services.errorShow(kCaption + QStringLiteral(":UsunRejestr"));
         }});

    // Loading.
    ui::BusyCursor busy;
    // The combos are filled before a value is set, so that "O" has an item to select.
    refreshEach(m_registers, m_modifyChoice, m_deleteChoice, m_department, m_kind);
    // An incoming register is proposed; the kind rule follows the choice.
    m_kind->setValue(QStringLiteral("O"));
    // Called directly as well, so that the label and boxes fit the kind even if setting the value
    // sent no signal.
    kindRule();
    setParts();
}

// Keeps the dependent controls in step with the kind. With "O" the posting box is cleared and the
// receipt box can be used; any other value, an empty one included, takes the second branch. A
// receipt tick lost by switching from O to W does not come back on returning to O.
void kreRejkor::kindRule()
{
    if (m_kind->Value().toString() == u"O") {
        m_forwardLabel->setText(QStringLiteral("Przekazano do"));
        m_postBox->setChecked(false);
        m_receiptBox->setEnabled(true);
    } else {
        m_forwardLabel->setText(QStringLiteral("Otrzymano od"));
        m_receiptBox->setEnabled(false);
        // Disabling alone would leave the tick in place, and insertRegister reads isChecked()
        // without asking whether the box is enabled, so Akceptacja would still be stored as true.
        m_receiptBox->setChecked(false);
    }
}

// Pages without a rule here pass. A false result keeps the user on the page, after a message where
// one is due.
bool kreRejkor::checkPage()
{
    const QString &title = m_services.title;
    const auto info = [this, &title](const QString &text) {
        dialogs().message(text, title, ui::Buttons::Ok, ui::Icon::Information);
    };
    // Only an empty name is stopped here. Whether it is taken is decided by createKorRegister
    // inside its transaction, since another user may add the same name while the later pages are
    // being filled in.
    if (m_page == u"Nowy" && m_name->text().isEmpty()) {
        info(QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
        m_name->setFocus();
        return false;
    }
    if (m_page == u"Modyfikuj" && !wizardRegisterChosen(*m_modifyChoice, dialogs(), title))
        return false;
    if (m_page == u"Usun") {
        if (!wizardRegisterChosen(*m_deleteChoice, dialogs(), title))
            return false;
        // The count must succeed before the page is left: the delete summary and deleteRegister
        // both read m_counted, not the combo.
        if (!countChosenRegister())
            return false;
    }
    return true;
}

// The closing page appears only after the row is stored. On failure the wizard keeps its pages and
// entries, so the user can, for instance, change a taken name and try again.
void kreRejkor::createRegister()
{
    if (insertRegister())
        finishPages(m_result, QStringLiteral("Rejestr o nazwie: ") + m_name->text() +
                                  QStringLiteral(" został poprawnie utworzony. Aby zmienić parametry rejestru wybierz z menu "
                                                 "Narzędzia polecenie Parametry rejestru..."));
}

void kreRejkor::deleteRegister()
{
    // Copied before the delete, which receives m_counted through a non-const pointer.
    const QString name = m_counted.name;
    if (!UsunRejestr(m_counted.id))
        return;
    finishPages(m_result, QStringLiteral("Rejestr o nazwie: ") + name + QStringLiteral(" został poprawnie usunięty. "));
    if (m_services.registersWritten)
        m_services.registersWritten();
    // The shared state is told of the change before an open karKVKOR list is refreshed; when no
    // such list is open, nothing more is done.
    if (m_services.state) {
        m_services.state->OdczytKorRejestr();
        if (m_services.windows)
            if (auto *list = m_services.windows->findAs<shell::Kartoteka>(QStringLiteral("karKVKOR")))
                list->KarRefresh(false);
    }
}

void kreRejkor::pageReached()
{
    if (m_page == u"Sprawdz") {
        KorWizardSummary s;
        s.nazwa = m_name->text();
        s.kindText = m_kind->ItemText();
        putNumbering(s);
        s.departmentText = m_department->ItemText();
        m_param->setPlainText(BuildSummary(s));
    } else if (m_page == u"SprawdzUsun") {
        // SprawdzUsun is not in kPages; it shares the text field of Sprawdz, which is why each
        // arrival writes the whole text anew.
        m_param->setPlainText(BuildDeleteSummary(m_counted.name, m_counted.documents.count));
    }
}

// Returns true only when createKorRegister answered Done. Sprawa has no control in the wizard, so
// it keeps its default in the record and is left out of the insert.
bool kreRejkor::insertRegister()
{
    KorRegisterRow row;
    row.nazwa = m_name->text();
    row.rodzaj = m_kind->Value().toString();
    row.Roboczy = m_workingBox->isChecked();
    row.Poczta = m_postBox->isChecked();
    row.Akceptacja = m_receiptBox->isChecked();
    row.Odpowiedz = m_replyBox->isChecked();
    putNumberingFields(row);
    row.Startkom = m_department->Value();
    row.StartDotLinie = m_startDot->Value();
    // Starts as Refused so that only an attempt that ran to its end can report Done; each retry
    // assigns it again.
    KorWrite result = KorWrite::Refused;
    try {
        // Another user's write lock offers "Ponów"; given up, the wizard stays where it is.
        if (!core::retryWhileLocked(dialogs(), m_services.title,
                                    [&] { result = createKorRegister(*m_services.database, row, dialogs()); }))
            return false;
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":Utwórz"));
        return false;
    }
    if (result == KorWrite::NameTaken) {
        dialogs().message(QStringLiteral("Rejestr o nazwie: ") + row.nazwa +
                                  QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie."),
                              m_services.title, ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    // What is left here is mainly Refused, where the record check has already told the user, so no
    // second message follows.
    if (result != KorWrite::Done)
        return false;
    if (m_services.registersWritten)
        m_services.registersWritten();
    if (m_services.state)
        m_services.state->ZmianaKorRejestr();
    return true;
}

// Runs the delete with the same retry offer as creating. m_counted goes along so that
// deleteKorRegister can check, under the write lock, that the register is still stored as it was
// counted.
bool kreRejkor::UsunRejestr(qint32 id)
{
    if (id <= 0)
        return true;
    try {
        KorDelete deleted = KorDelete::Done;
        if (!core::retryWhileLocked(dialogs(), m_services.title,
                                    [&] { deleted = deleteKorRegister(*m_services.database, id, &m_counted); }))
            return false;
        // The outcome is examined after deleteKorRegister has returned and its transaction has
        // ended, so no write lock is held while a message box waits for the user.
        if (deleted == KorDelete::NotAsCounted) {
            registerNotAsCounted();
            return false;
        }
        if (deleted == KorDelete::ClosedMonth) {
            dialogs().message(closedMonthDeleteMessage(), m_services.title, ui::Buttons::Ok, ui::Icon::Information);
            return false;
        }
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":UsunRejestr"));
        return false;
    }
    return true;
}

void kreRejkor::modify()
{
    const qint32 id = m_modifyChoice->Value().toInt();
    // A parameters dialog that is already open is closed first, because the new one is registered
    // under the same name.
    if (m_services.windows)
        if (QWidget *open = m_services.windows->find(QStringLiteral("dlgParRejKor")))
            open->close();
    // The owner from the services is the parent, not this wizard, so the dialog does not depend on
    // the wizard's lifetime.
    auto *dialog = new dlgParRejKor(m_services, m_services.owner);
    if (m_services.windows)
        m_services.windows->add(QStringLiteral("dlgParRejKor"), dialog);
    // The id goes in before RejestrChange(), which takes no argument and so has to find it in the
    // dialog.
    dialog->setNumRejestr(id);
    dialog->RejestrChange();
    // The wizard is closed before exec() starts its own event loop; otherwise it would stay on
    // screen behind the modal dialog until that one ended.
    done(QDialog::Accepted);
    dialog->setModal(true);
    dialog->exec();
}

}  // namespace kv::registers
