/*
 * Shows one contractor's representative on three tabs for entry or correction, and writes it back
 * on save. openRecord() settles unsaved typing, then KarOdczyt() fills the boxes; record() gathers
 * them again and KarZapisz() stores the result and refreshes the opener's list. The contractor tab
 * is display only: the link itself is m_aktIndkon, and showContractor() must follow each change of
 * it. Filling code ends by clearing the data-changed flag, because askChanges() relies on that
 * flag to tell typing from loading. Saving and cancelling hide the window, while closing it
 * destroys it.
 */
#include "contractors/dokswpko.h"

#include "contractors/contact.h"
#include "contractors/editor_parts.h"
#include "core/rights.h"
#include "lists/form_helpers.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcombo.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/colours.h"
#include "shell/kartoteka.h"

#include <QCloseEvent>
#include <QGridLayout>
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

QString caption(const RepresentativeRecord &r) { return QStringLiteral("Przedstawiciel: ") + r.nazwisko + u' ' + r.imie; }

}  // namespace

dokSWPKO::dokSWPKO(ContractorEnvironment env, QWidget *parent) : QWidget(parent), m_env(std::move(env))
{
    setObjectName(QStringLiteral("dokSWPKO"));
    // Only close() destroys the editor. hideWindow() merely hides it, so the same object, with its
    // fields, can serve the next openRecord().
    setAttribute(Qt::WA_DeleteOnClose);
    makeEditorWindow(this, parent);
    setWindowTitle(QStringLiteral("Przedstawiciel kontrahenta"));
    // The widgets must exist before load(), which uses them without a null check.
    build();
    load();
}

void dokSWPKO::build()
{
    auto *outer = new QVBoxLayout(this);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    tabSWPKO = new QTabWidget(this);
    outer->addWidget(tabSWPKO);

    auto *general = new QWidget(tabSWPKO);
    auto *g = new QGridLayout(general);
    txtIndpko = new QLineEdit(general);
    cmbIndgpk = new controls::DrvCombo(general);
    cmbIndgpk->setSql(QStringLiteral("SELECT Indgpk, Nazwa FROM swgpk ORDER BY Nazwa"));
    cmbIndgpk->setSlownik(QStringLiteral("SWGPK"));
    cmbIndgpk->setCanbenull(true);
    cmbIndgpk->setNullstring(QStringLiteral("(brak)"));
    txtStanowisko = new QLineEdit(general);
    // The limit also cuts text set by code: a stored title of 30 characters would show its first
    // 24, and record() would return those 24.
    txtStanowisko->setMaxLength(24);
    txtImie = new QLineEdit(general);
    txtNazwisko = new QLineEdit(general);
    txtTelefon = new QLineEdit(general);
    for (QLineEdit *box : {txtImie, txtNazwisko, txtTelefon})
        box->setMaxLength(255);
    txtEmail = new controls::DrvClick(general);
    txtEmail->setToolbuttext(QStringLiteral("Wyślij..."));
    addRow(g, 0, QStringLiteral("Numer"), txtIndpko);
    addRow(g, 1, QStringLiteral("&Grupa"), cmbIndgpk);
    addRow(g, 2, QStringLiteral("&Tytuł / Stanowisko"), txtStanowisko);
    addRow(g, 3, QStringLiteral("&Imię"), txtImie);
    addRow(g, 4, QStringLiteral("&Nazwisko"), txtNazwisko);
    addRow(g, 5, QStringLiteral("&Telefon"), txtTelefon);
    addRow(g, 6, QStringLiteral("&Adres poczty elektronicznej (E-Mail)"), txtEmail);
    g->setRowStretch(7, 1);
    tabSWPKO->addTab(general, QStringLiteral("&Ogólne"));

    auto *contractor = new QWidget(tabSWPKO);
    auto *k = new QGridLayout(contractor);
    cmdWpiszKon = new QPushButton(QStringLiteral("..."), contractor);
    cmdWpiszKon->setToolTip(QStringLiteral("Wpisz kontrahenta"));
    cmdWpiszKon->setAutoDefault(false);
    txtNazwa = new QPlainTextEdit(contractor);
    txtNazwa->setReadOnly(true);  // takes the focus and Delete, but no typing
    ui::showAsDisabledText(*txtNazwa);
    txtNazwa->setTabChangesFocus(true);
    // Room for three lines of text plus 12 pixels; with a line spacing of 16 the box is 60 pixels
    // high.
    txtNazwa->setFixedHeight(txtNazwa->fontMetrics().lineSpacing() * 3 + 12);
    txtKod = new QLineEdit(contractor);
    txtMiejscowosc = new QLineEdit(contractor);
    txtUlica = new QLineEdit(contractor);
    txtNrdomu = new QLineEdit(contractor);
    txtTelkon = new QLineEdit(contractor);
    auto *nameLabel = new QLabel(QStringLiteral("Nazwa kontrahenta"), contractor);
    nameLabel->setBuddy(txtNazwa);
    k->addWidget(nameLabel, 0, 0);
    k->addWidget(cmdWpiszKon, 0, 3, Qt::AlignRight);
    k->addWidget(txtNazwa, 1, 0, 1, 4);
    addRow(k, 2, QStringLiteral("Kod pocztowy"), txtKod);
    addRow(k, 2, QStringLiteral("Miejscowość"), txtMiejscowosc, 2);
    addRow(k, 3, QStringLiteral("Ulica"), txtUlica);
    addRow(k, 3, QStringLiteral("Nr domu, lokalu"), txtNrdomu, 2);
    addRow(k, 4, QStringLiteral("&Telefon"), txtTelkon, 0, 3);
    k->setRowStretch(5, 1);
    tabSWPKO->addTab(contractor, QStringLiteral("&Kontrahent"));

    auto *notes = new QWidget(tabSWPKO);
    auto *n = new QVBoxLayout(notes);
    txtUwagi = new QPlainTextEdit(notes);
    txtUwagi->setTabChangesFocus(true);
    auto *notesLabel = new QLabel(QStringLiteral("No&tatki"), notes);
    notesLabel->setBuddy(txtUwagi);
    n->addWidget(notesLabel);
    n->addWidget(txtUwagi, 1);
    tabSWPKO->addTab(notes, QStringLiteral("&Uwagi"));
    tabSWPKO->setMinimumSize(460, 280);

    const EditorButtons buttons = addEditorButtons(this, outer, nullptr, [this] { Zapisz(); }, [this] { Anuluj(); });
    cmdZapisz = buttons.saveButton;
    cmdAnuluj = buttons.cancelButton;

    connect(cmdWpiszKon, &QPushButton::clicked, this, [this] { WpiszKon(); });
    connect(cmbIndgpk, &controls::DrvCombo::insertPressed, this, [this] {
        if (m_env.openDictionary)
            m_env.openDictionary(QStringLiteral("sloSWGPK"), this);
    });
    connect(txtEmail, &controls::DrvClick::buttonClicked, this,
            [this] {
                // The mail route is asked for at each click, so a changed setting works without
                // reopening the editor; with no route function an empty string is passed. The
                // dialogs pointer must be set.
                sendMailTo(*m_env.dialogs, m_env.desktop, txtEmail->Text(), m_env.mailRoute ? m_env.mailRoute() : QString());
            });
    // Lets eventFilter() see Delete and Backspace before the read-only box does.
    txtNazwa->installEventFilter(this);
    setTabOrder(cmbIndgpk, txtStanowisko);
    setTabOrder(txtStanowisko, txtImie);
    setTabOrder(txtImie, txtNazwisko);
    setTabOrder(txtNazwisko, txtTelefon);
    setTabOrder(txtTelefon, txtEmail);
}

// Asked anew on each call, since the rights may change while the editor is open. Without a
// callback, editing is allowed.
bool dokSWPKO::readOnly() const { return m_env.readOnly && m_env.readOnly(); }

StoreServices dokSWPKO::services() const { return editorServices(m_env, windowTitle()); }

void dokSWPKO::load()
{
    // Set once, here. Zapisz() and askChanges() go by this button, whereas KarZapisz() asks
    // readOnly() again and so catches rights taken away later.
    cmdZapisz->setEnabled(!readOnly());
    const QString background = m_env.readOnlyBackground ? m_env.readOnlyBackground() : QStringLiteral("1");
    for (QWidget *box : std::initializer_list<QWidget *>{txtIndpko, txtKod, txtMiejscowosc, txtUlica, txtNrdomu, txtTelkon})
        lists::ControlEnable(*box, false, background);
    // A failed read of the groups is reported and goes no further, so the constructor still
    // finishes and the window can open.
    try {
        cmbIndgpk->setDatabase(m_env.list.database);
        cmbIndgpk->Refresh();
    } catch (const std::exception &) {
        if (m_env.list.errorShow)
            m_env.list.errorShow(windowTitle() + QStringLiteral(":Load"));
    }
    lists::DataChangedSet(*this, false);
}

bool dokSWPKO::openRecord(shell::EditorMode mode, qint32 id, QWidget *opener, QWidget *owner)
{
    // An id of 0 or less means a new representative whatever the mode says: Edit with id 0 is
    // handled as New.
    const bool isNew = mode == shell::EditorMode::New || id <= 0;
    // As the contractor editor: the shown representative keeps what was typed, another stored
    // one is taken once the changes are settled.
    const bool shown = isVisible() && !isNew && m_mode == shell::EditorMode::Edit && id == m_id;
    if (!shown && !isNew && isVisible() && !askChanges())
        return false;
    makeEditorWindow(this, owner);
    // Set only after the question, because a save made while answering it must still refresh the
    // list of the previous opener.
    m_opener = opener;
    if (!shown) {
        if (isNew) {
            m_mode = shell::EditorMode::New;
            KarOdczyt(QStringLiteral("Nowy"));
            // Whoever starts a new representative starts it without a contractor.
            m_aktIndkon = 0;
            // KarOdczyt() may have shown the previous contractor again, as it keeps m_aktIndkon in
            // a visible window; this empties those boxes.
            showContractor();
            lists::DataChangedSet(*this, false);
        } else {
            m_mode = shell::EditorMode::Edit;
            // KarOdczyt() reads the record of m_id, so the id has to be in place first.
            m_id = id;
            KarOdczyt(QStringLiteral("Popraw"));
        }
    }
    // Shown only after filling, because KarOdczyt() empties the boxes for a new representative
    // only while the window is hidden.
    showEditorWindow(this, owner);
    if (isNew) {
        tabSWPKO->setCurrentIndex(0);
        txtStanowisko->setFocus();
    }
    return true;
}

// Empties the boxes even in a visible window and presets the group if one is given. m_id and
// m_mode stay as they are, and the preset does not count as a change, so closing straight away
// asks nothing.
void dokSWPKO::startEmpty(const QVariant &group)
{
    lists::FormClear(*this);
    m_aktIndkon = 0;
    if (group.isValid() && !group.isNull())
        cmbIndgpk->setValue(group);
    lists::DataChangedSet(*this, false);
}

void dokSWPKO::KarOdczyt(const QString &opcja)
{
    try {
        if (opcja != u"Nowy") {
            // A representative gone meanwhile leaves the boxes as they were.
            m_loaded = readRepresentativeVersion(*m_env.list.database, m_id);
            if (const std::optional<RepresentativeRecord> r = readRepresentative(*m_env.list.database, m_id)) {
                setWindowTitle(caption(*r));
                cmbIndgpk->setValue(r->indgpk);
                txtIndpko->setText(QString::number(r->indpko));
                txtStanowisko->setText(r->stanowisko);
                txtNazwisko->setText(r->nazwisko);
                txtImie->setText(r->imie);
                txtTelefon->setText(r->telefon);
                txtEmail->setText(r->email);
                txtUwagi->setPlainText(r->uwagi);
                m_aktIndkon = r->indkon;
            }
        } else {
            setWindowTitle(QStringLiteral("Nowy przedstawiciel kontrahenta"));
            m_id = 0;
            m_loaded = {};
            // A visible window keeps its boxes, so the new representative starts from what was
            // shown; only the number is cleared below.
            if (!isVisible()) {
                lists::FormClear(*this);
                m_aktIndkon = 0;
            }
            txtIndpko->clear();
        }
        showContractor();
    } catch (const std::exception &) {
        if (m_env.list.errorShow)
            m_env.list.errorShow(windowTitle() + QStringLiteral(":KarOdczyt"));
    }
    lists::DataChangedSet(*this, false);
}

// Fills the contractor tab from m_aktIndkon. With 0 the database is not touched and the boxes are
// emptied, so callers that have just set 0 need no error handling; an id that finds no contractor
// empties them too.
void dokSWPKO::showContractor()
{
    std::optional<ContractorRecord> c;
    if (m_aktIndkon > 0)
        c = readContractor(*m_env.list.database, m_aktIndkon);
    txtNazwa->setPlainText(c ? c->nazwa : QString());
    txtKod->setText(c ? c->kod : QString());
    txtMiejscowosc->setText(c ? c->miejscowosc : QString());
    txtUlica->setText(c ? c->ulica : QString());
    txtNrdomu->setText(c ? c->nrdomu : QString());
    txtTelkon->setText(c ? c->telefon : QString());
}

// The contractor comes from m_aktIndkon and the number from m_id, never from the boxes that
// display them.
RepresentativeRecord dokSWPKO::record() const
{
    RepresentativeRecord r;
    r.indpko = m_id;
    r.indkon = m_aktIndkon;
    r.indgpk = cmbIndgpk->Value();
    r.imie = txtImie->text();
    r.nazwisko = txtNazwisko->text();
    r.stanowisko = txtStanowisko->text();
    r.telefon = txtTelefon->text();
    r.email = txtEmail->Text();
    r.uwagi = txtUwagi->toPlainText();
    r.loaded = m_loaded;
    return r;
}

// Returns true only when the record was stored. On return opcja tells what was done: it turns into
// "Nowy" when there was no id, or when a correction ended up stored as a new record.
bool dokSWPKO::KarZapisz(QString &opcja)
{
    if (readOnly()) {
        m_env.dialogs->message(core::viewOnlySaveMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    RepresentativeRecord r = record();
    if (opcja == u"Nowy" || m_id <= 0) {
        opcja = QStringLiteral("Nowy");
        r.indpko = 0;
    }
    const SaveResult result = saveRepresentative(services(), r);
    // Taken over even when the save did not succeed, so the next attempt carries the version this
    // one returned.
    m_loaded = result.loaded;
    if (!result.saved())
        return false;  // the window keeps what was typed, and knows it was not saved
    if (result.savedAsNew)
        opcja = QStringLiteral("Nowy");
    m_id = result.id;
    txtIndpko->setText(QString::number(m_id));
    lists::DataChangedSet(*this, false);
    // From here on a further save corrects the stored record instead of adding a second one.
    m_mode = shell::EditorMode::Edit;
    // The cast gives null for a missing opener or one that is not such a list, and the refresh is
    // then skipped.
    if (auto *list = dynamic_cast<shell::Kartoteka *>(m_opener.data()))
        list->KarRefreshRow(opcja, m_id);
    return true;
}

void dokSWPKO::hideWindow()
{
    hide();
    // Discarded typing must not raise the changes question again at the next openRecord() or
    // close.
    lists::DataChangedSet(*this, false);
}

void dokSWPKO::Zapisz()
{
    // The keyboard route in keyPressEvent() does not pass through the button, so its disabled
    // state is checked here.
    if (!cmdZapisz->isEnabled())
        return;
    QString opcja = saveOption(m_mode);
    if (KarZapisz(opcja))
        hideWindow();
}

// True means the window may go on. The tests run left to right: with the save button disabled or
// nothing changed there is no question; otherwise settleChanges() decides, and saves through the
// callback.
bool dokSWPKO::askChanges()
{
    // Asked also when the rights were taken since the editor opened for editing: the save then
    // tells the user, and the typing stays.
    return !cmdZapisz->isEnabled() || !lists::DataChangedGet(*this) || settleChanges(*this, *m_env.dialogs, [this] {
        QString opcja = saveOption(m_mode);
        return KarZapisz(opcja);
    });
}

void dokSWPKO::Anuluj()
{
    if (!askChanges())
        return;
    hideWindow();
    // Cleared only after the question, since a save made there still takes the contractor from
    // this field.
    m_aktIndkon = 0;
}

// Opens the contractor picker and returns at once; the contractor changes only when WpiszSWKON()
// is called with an id.
void dokSWPKO::WpiszKon()
{
    if (!m_env.window)
        return;
    ui::BusyCursor busy;
    QWidget *picker = m_env.window(QStringLiteral("dajSWKON"), this);
    auto *protocol = dynamic_cast<shell::Picker *>(picker);
    if (protocol == nullptr)
        return;
    protocol->setParentWindow(this);
    // Puts the picker's list on the present contractor, or passes 0 when there is none.
    if (auto *list = dynamic_cast<shell::Kartoteka *>(picker))
        list->KarSetRow(m_aktIndkon);
    picker->showNormal();
    picker->raise();
    picker->activateWindow();
}

void dokSWPKO::WpiszSWKON(qint32 indkon)
{
    try {
        const std::optional<ContractorRecord> c = readContractor(*m_env.list.database, indkon);
        // An id that is not found leaves the present contractor in place.
        if (!c)
            return;
        m_aktIndkon = c->indkon;
        showContractor();
    } catch (const std::exception &) {
        if (m_env.list.errorShow)
            m_env.list.errorShow(windowTitle() + QStringLiteral(":WpiszSWKON"));
    }
}

void dokSWPKO::BaseChange()
{
    // Must be set before close(), which runs closeEvent() at once; the question, and with it any
    // save into the newly opened database, is then skipped.
    m_silentClose = true;
    close();
}

void dokSWPKO::closeEvent(QCloseEvent *event)
{
    if (!m_silentClose && !askChanges()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void dokSWPKO::keyPressEvent(QKeyEvent *event)
{
    if (!editorKey(event, [this] { Zapisz(); }, [this] { Anuluj(); }))
        QWidget::keyPressEvent(event);
}

bool dokSWPKO::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtNazwa && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
            // The representative no longer belongs to a contractor.
            m_aktIndkon = 0;
            showContractor();
            // Consumes the key. Other keys go on to the box, so Tab still moves the focus. The
            // removed link reaches the database only with the next save.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kv::contractors
