/*
 * Guides the user through creating a register, opening an existing one for modification, or
 * deleting one with its documents. RegisterWizard runs the steps from upoWizardFlow(), while this
 * class builds the pages, checks their input in checkPage(), fills the summaries in pageReached()
 * and carries out the chosen action. The templates ticked in lstDokumenty decide what cmbIndszu
 * offers, so the latter is refilled after each change of ticks. Deletion relies on the inherited
 * m_counted, which the check of the delete page has to set first. After a write, the other windows
 * learn of it through the callbacks, the working state and the window registry.
 */
#include "registers/other/krerejupo.h"

#include "core/locked_retry.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "registers/correspondence/register_row.h"
#include "registers/numberform/form_parts.h"
#include "registers/numberform/number_form.h"
#include "registers/other/dlgparrejupo.h"
#include "registers/other/register_row.h"
#include "shell/editors.h"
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

const QString kCaption = QStringLiteral("Zudidov rejestru dokumentów innych");
// The pages in the order of the stack; "SprawdzUsun" shares the check page.
const QStringList kPages = {QStringLiteral("Start"),     QStringLiteral("Nowy"),       QStringLiteral("Dokumenty"),
                            QStringLiteral("NumCiaglosc"), QStringLiteral("NumSklad"), QStringLiteral("Poczatkowe"),
                            QStringLiteral("Sprawdz"),   QStringLiteral("Modyfikuj"), QStringLiteral("Usun"),
                            QStringLiteral("Koniec")};

// Returns the widget with its own type, so that it can be created, named and assigned in one
// expression. The names matter beyond this file's layout: upoWizardFlow() refers to fields such as
// "cmbRodzaj" by the same text.
template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

QLabel *label(const QString &text, QWidget *parent, QWidget *buddy = nullptr)
{
    auto *l = new QLabel(text, parent);
    l->setWordWrap(true);
    // With a buddy set, the letter after "&" in the text becomes a shortcut that moves the focus
    // to that field.
    if (buddy)
        l->setBuddy(buddy);
    return l;
}

}  // namespace

kreRejupo::kreRejupo(UpoServices services, QWidget *parent)
    : RegisterWizard(upoWizardFlow(), kPages, parent), m_s(std::move(services))
{
    makeRegisterDialog(this, QStringLiteral("kreRejupo"), kCaption);
    // build() creates every widget used below; until it has run, the pointers are null.
    build();

    ui::BusyCursor busy;
    // These three are created directly in build() without a database. The other lists and combos
    // get theirs from the page helpers.
    cmbRodzaj->setDatabase(m_s.database);
    lstDokumenty->setDatabase(m_s.database);
    cmbIndszu->setDatabase(m_s.database);
    refreshEach(lstRejestry, lstDokumenty, cmbRejestrMod, cmbRejestrUsun, cmbRodzaj);
    // Has to follow the refresh of lstDokumenty, whose ticked value it reads.
    fillStartTemplates();
    // The kind is chosen after the refresh has loaded the combo's entries, so that there is an
    // entry to select.
    cmbRodzaj->setValue(QStringLiteral("I"));
    // The callback tests errorShow when it is called, not now, and refers to this wizard, so it
    // must not outlive it.
    setDeleteServices(
        {m_s.database, m_s.dialogs, m_s.title, shell::RegisterKind::OtherDocuments, cmbRejestrUsun, [this] {
             if (m_s.errorShow)
                 m_s.errorShow(kCaption + QStringLiteral(":UsunRejestr"));
         }});
    // The base receives the widget pointers themselves, which is why this comes after build().
    setParts({labTytul, m_pages}, {cmdWstecz, cmdDalej, cmdAnuluj}, {opNowy, opModyfikuj, opUsun});
}

void kreRejupo::showEvent(QShowEvent *event)
{
    // The main window forgets the wizard once it is shown, so the next use of the command opens a
    // window of its own.
    if (m_s.windows)
        m_s.windows->remove(this);
    QDialog::showEvent(event);
}

// Unlike the list window there is no fallback here: the services must bring a dialog service.
ui::DialogService &kreRejupo::dialogs() const { return *m_s.dialogs; }

void kreRejupo::info(const QString &text) const
{
    dialogs().message(text, m_s.title, ui::Buttons::Ok, ui::Icon::Information);
}

// Pages are added to the stack in exactly the order of kPages. A page added, removed or moved here
// needs the same change there, or a page name would lead to the wrong page.
void kreRejupo::build()
{
    auto *outer = new QVBoxLayout(this);
    const WizardFrame frame = addWizardFrame(this, outer, QStringLiteral("#5f7f3f"), TitlePlace::AbovePages);
    labTytul = frame.title;
    m_pages = frame.pages;

    const WizardStartChoice start = addWizardStartPage(m_pages);
    opNowy = start.create;
    opModyfikuj = start.modify;
    opUsun = start.remove;
    // Existing registers are listed with their kind, so that the user sees which names are in use:
    // a register "Umowy" of kind "I" appears as "Umowy [I]".
    const WizardNamePage name = addWizardNamePage(m_pages, QStringLiteral("&Nazwa rejestru np. Upoważnienia, Przepustki, Umowy"),
                                                  QStringLiteral("SELECT Indrup, nazwa || ' [' || rodzaj || ']' FROM swrup ORDER BY nazwa"),
                                                  QStringLiteral("SWRUP"), m_s.database);
    txtNazwa = name.name;
    lstRejestry = name.registers;
    QVBoxLayout *l = nullptr;
    // Dokumenty
    QWidget *p = wizardPage(QStringLiteral("pboxDokumenty"), l);
    cmbRodzaj = named(new controls::DrvCombo(p), "cmbRodzaj");
    cmbRodzaj->setSql(QString::fromUtf16(kUpoKinds));
    l->addWidget(label(QStringLiteral("&Rodzaj rejestru"), p, cmbRodzaj));
    l->addWidget(cmbRodzaj);
    cbRoboczy = named(new QCheckBox(QStringLiteral("Rejestr roboczy"), p), "cbRoboczy");
    l->addWidget(cbRoboczy);
    auto *registerRow = new QHBoxLayout;
    registerRow->addWidget(label(QStringLiteral("Rejestruj:"), p));
    opOtrzymane = named(new QRadioButton(QStringLiteral("Otrzymano  od"), p), "opOtrzymane");
    // The two radio buttons share a parent and so exclude each other. One is preset, so there is
    // always a choice, and insertRegister() needs to read only opPrzekaz.
    opOtrzymane->setChecked(true);
    opPrzekaz = named(new QRadioButton(QStringLiteral("Przekazano do"), p), "opPrzekaz");
    registerRow->addWidget(opOtrzymane);
    registerRow->addWidget(opPrzekaz);
    registerRow->addStretch();
    l->addLayout(registerRow);
    lstDokumenty = named(new controls::DrvListCheck(p), "lstDokumenty");
    lstDokumenty->setSql(QStringLiteral("SELECT indszu, nazwa FROM swszu ORDER BY nazwa"));
    lstDokumenty->setSlownik(QStringLiteral("SWSZU"));
    l->addWidget(label(QStringLiteral("Zaznacz dokumenty występujące w rejestrze"), p, lstDokumenty));
    l->addWidget(lstDokumenty, 1);
    auto *defineButton = named(new QPushButton(QStringLiteral("Definiuj dokumenty..."), p), "cmdDokumenty");
    // In a dialog a push button is an auto-default button unless told otherwise; switched off,
    // Enter in a field of this page does not open the dictionary.
    defineButton->setAutoDefault(false);
    l->addWidget(defineButton, 0, Qt::AlignRight);
    m_pages->addWidget(p);
    // The numbering pages belong between the templates and the start settings, matching
    // "NumCiaglosc" and "NumSklad" in kPages.
    addNumberingPages(m_pages, true, {m_s.clock, m_s.dialogs, m_s.title, m_s.readOnlyBackground});
    // Poczatkowe
    p = wizardPage(QStringLiteral("pboxPocz"), l);
    l->addWidget(label(QStringLiteral("Ustawienia początkowe dokumentu"), p));
    cmbIndszu = named(new controls::DrvCombo(p), "cmbIndszu");
    cmbIndszu->setSlownik(QStringLiteral("SWSZU"));
    addCaptioned(l, QStringLiteral("&Nazwa dokumentu - szablon"), cmbIndszu, p);
    l->addStretch();
    m_pages->addWidget(p);
    // One text page serves two summaries, that of a new register and that of a deletion;
    // pageReached() decides which text it shows.
    txtParam = addWizardTextPage(m_pages, QStringLiteral("pboxSprawdz"), QStringLiteral("txtParam"),
                                 QStringLiteral("Sprawdź ustawione parametry kreatora"));
    const QString registers = QStringLiteral("SELECT Indrup, nazwa FROM swrup ORDER BY nazwa");
    cmbRejestrMod = addWizardRegisterPage(m_pages, RegisterChoice::Modify, registers, QString(), m_s.database);
    cmbRejestrUsun = addWizardRegisterPage(m_pages, RegisterChoice::Delete, registers, QString(), m_s.database);
    txtKoniec = addWizardTextPage(m_pages, QStringLiteral("pboxKoniec"), QStringLiteral("txtKoniec"), QString());

    const WizardButtons buttons = addWizardButtons(this, outer);
    cmdWstecz = buttons.back;
    cmdDalej = buttons.next;
    cmdAnuluj = buttons.cancel;
    resize(580, 400);

    // The dictionary opens over the wizard; the wizard is in no list of open windows that a
    // dictionary write reaches, so it reads the templates again itself when the dictionary closed.
    connect(defineButton, &QPushButton::clicked, this, [this] {
        if (!m_s.openDictionary)
            return;
        m_s.openDictionary(QStringLiteral("sloSWSZU"), this);
        try {
            lstDokumenty->Refresh();
        } catch (const std::exception &) {
            if (m_s.errorShow)
                m_s.errorShow(kCaption + QStringLiteral(":cmdDokumenty_Click"));
        }
        // fillStartTemplates() ends by choosing "(brak)", so the user's choice is saved before it
        // and put back afterwards.
        const QVariant chosen = cmbIndszu->Value();
        fillStartTemplates();
        cmbIndszu->setValue(chosen);
    });
    // Each change of the ticks rebuilds the start templates and falls back to "(brak)", because
    // the template chosen before may no longer be ticked.
    connect(lstDokumenty, &controls::DrvListCheck::valueChanged, this, [this] { fillStartTemplates(); });
}

// Limits the start template to those the register will contain, so a new register cannot be given
// one it does not allow. It must run again whenever the ticks or the dictionary change.
void kreRejupo::fillStartTemplates()
{
    // "(brak)" first, then the ticked templates by name; "(brak)" is chosen.
    cmbIndszu->setCanbenull(true);
    cmbIndszu->setNullstring(QStringLiteral("(brak)"));
    // Whole ids are matched by their semicolons: for the ticked value "14;" the text searched is
    // ";14;", which contains ";14;" but not ";4;". Template 4 is therefore not offered by mistake.
    cmbIndszu->setSql(QStringLiteral("SELECT Indszu, nazwa FROM swszu WHERE instr(';' || ?, ';' || Indszu || ';') > 0 "
                                     "ORDER BY nazwa"),
                      {lstDokumenty->Value()});
    try {
        cmbIndszu->Refresh();
    } catch (const std::exception &) {
        // The combo keeps "(brak)" alone.
    }
    // Reached after a failed refresh too, so the combo ends without a chosen template in either
    // case.
    cmbIndszu->setValue(QVariant());
}

// Returns false when the current page is not ready to be left. The rules are tied to page names,
// so a page not mentioned here passes unchecked.
bool kreRejupo::checkPage()
{
    if (m_page == u"Modyfikuj" && !wizardRegisterChosen(*cmbRejestrMod, dialogs(), m_s.title))
        return false;
    if (m_page == u"Usun") {
        if (!wizardRegisterChosen(*cmbRejestrUsun, dialogs(), m_s.title))
            return false;
        // This early test spares the user the summary of a deletion that cannot happen. It does
        // not replace the test in deleteUpoRegister(), which asks again inside its transaction, as
        // a month may be closed in between.
        const qint32 id = cmbRejestrUsun->Value().toInt();
        // Documents of a closed month are deleted by nothing, so neither is their register.
        if (m_s.database->scalar(QStringLiteral("SELECT count(*) FROM kvupo WHERE Indrup = ? AND wskzam <> 0"), {id}).toInt() >
            0) {
            info(closedMonthDeleteMessage());
            return false;
        }
        // Comes last, once the choice is known to be allowed. The count taken here is what the
        // summary shows and what the deletion later compares with the database.
        if (!countChosenRegister())
            return false;
    }
    // Only an empty name is refused on this page. Whether the name is already taken is decided by
    // createUpoRegister() at the moment of writing.
    if (m_page == u"Nowy" && txtNazwa->text().isEmpty()) {
        info(QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
        txtNazwa->setFocus();
        return false;
    }
    if (m_page == u"Dokumenty" && lstDokumenty->Value().isEmpty()) {
        info(QStringLiteral("Zaznacz przynajmniej jeden dokument, który będzie występował w rejestrze."));
        lstDokumenty->setFocus();
        return false;
    }
    return true;
}

void kreRejupo::createRegister()
{
    // The final page appears only after a successful write; otherwise the entries stay as they are
    // and the user can go back and change them.
    if (insertRegister())
        finish(QStringLiteral("Rejestr o nazwie: ") + txtNazwa->text() +
               QStringLiteral(" został poprawnie utworzony. Aby zmienić parametry rejestru wybierz z menu Narzędzia polecenie "
                              "Parametry rejestru..."));
}

void kreRejupo::deleteRegister()
{
    // Name and id are copied first because m_counted is handed to the deletion by pointer, while
    // both are still needed after it.
    const QString name = m_counted.name;
    const qint32 id = m_counted.id;
    if (!UsunRejestr(id))
        return;
    finish(QStringLiteral("Rejestr o nazwie: ") + name + QStringLiteral(" został poprawnie usunięty. "));
    afterDelete(id);
}

void kreRejupo::pageReached()
{
    if (m_page == u"Sprawdz") {
        UpoWizardSummary s;
        s.nazwa = txtNazwa->text();
        s.kindText = cmbRodzaj->ItemText();
        // The ticked templates by name, as the list shows them.
        QStringList names;
        // Goes through the rows rather than taking Value(), because the summary needs names, not
        // ids. With "Przepustki" and "Umowy" ticked the text becomes "Przepustki; Umowy".
        for (int row = 0; row < lstDokumenty->count(); ++row)
            if (lstDokumenty->item(row)->checkState() == Qt::Checked)
                names << lstDokumenty->item(row)->text();
        s.templateNames = names.join(QStringLiteral("; "));
        putNumbering(s);
        txtParam->setPlainText(BuildUpoSummary(s));
    } else if (m_page == u"SprawdzUsun") {
        txtParam->setPlainText(BuildDeleteSummary(m_counted.name, m_counted.documents.count));
    }
}

// Collects the pages into one row and writes it. Returns true only when the register was created
// and the rest of the program has been told.
bool kreRejupo::insertRegister()
{
    UpoRegisterRow row;
    row.nazwa = txtNazwa->text();
    row.rodzaj = cmbRodzaj->Value().toString();
    row.Roboczy = cbRoboczy->isChecked();
    row.Przekaz = opPrzekaz->isChecked();
    row.Dokumenty = lstDokumenty->Value();
    putNumberingFields(row);
    // "(brak)" has a null value and is stored as 0, meaning no start template.
    row.Startszu = cmbIndszu->Value().isNull() ? QVariant(0) : cmbIndszu->Value();
    // Starts as a failure, so that only an explicit Done from createUpoRegister() counts as
    // success.
    UpoWrite result = UpoWrite::Refused;
    try {
        // Another user's write lock offers "Ponów"; given up, the wizard stays where it is.
        if (!core::retryWhileLocked(dialogs(), m_s.title, [&] { result = createUpoRegister(*m_s.database, row, dialogs()); }))
            return false;
    } catch (const std::exception &) {
        if (m_s.errorShow)
            m_s.errorShow(kCaption + QStringLiteral(":Utwórz"));
        return false;
    }
    // Only the taken name is explained here. A refusal by the record check has already been
    // explained through the dialog service passed to createUpoRegister().
    if (result == UpoWrite::NameTaken)
        info(upoNameTakenMessage(row.nazwa));
    if (result != UpoWrite::Done)
        return false;
    if (m_s.registersWritten)
        m_s.registersWritten();
    if (m_s.state)
        m_s.state->ZmianaUpoRejestr();
    return true;
}

// Every failure ends in false, so deleteRegister() neither reports success nor refreshes anything.
// A register whose contents no longer match m_counted is left alone, since the user agreed to
// deleting what the summary showed.
bool kreRejupo::UsunRejestr(qint32 id)
{
    try {
        UpoDelete deleted = UpoDelete::Done;
        // The whole deletion is repeated on each retry, including its checks, so a retry never
        // acts on an answer from before the wait.
        if (!core::retryWhileLocked(dialogs(), m_s.title,
                                    [&] { deleted = deleteUpoRegister(*m_s.database, id, nullptr, &m_counted); }))
            return false;
        if (deleted == UpoDelete::NotAsCounted) {
            registerNotAsCounted();
            return false;
        }
        if (deleted == UpoDelete::ClosedMonth) {
            info(closedMonthDeleteMessage());
            return false;
        }
    } catch (const std::exception &) {
        if (m_s.errorShow)
            m_s.errorShow(kCaption + QStringLiteral(":UsunRejestr"));
        return false;
    }
    return true;
}

void kreRejupo::afterDelete(qint32 id)
{
    if (m_s.registersWritten)
        m_s.registersWritten();
    if (!m_s.state)
        return;
    // Read before OdczytUpoRejestr(), which may replace the active register; afterwards it could
    // no longer be told whether the deleted one had been active.
    const qint32 before = m_s.state->UpoRejestr.Indrup;
    m_s.state->OdczytUpoRejestr();
    if (!m_s.windows)
        return;
    // The list is refreshed whichever register was deleted, but the editor below only when it was
    // the active one. With register 5 active, deleting 7 leaves the editor untouched, while
    // deleting 5 makes it change register.
    if (auto *list = m_s.windows->findAs<shell::Kartoteka>(QStringLiteral("karKVUPO")))
        list->KarRefresh(false);
    // An open document must not go on saving into the deleted register (or another in its place).
    if (before == id)
        if (auto *editor = m_s.windows->findAs<shell::DocumentEditor>(QStringLiteral("dokKVUPO")))
            editor->RejestrChange();
}

void kreRejupo::finish(const QString &text)
{
    // The page stays what it was: Next, hidden, has nothing more to do.
    const QString page = m_page;
    // finishPages() is given the text page and its message, and m_page is restored afterwards so
    // that the page name survives the switch to the final page.
    finishPages(txtKoniec, text);
    m_page = page;
}

void kreRejupo::modify()
{
    // The id is read while the wizard is still open, and it is the only thing handed over to the
    // dialog.
    const qint32 id = cmbRejestrMod->Value().toInt();
    if (m_s.windows)
        if (QWidget *open = m_s.windows->find(QStringLiteral("dlgParRejUpo")))
            open->close();
    // The parent is the owner from the services, not the wizard: a child would be destroyed
    // together with the wizard, which closes a few lines below. An earlier dialog of the same name
    // was closed first, so the new one can take its place in the registry.
    auto *dialog = new dlgParRejUpo(m_s, m_s.owner);
    if (m_s.windows)
        m_s.windows->add(QStringLiteral("dlgParRejUpo"), dialog);
    // The register number is set before RejestrChange() is called, so that the dialog reacts to
    // the chosen register and not to the one it was created with.
    dialog->setNumRejestr(id);
    dialog->RejestrChange();
    close();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
}

}  // namespace kv::registers
