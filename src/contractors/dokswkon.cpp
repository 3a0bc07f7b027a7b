/*
 * Shows one contractor in a tabbed editor, with its representatives edited inline, and saves both
 * together. openRecord() settles unsaved changes where needed and lets KarOdczyt() read the stored
 * version and the fields into the boxes; record() gathers them again for KarZapisz(), which passes
 * them on to saveContractor(). Saving and cancelling hide the window, so the next openRecord() can
 * use it again. An m_id of 0 means a contractor not stored yet, and m_entryNew means that the
 * representative boxes hold an entry not stored yet. m_loaded and m_entryLoaded carry the stored
 * versions belonging to the boxes and must change together with them.
 */
#include "contractors/dokswkon.h"

#include "contractors/contact.h"
#include "contractors/editor_parts.h"
#include "core/rights.h"
#include "lists/form_helpers.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/field_focus.h"
#include "platform/controls/drvlist.h"
#include "platform/db/database.h"
#include "platform/mail/desktop_mail.h"
#include "platform/ui/busy_cursor.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv::contractors {

namespace {

// A limit of 0 keeps Qt's default length. Any other limit also cuts text set by the program, not
// just typed text.
QLineEdit *textBox(QWidget *parent, int characters)
{
    auto *box = new QLineEdit(parent);
    if (characters > 0)
        box->setMaxLength(characters);
    return box;
}

QString caption(const QString &symbol) { return QStringLiteral("Dane kontrahenta: ") + symbol; }

// The representative list, when it is open and no representative editor is shown, reads its
// rows again from its filter bar.
void refreshRepresentativeList(shell::WindowRegistry *windows)
{
    if (windows == nullptr)
        return;
    if (const QWidget *editor = windows->find(QStringLiteral("dokSWPKO")); editor != nullptr && editor->isVisible())
        return;
    if (auto *list = windows->findAs<shell::Kartoteka>(QStringLiteral("karSWPKO")))
        list->KarRefresh(false);
}

}  // namespace

dokSWKON::dokSWKON(ContractorEnvironment env, QWidget *parent) : QWidget(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("dokSWKON"));
    // A real close() deletes the editor; Zapisz() and Anuluj() hide it instead.
    setAttribute(Qt::WA_DeleteOnClose);
    makeEditorWindow(this, parent);
    setWindowTitle(QStringLiteral("Kontrahent"));
    // load() fills and disables widgets that build() creates, so the order is fixed.
    build();
    load();
}

void dokSWKON::build()
{
    auto *outer = new QVBoxLayout(this);
    // Holds the window at the size its layout asks for, so the user cannot resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);
    tabSWKON = new QTabWidget(this);
    outer->addWidget(tabSWKON);

    // "Nazwa"
    auto *name = new QWidget(tabSWKON);
    auto *g = new QGridLayout(name);
    txtIndkon = textBox(name, 0);
    txtSymbol = textBox(name, 20);
    cmbGrupa = new controls::DrvCombo(name);
    cmbGrupa->setSql(QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa"));
    cmbGrupa->setSlownik(QStringLiteral("SWGKO"));
    txtNazwa = new QPlainTextEdit(name);
    txtNazwa->setTabChangesFocus(true);
    // Room for three lines in the current font plus 12 pixels: a line spacing of 16 gives 60.
    txtNazwa->setFixedHeight(txtNazwa->fontMetrics().lineSpacing() * 3 + 12);
    // QPlainTextEdit has no maximum length of its own, unlike the line edits.
    limitText(txtNazwa, 255);
    txtSkrot = textBox(name, 60);
    cmbSymIde = new controls::DrvCombo(name);
    cmbSymIde->setSql(QStringLiteral("LIST;(brak)|NIP;NIP|REGON;REGON|PESEL;PESEL|"));
    txtNumIde = textBox(name, 20);
    txtKod = textBox(name, 10);
    txtMiejscowosc = textBox(name, 40);
    txtUlica = textBox(name, 40);
    txtNrdomu = textBox(name, 15);
    addRow(g, 0, QStringLiteral("Numer"), txtIndkon);
    addRow(g, 0, QStringLiteral("Sy&mbol"), txtSymbol, 2);
    addRow(g, 1, QStringLiteral("Grupa"), cmbGrupa, 0, 3);
    addRow(g, 2, QStringLiteral("Nazwa"), txtNazwa, 0, 3);
    addRow(g, 3, QStringLiteral("Skrót nazwy (przelew bankowy)"), txtSkrot, 0, 3);
    addRow(g, 4, QStringLiteral("Identyfikator"), cmbSymIde);
    addRow(g, 4, QStringLiteral("Nr identyfikacyjny"), txtNumIde, 2);
    addRow(g, 5, QStringLiteral("Kod pocztowy"), txtKod);
    addRow(g, 5, QStringLiteral("Miejscowość"), txtMiejscowosc, 2);
    addRow(g, 6, QStringLiteral("Ulica"), txtUlica);
    addRow(g, 6, QStringLiteral("Nr domu, lokalu"), txtNrdomu, 2);
    g->setRowStretch(7, 1);
    tabSWKON->addTab(name, QStringLiteral("Naz&wa"));

    // "Kontakt", with the representatives
    auto *contact = new QWidget(tabSWKON);
    auto *k = new QGridLayout(contact);
    txtTelefon = textBox(contact, 150);
    txtFaks = textBox(contact, 50);
    txtWww = new controls::DrvClick(contact);
    txtWww->setToolbuttext(QStringLiteral("Otwórz stronę..."));
    txtEmail = new controls::DrvClick(contact);
    txtEmail->setToolbuttext(QStringLiteral("Wyślij..."));
    addRow(k, 0, QStringLiteral("T&elefon"), txtTelefon);
    addRow(k, 0, QStringLiteral("Faks"), txtFaks, 2);
    addRow(k, 1, QStringLiteral("Strona internetowa"), txtWww, 0, 3);
    addRow(k, 2, QStringLiteral("Adres poczty elektronicznej firmy"), txtEmail, 0, 3);
    lstSWPKO = new controls::DrvList(contact);
    lstSWPKO->setHeaderHidden(true);
    lstSWPKO->setSlownik(QStringLiteral("SWPKO"));
    auto *listLabel = new QLabel(QStringLiteral("&Przedstawiciele"), contact);
    listLabel->setBuddy(lstSWPKO);
    k->addWidget(listLabel, 3, 0, 1, 4);
    fraPrzed = new QGroupBox(QStringLiteral("Dane przedstawiciela"), contact);
    auto *f = new QGridLayout(fraPrzed);
    txtPImie = textBox(fraPrzed, 0);
    txtPNazwisko = textBox(fraPrzed, 0);
    txtPStanowisko = textBox(fraPrzed, 0);
    txtPTelefon = textBox(fraPrzed, 0);
    txtPEmail = new controls::DrvClick(fraPrzed);
    txtPEmail->setToolbuttext(QStringLiteral("Wyślij..."));
    addRow(f, 0, QStringLiteral("&Imię"), txtPImie);
    addRow(f, 1, QStringLiteral("Nazwisko"), txtPNazwisko);
    addRow(f, 2, QStringLiteral("Tytuł/Stanowisko"), txtPStanowisko);
    addRow(f, 3, QStringLiteral("Telefon"), txtPTelefon);
    addRow(f, 4, QStringLiteral("Adres poczty elektronicznej (E-Mail)"), txtPEmail);
    cmdPNowy = new QPushButton(QStringLiteral("&Nowy"), fraPrzed);
    cmdPUsun = new QPushButton(QStringLiteral("&Usuń"), fraPrzed);
    for (QPushButton *b : {cmdPNowy, cmdPUsun})
        b->setAutoDefault(false);
    auto *entryButtons = new QHBoxLayout;
    entryButtons->addStretch(1);
    entryButtons->addWidget(cmdPNowy);
    entryButtons->addWidget(cmdPUsun);
    f->addLayout(entryButtons, 5, 0, 1, 2);
    k->addWidget(lstSWPKO, 4, 0, 1, 2);
    k->addWidget(fraPrzed, 4, 2, 1, 2);
    k->setRowStretch(4, 1);
    tabSWKON->addTab(contact, QStringLiteral("&Kontakt"));

    // "Bank - Sprzedaż"
    auto *bank = new QWidget(tabSWKON);
    auto *b = new QGridLayout(bank);
    txtBank = textBox(bank, 60);
    txtRachLk = textBox(bank, 2);
    txtRachLk->setMaximumWidth(txtRachLk->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12);
    txtRachBank = textBox(bank, 8);
    txtRachBank->setMaximumWidth(txtRachBank->fontMetrics().horizontalAdvance(QStringLiteral("0000000000")) + 12);
    txtRachunek = textBox(bank, 60);
    cmbForma = new controls::DrvCombo(bank);
    cmbForma->setSql(QStringLiteral("SELECT Indfpl, Nazwa FROM swfpl ORDER BY Nazwa"));
    cmbForma->setSlownik(QStringLiteral("SWFPL"));
    cmbTerDni = new QComboBox(bank);
    // Editable, so a term outside the offered ones can be typed; fill() and record() work with the
    // text, not with a list position.
    cmbTerDni->setEditable(true);
    cmbTerPlat = new QComboBox(bank);
    cmbTerPlat->setEditable(true);
    cmbTerPlat->addItems({QStringLiteral("[data]"), QStringLiteral("od daty otrzymania faktury"),
                          QStringLiteral("od daty dostarczenia towaru"), QStringLiteral("od daty wykonania usługi")});
    // The limit belongs to the inner line edit, which exists only once the combo is editable.
    cmbTerPlat->lineEdit()->setMaxLength(30);
    // Gets no SQL here: load() adds its four fixed levels.
    cmbPoziom = new controls::DrvCombo(bank);
    txtNumZew = textBox(bank, 20);
    addRow(b, 0, QStringLiteral("Nazwa &banku"), txtBank, 0, 3);
    auto *account = new QHBoxLayout;
    account->addWidget(txtRachLk);
    account->addWidget(txtRachBank);
    account->addWidget(txtRachunek, 1);
    auto *accountLabel = new QLabel(QStringLiteral("Numer rachunku bankowego"), bank);
    accountLabel->setBuddy(txtRachLk);
    b->addWidget(accountLabel, 1, 0);
    b->addLayout(account, 1, 1, 1, 3);
    addRow(b, 2, QStringLiteral("Forma płatności"), cmbForma, 0, 3);
    addRow(b, 3, QStringLiteral("Termin"), cmbTerDni);
    addRow(b, 3, QStringLiteral("Sposób określania terminu"), cmbTerPlat, 2);
    addRow(b, 4, QStringLiteral("Poziom cen sprzedaży"), cmbPoziom, 0, 3);
    addRow(b, 5, QStringLiteral("Numer (oznaczenie) firmy u kontrahenta"), txtNumZew, 0, 3);
    b->setRowStretch(6, 1);
    tabSWKON->addTab(bank, QStringLiteral(" &Bank - Sprzedaż"));

    // "Notatki"
    auto *notes = new QWidget(tabSWKON);
    auto *n = new QVBoxLayout(notes);
    txtUwagi = new QPlainTextEdit(notes);
    txtUwagi->setTabChangesFocus(true);
    limitText(txtUwagi, 255);
    auto *notesLabel = new QLabel(QStringLiteral("No&tatki"), notes);
    notesLabel->setBuddy(txtUwagi);
    n->addWidget(notesLabel);
    n->addWidget(txtUwagi, 1);
    tabSWKON->addTab(notes, QStringLiteral("N&otatki"));
    tabSWKON->setMinimumSize(560, 330);

    cbAktywny = new QCheckBox(QStringLiteral("&Aktywny"), this);
    const EditorButtons buttons = addEditorButtons(this, outer, cbAktywny, [this] { Zapisz(); }, [this] { Anuluj(); });
    cmdZapisz = buttons.saveButton;
    cmdAnuluj = buttons.cancelButton;

    connect(lstSWPKO, &controls::DrvList::valueChanged, this, [this] { representativeChosen(); });
    connect(cmdPNowy, &QPushButton::clicked, this, [this] { PNowy(); });
    connect(cmdPUsun, &QPushButton::clicked, this, [this] { PUsun(); });
    connect(cmbGrupa, &controls::DrvCombo::insertPressed, this, [this] { openDictionary(QStringLiteral("sloSWGKO")); });
    connect(cmbForma, &controls::DrvCombo::insertPressed, this, [this] { openDictionary(QStringLiteral("sloSWFPL")); });
    // The address and the mail route are read at the click, not now. The lambdas below copy this
    // one, because the local variable ends with build().
    const auto mail = [this](controls::DrvClick *box) {
        sendMailTo(*m_env.dialogs, m_env.desktop, box->Text(), m_env.mailRoute ? m_env.mailRoute() : QString());
    };
    connect(txtEmail, &controls::DrvClick::buttonClicked, this, [this, mail] { mail(txtEmail); });
    connect(txtPEmail, &controls::DrvClick::buttonClicked, this, [this, mail] { mail(txtPEmail); });
    connect(txtWww, &controls::DrvClick::buttonClicked, this, [this] {
        // Without a desktop in the environment the program's common one opens the page.
        openWebAddress(txtWww->Text(), *m_env.dialogs, m_env.desktop != nullptr ? *m_env.desktop : mail::desktop());
    });
    // The name box is watched for losing focus, to fill the short name; the terms combo for
    // Insert, since as a plain QComboBox it lacks the insertPressed signal the DrvCombo boxes
    // have.
    txtNazwa->installEventFilter(this);
    cmbTerDni->installEventFilter(this);

    setTabOrder(txtSymbol, cmbGrupa);
    setTabOrder(cmbGrupa, txtNazwa);
    setTabOrder(txtNazwa, txtSkrot);
    setTabOrder(txtSkrot, cmbSymIde);
    setTabOrder(cmbSymIde, txtNumIde);
    setTabOrder(txtNumIde, txtKod);
    setTabOrder(txtKod, txtMiejscowosc);
    setTabOrder(txtMiejscowosc, txtUlica);
    setTabOrder(txtUlica, txtNrdomu);
}

// Without a callback editing is allowed. The rights are asked anew at each call, so they can
// differ from the buttons that load() enabled.
bool dokSWKON::readOnly() const { return m_env.readOnly && m_env.readOnly(); }

StoreServices dokSWKON::services() const { return editorServices(m_env, windowTitle()); }

// Runs once per window, after build(). An error in filling the combos is reported, but the editor
// still opens.
void dokSWKON::load()
{
    const bool edit = !readOnly();
    cmdZapisz->setEnabled(edit);
    cmdPNowy->setEnabled(edit);
    cmdPUsun->setEnabled(edit);
    // The number is never typed: it comes from the stored record or from the result of a save.
    lists::ControlEnable(*txtIndkon, false, m_env.readOnlyBackground ? m_env.readOnlyBackground() : QStringLiteral("1"));
    cmbPoziom->AddEntry(0, QStringLiteral("Bazowy"));
    cmbPoziom->AddEntry(1, QStringLiteral("Rabat poziom 1"));
    cmbPoziom->AddEntry(2, QStringLiteral("Rabat poziom 2"));
    cmbPoziom->AddEntry(3, QStringLiteral("Rabat poziom 3"));
    try {
        // Needs no database, since its entries stand in the LIST text; the two combos below read
        // tables.
        cmbSymIde->Refresh();
        for (controls::DrvCombo *combo : {cmbGrupa, cmbForma}) {
            combo->setDatabase(m_env.list.database);
            combo->Refresh();
        }
    } catch (const std::exception &) {
        if (m_env.list.errorShow)
            m_env.list.errorShow(windowTitle() + QStringLiteral(":Load"));
    }
    lstSWPKO->setDatabase(m_env.list.database);
    populateTerms();
    emptyEntry();
    // Comes last, so that the filling above does not count as the user's change.
    lists::DataChangedSet(*this, false);
}

void dokSWKON::populateTerms()
{
    lists::ComboPopulate(*cmbTerDni, *m_env.list.database, QStringLiteral("SELECT inddni FROM swdni ORDER BY inddni"), QString());
}

// A false result means the changes were not settled: the earlier contractor stays shown, with its
// opener and owner as before. With contractor 5 visible for editing, a request for 5 just brings
// the window forward, while one for 7 settles the changes to 5 and then reads 7.
bool dokSWKON::openRecord(shell::EditorMode mode, qint32 id, QWidget *opener, QWidget *owner)
{
    // An id of 0 or less opens a new contractor even when the mode says edit.
    const bool isNew = mode == shell::EditorMode::New || id <= 0;
    // A request for the contractor shown already keeps what was typed; one for another stored
    // contractor settles the changes first (a save tells the opener that asked before).
    const bool shown = isVisible() && !isNew && m_mode == shell::EditorMode::Edit && id == m_id;
    if (!shown && !isNew && isVisible() && !askChanges())
        return false;
    makeEditorWindow(this, owner);
    m_opener = opener;
    if (!shown) {
        if (isNew) {
            m_mode = shell::EditorMode::New;
            KarOdczyt(QStringLiteral("Nowy"));
        } else {
            m_mode = shell::EditorMode::Edit;
            // Must be set before KarOdczyt(), which reads whatever contractor m_id names.
            m_id = id;
            KarOdczyt(QStringLiteral("Popraw"));
        }
    }
    showEditorWindow(this, owner);
    if (isNew)
        txtSymbol->setFocus();
    return true;
}

// The empty name guards a group already in the box: when a new contractor starts from the values
// of a shown one, the name is usually filled and the group stays.
void dokSWKON::presetGroup(const QVariant &group)
{
    if (group.isValid() && !group.isNull() && txtNazwa->toPlainText().isEmpty())
        cmbGrupa->setValue(group);
}

void dokSWKON::fill(const ContractorRecord &r)
{
    txtIndkon->setText(QString::number(r.indkon));
    txtSymbol->setText(r.symbol);
    cbAktywny->setChecked(r.aktywny);
    cmbGrupa->setValue(r.indgko);
    cmbPoziom->setValue(r.poziom);
    cmbForma->setValue(r.indfpl);
    // Where no identifier kind is stored, the combo is given an empty text instead of an invalid
    // value.
    cmbSymIde->setValue(r.symIde.isValid() ? r.symIde : QVariant(QString()));
    txtNumIde->setText(r.numIde);
    txtNazwa->setPlainText(r.nazwa);
    txtSkrot->setText(r.skrot);
    txtKod->setText(r.kod);
    txtMiejscowosc->setText(r.miejscowosc);
    txtUlica->setText(r.ulica);
    txtNrdomu->setText(r.nrdomu);
    txtBank->setText(r.bank);
    txtRachLk->setText(r.rachLk);
    txtRachBank->setText(r.rachBank);
    txtRachunek->setText(r.rachunek);
    // Shows the stored term even when the list of terms does not contain it.
    cmbTerDni->setEditText(r.terDni);
    cmbTerPlat->setEditText(r.terPlat);
    txtNumZew->setText(r.numZew);
    txtTelefon->setText(r.telefon);
    txtFaks->setText(r.faks);
    txtWww->setText(r.www);
    txtEmail->setText(r.email);
    txtUwagi->setPlainText(r.uwagi);
}

// The reverse of fill(): a field added to one has to be added to the other, or a save would not
// carry what was read.
ContractorRecord dokSWKON::record() const
{
    ContractorRecord r;
    r.indkon = m_id;
    r.symbol = txtSymbol->text();
    r.aktywny = cbAktywny->isChecked();
    r.indgko = cmbGrupa->Value();
    // No chosen level gives 0, which is the "Bazowy" entry.
    r.poziom = cmbPoziom->Value().toInt();
    r.indfpl = cmbForma->Value();
    r.symIde = cmbSymIde->Value();
    r.numIde = txtNumIde->text();
    r.nazwa = txtNazwa->toPlainText();
    r.skrot = txtSkrot->text();
    r.kod = txtKod->text();
    r.miejscowosc = txtMiejscowosc->text();
    r.ulica = txtUlica->text();
    r.nrdomu = txtNrdomu->text();
    r.bank = txtBank->text();
    r.rachLk = txtRachLk->text();
    r.rachBank = txtRachBank->text();
    r.rachunek = txtRachunek->text();
    r.terDni = cmbTerDni->currentText();
    r.terPlat = cmbTerPlat->currentText();
    r.numZew = txtNumZew->text();
    r.telefon = txtTelefon->text();
    r.faks = txtFaks->text();
    r.www = txtWww->Text();
    r.email = txtEmail->Text();
    r.uwagi = txtUwagi->toPlainText();
    // Sends back the version read along with the boxes, so the store can tell which state the
    // typing started from.
    r.loaded = m_loaded;
    return r;
}

// Anything but "Nowy" reads the contractor in m_id, which the caller sets first. Errors are
// reported here and not passed on.
void dokSWKON::KarOdczyt(const QString &opcja)
{
    try {
        if (opcja != u"Nowy") {
            // A contractor gone meanwhile leaves the boxes as they were; its list is emptied.
            m_loaded = readContractorVersion(*m_env.list.database, m_id);
            // Read after the version: a save by another user between the two reads leaves an older
            // version with newer fields, never a newer version with older fields.
            if (const std::optional<ContractorRecord> r = readContractor(*m_env.list.database, m_id)) {
                setWindowTitle(caption(r->symbol));
                fill(*r);
            }
            readRepresentatives();
        } else {
            setWindowTitle(QStringLiteral("Nowy kontrahent"));
            // With 0 here, KarZapisz() stores the boxes as a new contractor whatever option it is
            // given.
            m_id = 0;
            m_loaded = {};
            // A hidden window still holds the contractor it showed last, so it is cleared; a
            // visible one keeps its values for the new contractor.
            if (!isVisible()) {
                lists::FormClear(*this);
                cmbTerPlat->setEditText(QStringLiteral("[data]"));
            }
            // The shown contractor's other values are a new one's starting values; its
            // representatives are not.
            txtIndkon->clear();
            lstSWPKO->Clear();
            emptyEntry();
            tabSWKON->setCurrentIndex(0);
            cmbPoziom->setValue(0);
            cbAktywny->setChecked(true);
        }
    } catch (const std::exception &) {
        if (m_env.list.errorShow)
            m_env.list.errorShow(windowTitle() + QStringLiteral(":KarOdczyt"));
    }
    // Values taken over from a shown contractor thus count as unchanged, and cancelling asks
    // nothing until the user types.
    lists::DataChangedSet(*this, false);
}

void dokSWKON::readRepresentatives()
{
    lstSWPKO->setSql(inlineListSql(), {m_id});
    lstSWPKO->Refresh();
    // Called directly, so that the boxes match the selection even if the refresh sends no
    // valueChanged.
    representativeChosen();
}

// `opcja` goes both ways: it comes in as the wanted action and leaves as "Nowy" when a new
// contractor was stored, which tells the opener's list how to refresh its row. A false result
// means nothing was saved and the window should stay.
bool dokSWKON::KarZapisz(QString &opcja)
{
    if (readOnly()) {
        m_env.dialogs->message(core::viewOnlySaveMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    if (m_id <= 0)
        opcja = QStringLiteral("Nowy");
    ContractorRecord r = record();
    if (opcja == u"Nowy")
        r.indkon = 0;
    // The representative in the boxes goes with the contractor where it is new or was changed;
    // one without a name is dropped.
    std::optional<InlineWrite> representative;
    bool dropped = false;
    const QVariant selected = lstSWPKO->Value();
    // A new entry is written with id 0 and an empty version, a changed one with its key and
    // m_entryLoaded, and an untouched one not at all. Both names empty with a phone typed is
    // dropped; a surname alone is enough to be written.
    if (m_entryNew || (selected.isValid() && !selected.isNull() && entryChanged())) {
        const InlineRepresentative entry = typedEntry();
        dropped = entry.imie.isEmpty() && entry.nazwisko.isEmpty();
        if (!dropped)
            representative =
                InlineWrite{m_entryNew ? 0 : selected.toInt(), entry, m_entryNew ? lists::RowVersion() : m_entryLoaded};
    }
    const SaveResult result = saveContractor(
        services(), r, [this] { openDictionary(QStringLiteral("sloSWGKO")); }, representative);
    // Taken over before the outcome is tested, so a further attempt after a refused save uses the
    // version this one returned.
    m_loaded = result.loaded;
    if (representative)
        m_entryLoaded = result.representativeLoaded;
    if (!result.saved())
        return false;
    // The store can save a correction as a new contractor; the opener's list must then treat the
    // row as added.
    if (result.savedAsNew)
        opcja = QStringLiteral("Nowy");
    m_id = result.id;
    txtIndkon->setText(QString::number(m_id));
    // Both branches load the boxes again, which also ends a pending new entry; without that the
    // next save would handle it a second time.
    if (representative)
        representativeWritten(result.representativeId);
    else if (dropped)
        representativeChosen();
    // From here on the window edits the stored contractor, so a second save corrects it and does
    // not add another.
    m_mode = shell::EditorMode::Edit;
    setWindowTitle(caption(txtSymbol->text()));
    // The cast gives null for a missing opener or one that is no Kartoteka, and then no list is
    // refreshed.
    if (auto *list = dynamic_cast<shell::Kartoteka *>(m_opener.data()))
        list->KarRefreshRow(opcja, m_id);
    lists::DataChangedSet(*this, false);
    return true;
}

// The button is tested because the keyboard reaches this through editorKey() without a click.
void dokSWKON::Zapisz()
{
    if (!cmdZapisz->isEnabled())
        return;
    QString opcja = saveOption(m_mode);
    if (!KarZapisz(opcja))
        return;
    // A representative added or changed keeps the window open on the result.
    if (m_closeAfterSave)
        hideWindow();
    // Holds the window open for one save only: after a save that wrote a representative, the next
    // one that writes none hides it.
    m_closeAfterSave = true;
}

// True means the caller may go on to hide, close or load another contractor; false means the
// window has to stay as it is.
bool dokSWKON::askChanges()
{
    lstSWPKO->setDataChanged(false);  // moving in the list is no change
    // An editor opened for viewing asks nothing; one opened for editing asks even when the
    // rights were taken meanwhile, so that the save tells the user and the typing stays.
    if (!cmdZapisz->isEnabled() || !lists::DataChangedGet(*this))
        return true;
    // Saves through KarZapisz() and not Zapisz(), so that the caller decides whether the window is
    // hidden.
    return settleChanges(*this, *m_env.dialogs, [this] {
        QString opcja = saveOption(m_mode);
        return KarZapisz(opcja);
    });
}

void dokSWKON::Anuluj()
{
    if (askChanges())
        hideWindow();
}

// The flags are cleared because closeEvent() asks about changes in a hidden window too.
void dokSWKON::hideWindow()
{
    hide();
    lists::DataChangedSet(*this, false);
}

// Closes without asking, so unsaved typing is dropped, and WA_DeleteOnClose then deletes the
// editor.
void dokSWKON::BaseChange()
{
    m_silentClose = true;
    close();
}

// An ignored event keeps the window open when the changes were not settled.
void dokSWKON::closeEvent(QCloseEvent *event)
{
    if (!m_silentClose && !askChanges()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void dokSWKON::keyPressEvent(QKeyEvent *event)
{
    if (!editorKey(event, [this] { Zapisz(); }, [this] { Anuluj(); }))
        QWidget::keyPressEvent(event);
}

bool dokSWKON::eventFilter(QObject *watched, QEvent *event)
{
    // Fills the short name when focus really leaves the name box, and only while it is empty, so a
    // typed one is kept. A name of 80 characters gives its first 60, the most that txtSkrot holds.
    if (watched == txtNazwa && event->type() == QEvent::FocusOut && !controls::stillInField(*txtNazwa)
        && txtSkrot->text().isEmpty())
        txtSkrot->setText(txtNazwa->toPlainText().left(60));
    if (watched == cmbTerDni && event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Insert) {
        // Kept aside because clearing and refilling the combo would lose it; it is put back even
        // when the dictionary does not contain it.
        const QString typed = cmbTerDni->currentText();
        openDictionary(QStringLiteral("sloSWDNI"));
        cmbTerDni->clear();
        populateTerms();
        cmbTerDni->setEditText(typed);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void dokSWKON::openDictionary(const QString &name)
{
    if (m_env.openDictionary)
        m_env.openDictionary(name, this);
}

// ---- the inline representatives ----

void dokSWKON::enableEntry(bool enabled)
{
    // The e-mail box is a DrvClick and no QLineEdit, so here the boxes are listed as plain
    // widgets, while the loops over line edits handle it separately.
    const QString background = m_env.readOnlyBackground ? m_env.readOnlyBackground() : QStringLiteral("1");
    for (QWidget *box : std::initializer_list<QWidget *>{txtPImie, txtPNazwisko, txtPStanowisko, txtPTelefon, txtPEmail})
        lists::ControlEnable(*box, enabled, background);
}

// The state without a representative: blank, disabled boxes and no pending entry. The list's
// selection and m_entryLoaded are left alone.
void dokSWKON::emptyEntry()
{
    for (QLineEdit *box : {txtPImie, txtPNazwisko, txtPStanowisko, txtPTelefon})
        box->clear();
    txtPEmail->setText(QString());
    enableEntry(false);
    m_entryNew = false;
    fraPrzed->setTitle(QStringLiteral("Dane przedstawiciela"));
}

// QLineEdit marks itself modified when the user types and drops the mark on setText(), so values
// loaded by the program do not count.
bool dokSWKON::entryChanged() const
{
    return txtPImie->isModified() || txtPNazwisko->isModified() || txtPStanowisko->isModified() || txtPTelefon->isModified()
        || txtPEmail->DataChanged();
}

// Replaces the boxes with the selected representative as stored now, not as the list last showed
// it. No selection, a deleted row or a failed read all end in emptyEntry().
void dokSWKON::representativeChosen()
{
    std::optional<RepresentativeRecord> r;
    // Reset first, so that without a selection no version of the previous representative remains.
    m_entryLoaded = {};
    try {
        const QVariant key = lstSWPKO->Value();
        if (key.isValid() && !key.isNull()) {
            // The version before the fields, as the editors load a record.
            m_entryLoaded = readRepresentativeVersion(*m_env.list.database, key.toInt());
            r = readRepresentative(*m_env.list.database, key.toInt());
        }
    } catch (const std::exception &) {
        r.reset();
    }
    if (!r) {
        emptyEntry();
        return;
    }
    txtPImie->setText(r->imie);
    txtPNazwisko->setText(r->nazwisko);
    txtPStanowisko->setText(r->stanowisko);
    txtPTelefon->setText(r->telefon);
    txtPEmail->setText(r->email);
    enableEntry(true);
    // Loading is no change: without this reset, KarZapisz() could write the representative
    // although nothing was typed.
    for (QLineEdit *box : {txtPImie, txtPNazwisko, txtPStanowisko, txtPTelefon}) {
        box->setModified(false);
        box->setProperty("DataChanged", false);
    }
    txtPEmail->setDataChanged(false);
    m_entryNew = false;
    fraPrzed->setTitle(QStringLiteral("Dane przedstawiciela"));
}

// Only prepares the boxes; the entry is written later by KarZapisz() or ZapiszPrzed(). For a
// contractor not stored yet, a second call returns early, because the first entry has no
// contractor to belong to.
void dokSWKON::PNowy()
{
    if (!cmdPNowy->isEnabled())
        return;
    if (m_entryNew) {
        // The entry being typed waits for its contractor's first save.
        if (m_id <= 0)
            return;
        ZapiszPrzed();
    }
    for (QLineEdit *box : {txtPImie, txtPNazwisko, txtPStanowisko, txtPTelefon})
        box->clear();
    txtPEmail->setText(QString());
    enableEntry(true);
    m_entryNew = true;
    fraPrzed->setTitle(QStringLiteral("Nowy wpis"));
    // Index 1 is the contact page holding these boxes; it must be in front before the focus is
    // set, as a widget on a hidden page cannot take it.
    tabSWKON->setCurrentIndex(1);
    txtPImie->setFocus();
}

// The values are matched by position, so their order must follow the fields of
// InlineRepresentative.
InlineRepresentative dokSWKON::typedEntry() const
{
    return {txtPImie->text(), txtPNazwisko->text(), txtPStanowisko->text(), txtPTelefon->text(), txtPEmail->Text()};
}

// Stores a pending new entry without saving the contractor. It needs a stored contractor, which
// PNowy() ensures by returning early for an m_id of 0. A dropped entry brings back the selected
// representative; outcomes other than dropped and written leave the boxes as they are.
void dokSWKON::ZapiszPrzed()
{
    if (!m_entryNew)
        return;
    const InlineResult result = saveInlineRepresentative(services(), m_id, typedEntry());
    if (result.outcome == InlineOutcome::Dropped)
        representativeChosen();
    else if (result.outcome == InlineOutcome::Written)
        representativeWritten(result.id);
}

void dokSWKON::representativeWritten(qint32 indpko)
{
    // A representative added or changed keeps the window open on the result.
    m_closeAfterSave = false;
    try {
        // The key is passed again because the contractor's first save has just changed m_id from 0
        // to the stored number.
        lstSWPKO->setSql(inlineListSql(), {m_id});
        lstSWPKO->Refresh();
    } catch (const std::exception &) {
        if (m_env.list.errorShow)
            m_env.list.errorShow(windowTitle() + QStringLiteral(":ZapiszPrzed"));
    }
    if (m_env.dictionaryChanged)
        m_env.dictionaryChanged(QStringLiteral("SWPKO"));
    refreshRepresentativeList(m_env.windows);
    // The written row by its key: two representatives may share a name. The boxes show it as
    // stored, unchanged.
    lstSWPKO->setValue(indpko);
    lstSWPKO->setDataChanged(false);
    // Reads the stored version anew, so a following change or deletion starts from the state just
    // written.
    representativeChosen();
}

void dokSWKON::PUsun()
{
    if (!cmdPUsun->isEnabled())
        return;
    // The button got its state when the window was made; the rights may have been taken since, so
    // they are asked again before deleting.
    if (readOnly()) {
        m_env.dialogs->message(core::viewOnlyDeleteMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return;
    }
    // A pending entry has no stored row, so deleting it means discarding the typing and showing
    // the selected representative again.
    if (m_entryNew) {
        representativeChosen();
        return;
    }
    const QVariant selected = lstSWPKO->Value();
    if (!selected.isValid() || selected.isNull())
        return;
    // A representative another user deleted or saved since the boxes showed it is told, and the
    // list shows the representatives as stored.
    const bool deleted = deleteRepresentativeNow(services(), selected.toInt(), m_entryLoaded, QStringLiteral(":UsunPrzed"));
    try {
        lstSWPKO->Refresh();
    } catch (const std::exception &) {
        if (m_env.list.errorShow)
            m_env.list.errorShow(windowTitle() + QStringLiteral(":UsunPrzed"));
    }
    // Loads whatever is selected after the refresh, so that the boxes and m_entryLoaded do not
    // stay on the deleted row.
    representativeChosen();
    // The dictionary notice and the open representative list are needed only when a row was really
    // deleted.
    if (!deleted)
        return;
    if (m_env.dictionaryChanged)
        m_env.dictionaryChanged(QStringLiteral("SWPKO"));
    refreshRepresentativeList(m_env.windows);
}

}  // namespace kv::contractors
