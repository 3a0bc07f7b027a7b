/*
 * Edits one correspondence entry: new, corrected or duplicated. The constructor arranges the
 * window for the active register, and setDocument then fills it according to `m_mode`. Saving
 * gathers the controls into a form, passes it to the save function outside the class and, after a
 * write, refreshes the list, sends the notice and clears the window. `m_reg` is a copy of the
 * register's settings, `m_loaded` and `m_previousNumber` identify the entry that was opened, and
 * `m_changed` decides whether closing asks. Filling the controls can raise that flag, so each fill
 * ends by clearing it.
 */
#include "registers/correspondence/dokkvkor.h"

#include "core/error_report.h"
#include "lists/form_helpers.h"
#include "lists/opened_row.h"
#include "lists/view_lock.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvnumber.h"
#include "platform/controls/field_focus.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "registers/correspondence/entry_list.h"
#include "registers/correspondence/entry_notice.h"
#include "registers/correspondence/entry_rules.h"
#include "registers/correspondence/register_row.h"
#include "shell/attachment_view.h"
#include "shell/kartoteka.h"
#include "shell/numbering.h"
#include "shell/scan_dialog.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <exception>

namespace kv::registers {

namespace {

// The box's text as typed: a no-break space stays one (it parts an address's lines).
QString boxText(const QPlainTextEdit *box)
{
    // `toPlainText` would turn no-break spaces into ordinary ones. `toRawText` keeps them but also
    // leaves the separators as Unicode characters, so these become newlines: two paragraphs "A"
    // and "B" give "A\nB".
    QString text = box->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

QString optionalText(const std::optional<qint32> &v) { return v ? QString::number(*v) : QString(); }

std::optional<Money> moneyOf(const controls::DrvNumber *box) { return box->number(); }

}  // namespace

dokKVKOR::dokKVKOR(KorEditorServices services, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), m_s(std::move(services))
{
    setObjectName(QStringLiteral("dokKVKOR"));
    // An accepted close also deletes the editor, so callers must not keep a plain pointer to it
    // afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Korespondencja"));
    build();
    connectControls();
    // Load uses the controls, so they must be built first.
    Load();
}


// Picks the first field of the page now showing; with tab widgets other than `tabAdres` the pages
// are taken to be those of `tabUwagi`. If that field is disabled, the focus stays where it is.
void dokKVKOR::focusTabPage(QTabWidget *tabs)
{
    QWidget *field = nullptr;
    const int page = tabs->currentIndex();
    if (tabs == tabAdres)
        field = page == 0 ? static_cast<QWidget *>(txtNazwa) : page == 1 ? static_cast<QWidget *>(cbcykl) : lstKopie;
    else
        field = page == 0 ? static_cast<QWidget *>(txtUwagi) : page == 1 ? static_cast<QWidget *>(txtWartosc) : lstZrodlo;
    if (field && field->isEnabled())
        field->setFocus(Qt::ShortcutFocusReason);
}

// ---- services ----

void dokKVKOR::enable(QWidget *control, bool on) { lists::ControlEnable(*control, on, m_s.readOnlyBackground); }

void dokKVKOR::report(const QString &procedure)
{
    if (m_s.errorShow)
        m_s.errorShow(windowTitle() + u':' + procedure);
}

shell::NumberingReport dokKVKOR::numbering()
{
    shell::NumberingReport r;
    // `errorShow` receives only the procedure's name. Throwing the error again makes it the
    // current exception while the handler runs, so the handler can still get at its details.
    r.error = [this](const QString &procedure, const db::Error &error) {
        try {
            throw error;
        } catch (const std::exception &) {
            if (m_s.errorShow)
                m_s.errorShow(procedure);
        }
    };
    r.warning = [this](const QString &message) { m_s.dialogs->message(message, QString(), ui::Buttons::Ok, ui::Icon::Warning); };
    return r;
}


QString dokKVKOR::nextNumber()
{
    // The number depends on the date in `txtData`, so code that changes both must set the date
    // first.
    return shell::NumerNastepny(*m_s.database, shell::RegisterKind::Correspondence, m_reg.Indrko, txtData->date(), numbering());
}

// A register that does not number automatically takes the number typed by the user.
bool dokKVKOR::numberEditable() const { return m_numbersEditable || !m_autoNumbering; }

// ---- opening ----

void dokKVKOR::takeRegister()
{
    // Without a working state the earlier copy stays. The copy does not follow later changes to
    // the active register; setDocument compares its id and `stored` value to notice them.
    if (!m_s.state)
        return;
    const shell::CorrespondenceRegister &k = m_s.state->KorRejestr;
    m_reg = KorSaveRegister{k.Indrko, k.nazwa, k.rodzaj, k.Poczta, k.Odpowiedz, k.Sprawa, k.Akceptacja, k.NumAuto, k.NumEdycja, k.stored};
}

void dokKVKOR::Load()
{
    takeRegister();
    // One handler covers the whole sequence: the first failure is reported and the steps after it
    // are skipped, while the window stays usable with what was set up.
    try {
        // With no `readOnly` callback the register counts as writable.
        cmdZapisz->setEnabled(!(m_s.readOnly && m_s.readOnly(m_reg.Indrko)));
        cmbIndkom->setDatabase(m_s.database);
        {
            const controls::BlockClickScope block(*cmbIndkom);
            // The department list is limited only for a user who belongs to a department. The name
            // of the parameter that governs this depends on the register's kind, and "N" is the
            // value used when it is not set. Otherwise the combo keeps the query it was built
            // with.
            if (m_s.userDepartment > 0 && m_s.parameter) {
                const QString name = departmentLimitParameter(m_reg.rodzaj);
                const DepartmentComboQuery q = departmentComboQuery(m_s.parameter(name, QStringLiteral("N")), m_s.userDepartment);
                cmbIndkom->setSql(q.sql, q.params);
            }
            cmbIndkom->Refresh();
        }
        for (controls::DrvCombo *c : {cmbOdpowiedz, cmbIndrpp, cmbSeriaRodzaj, cmbSeriaGrupa})
            c->setDatabase(m_s.database);
        lstKopie->setDatabase(m_s.database);
        cmbIndrpp->Refresh();
        lstKopie->Refresh();
        enable(txtLiczba, false);
        enable(txtWymOdp, false);
        // A button whose window the program does not have stays off.
        cmdWpiszKon->setEnabled(m_s.available && m_s.available(QStringLiteral("dajSWKON")));
        cmdSkanerDodaj->setEnabled(m_s.available && m_s.available(QStringLiteral("dlgScaner")));
        ArrangeForRegister();
    } catch (const std::exception &) {
        report(QStringLiteral("Load"));
    }
}

// Fits captions, tabs and optional groups to the register. The handlers called on the way mark the
// entry as changed, so LoadStartValues has to stay last: it ends by clearing that mark.
void dokKVKOR::ArrangeForRegister()
{
    const bool incoming = m_reg.rodzaj == u"O";
    setWindowTitle(editorCaption(m_reg.rodzaj, false));
    labIndkom->setText(incoming ? QStringLiteral("&Przekazano do (dział firmy)") : QStringLiteral("&Otrzymano od (dział firmy)"));
    tabAdres->setTabText(0, incoming ? QStringLiteral("&Nadawca") : QStringLiteral("Adresa&t"));
    // Page 1 holds the serial mailing and appears for outgoing registers; page 2 holds the copies
    // and appears for incoming ones.
    tabAdres->setTabVisible(1, !incoming);
    tabAdres->setTabVisible(2, incoming);
    cbMail->setVisible(incoming);
    cbAkceptacja->hide();
    labAkceptacja->hide();
    if (incoming) {
        // The addresses come first because departmentChanged looks the chosen department up in
        // them.
        LoadDepartmentMail();
        departmentChanged();
    } else {
        // Called directly so that the serial fields match the box even though nobody has clicked
        // it.
        serialClicked(cbcykl->isChecked());
    }
    tabUwagi->setTabVisible(1, m_reg.Poczta);
    replyRow->setVisible(m_reg.Odpowiedz);
    if (m_reg.Sprawa) {
        const QString days = cmbDni->currentText();
        lists::ComboPopulate(*cmbDni, *m_s.database, QStringLiteral("SELECT Inddni FROM swdni ORDER BY Inddni"), days);
    }
    grpSprawa->setVisible(m_reg.Sprawa);
    UstawNumer();
    LoadStartValues();
}

void dokKVKOR::UstawNumer()
{
    shell::NumerSzablon settings;
    try {
        shell::NumerSzablonOdczyt(*m_s.database, shell::RegisterKind::Correspondence, m_reg.Indrko, settings, numbering());
    } catch (const std::exception &) {
        // Drops whatever a failed read had already filled in, leaving the defaults.
        settings = {};
    }
    m_autoNumbering = settings.NumAuto;
    m_numbersEditable = settings.NumEdycja;
    // An entry being corrected keeps its own number. Others get the next one, or an empty box when
    // the register does not number automatically.
    if (m_mode != shell::EditorMode::Edit)
        txtNumer->setText(m_autoNumbering ? nextNumber() : QString());
    enable(txtNumer, numberEditable());
}

void dokKVKOR::LoadStartValues()
{
    try {
        std::optional<KorRegisterRow> row = readKorRegister(*m_s.database, m_reg.Indrko);
        int hints = 0;
        if (row) {
            cmbIndkom->setValue(row->Startkom);
            hints = row->StartDotLinie.isNull() ? 0 : row->StartDotLinie.toInt();
        }
        // The typed text is saved before the list is cleared and put back at the end. The combo's
        // signals are blocked meanwhile, so refilling the hints is not taken for an edit.
        const QString text = txtDotyczy->currentText();
        const QSignalBlocker block(txtDotyczy);
        txtDotyczy->clear();
        if (hints > 0) {
            QStringList subjects;
            // The query picks the most frequent subjects, and the sort then puts them in
            // alphabetical order. With a limit of 2 and "umowa" used 5 times, "faktura" 3 times
            // and "oferta" once, the list reads "faktura", "umowa".
            m_s.database->forEachRow(QStringLiteral("SELECT Dotyczy FROM kvkor WHERE Indrko = ? AND IFNULL(Dotyczy, '') <> '' "
                                                    "GROUP BY Dotyczy ORDER BY count(*) DESC LIMIT ?"),
                                     {m_reg.Indrko, hints}, [&subjects](const QList<QVariant> &r) {
                                         subjects << r.at(0).toString();
                                         return true;
                                     });
            subjects.sort(Qt::CaseInsensitive);
            txtDotyczy->addItems(subjects);
        }
        // Adding entries to an empty combo selects the first one, so the selection is removed
        // before the text goes back.
        txtDotyczy->setCurrentIndex(-1);
        txtDotyczy->setEditText(text);
    } catch (const std::exception &) {
        // the hints stay empty
    }
    // Outside the `try`, so the marks are cleared even when the start values could not be read.
    lists::DataChangedSet(*this, false);
    m_changed = false;
}

// Expects `m_mode` to be set already. Returns false when the entry could not be opened, and then
// the tag and the lock are left alone.
bool dokKVKOR::setDocument(const QVariant &key, const shell::OpenerRow &shown)
{
    const QString number = key.toString();
    // Opened again after the active register changed (the one it held may have been deleted, or
    // saved since).
    if (m_s.state && (m_s.state->KorRejestr.Indrko != m_reg.Indrko || m_s.state->KorRejestr.stored != m_reg.stored)) {
        takeRegister();
        ArrangeForRegister();
    }
    if (m_mode == shell::EditorMode::New) {
        m_tag = QStringLiteral("Nowy");
        // The date goes in before UstawNumer, which works out the next number from it.
        txtData->setValue(m_s.clock->now().date());
        setWindowTitle(editorCaption(m_reg.rodzaj, false));
        UstawNumer();
    } else {
        if (!PoprawKVKOR(number, shown))
            return false;
        m_tag = QStringLiteral("Popraw");
        // A duplicate is loaded like a correction and then turned into a new entry: today's date,
        // the caption of a new entry and a number of its own. The other fields keep the copied
        // values.
        if (m_mode == shell::EditorMode::Duplicate) {
            m_tag = QStringLiteral("Nowy");
            txtData->setValue(m_s.clock->now().date());
            setWindowTitle(editorCaption(m_reg.rodzaj, false));
            UstawNumer();
        }
    }
    // The lock comes last, because the steps above enable controls again.
    if (m_s.readOnly && m_s.readOnly(m_reg.Indrko))
        lockForViewing();
    return true;
}

bool dokKVKOR::viewing() const { return lists::lockedForViewing(*this); }

void dokKVKOR::lockForViewing()
{
    lists::lockForViewing(*this, *lstZrodlo, {cmdZamknij, cmdZrodloPodglad}, m_s.readOnlyBackground);
    // Nothing can be saved from a viewed entry, so closing it must not ask about changes.
    m_changed = false;
}

// Empties the editor but keeps the register and the date. Forgetting the loaded version and the
// previous number matters as much as clearing the boxes: otherwise the next save would still carry
// the identity of the last entry.
void dokKVKOR::ResetForNext()
{
    // A new entry from here on (a duplicate stays one).
    if (m_mode == shell::EditorMode::Edit)
        m_mode = shell::EditorMode::New;
    setWindowTitle(editorCaption(m_reg.rodzaj, false));
    m_previousNumber.clear();
    m_loaded = {};
    m_previousWymIndrko.clear();
    m_previousWymNumer.clear();
    m_currentIndkon = 0;
    m_previousIndoso = m_s.userSymbol;
    // Read before FormClear and put back below, ahead of nextNumber, which needs it.
    const QVariant date = txtData->Value();
    try {
        lists::FormClear(*this);
    } catch (const std::exception &) {
        // as far as it got
    }
    m_attachments = {};
    showAttachments();
    labAkceptacja->clear();
    // The replies offered depend on the contractor, who has just been cleared. FillReplyCombo
    // builds the list again once one is known.
    cmbOdpowiedz->setSql(QString());
    cmbOdpowiedz->Clear();
    txtData->setValue(date);
    // Opening an entry hides the serial tab; a new entry in an outgoing register may use it again.
    tabAdres->setTabVisible(1, m_reg.rodzaj != u"O");
    txtNumer->setText(nextNumber());
    enable(txtNumer, numberEditable());
    lists::DataChangedSet(*this, false);
    m_changed = false;
}

// Works in two stages: the entry and its attachments are first read into local variables, and only
// then are the controls touched. A failed read therefore leaves the editor as it was.
bool dokKVKOR::PoprawKVKOR(const QString &number, const shell::OpenerRow &shown)
{
    std::optional<lists::StoredRow> stored;
    std::optional<KorEntry> e;
    shell::AttachmentList attachments;
    try {
        stored = lists::loadOpenedRow(
            *m_s.database, *m_s.dialogs, korEntryVersions(), lists::RowKind::Document, m_reg.Indrko, number, shown,
            [&](const lists::StoredRow &) {
                e = readKorEntry(*m_s.database, m_reg.Indrko, number);
                // An entry that has disappeared is turned into an error, so it takes the same
                // reported way out as a failed read.
                if (!e)
                    throw db::Error(db::ErrorCode::NoCurrentRecord, QStringLiteral("Brak dokumentu ") + number);
                attachments =
                    shell::readAttachments(*m_s.database, {QStringLiteral("KVKOR"), m_reg.Indrko, e->Numer, 0});
            });
    } catch (const std::exception &) {
        report(QStringLiteral("PoprawKVKOR"));
        return false;
    }
    // No row and no exception means that the opening was given up; it ends without a report from
    // this window.
    if (!stored)
        return false;
    try {
        ResetForNext();
        // ResetForNext has just turned `Edit` into `New`, so the mode is set back. `Duplicate`
        // passes through the reset unchanged and is kept.
        m_mode = m_mode == shell::EditorMode::Duplicate ? m_mode : shell::EditorMode::Edit;
        tabAdres->setTabVisible(1, false);
        setWindowTitle(editorCaption(m_reg.rodzaj, true));
        // Must follow the reset, which clears `m_loaded`.
        m_loaded = stored->version;
        txtNumer->setText(e->Numer);
        enable(txtNumer, numberEditable());
        m_previousNumber = txtNumer->text();
        txtData->setValue(e->Data.isValid() ? QVariant(e->Data) : QVariant());
        txtNumdok->setText(e->Numdok);
        txtDatadok->setValue(e->Datadok.isValid() ? QVariant(e->Datadok) : QVariant());
        txtDotyczy->setEditText(e->Dotyczy);
        cbWymwyj->setChecked(e->Wymwyj);
        // Set before FillReplyCombo, whose query takes this contractor.
        m_currentIndkon = e->Indkon.value_or(0);
        txtNazwa->setPlainText(e->Nazkon);
        txtAdres->setPlainText(e->Adrkon);
        // A department of 0 or less is shown as no choice; gather turns an empty choice back into
        // 0.
        cmbIndkom->setValue(e->Indkom > 0 ? QVariant(e->Indkom) : QVariant());
        lstKopie->setValue(e->Kopie);
        // Fields of options that the register does not use are skipped and stay empty from the
        // reset.
        if (m_reg.Sprawa) {
            txtTermspra->setValue(e->Termspr.isValid() ? QVariant(e->Termspr) : QVariant());
            txtDataspra->setValue(e->Dataspr.isValid() ? QVariant(e->Dataspr) : QVariant());
        }
        if (m_reg.Poczta) {
            txtWartosc->setValue(e->Wartosc ? QVariant::fromValue(*e->Wartosc) : QVariant());
            // The entry keeps the weight as a floating-point number while the box works with
            // `Money`, so it is converted here and back again in gather.
            txtWaga->setValue(e->Waga ? QVariant::fromValue(Money::fromDouble(*e->Waga)) : QVariant());
            txtPobranie->setValue(e->Pobranie ? QVariant::fromValue(*e->Pobranie) : QVariant());
            txtNumnad->setText(e->NumNad);
            txtOplata->setValue(e->Oplata ? QVariant::fromValue(*e->Oplata) : QVariant());
            cmbIndrpp->setValue(e->Indrpp ? QVariant(*e->Indrpp) : QVariant());
        }
        if (m_reg.Odpowiedz) {
            // The list is filled before the key is set, so that the key has entries to match.
            FillReplyCombo();
            cmbOdpowiedz->setValue(e->OdpIndrko ? QVariant(replyKey(*e->OdpIndrko, e->OdpNumer)) : QVariant());
            cbWymOdp->setChecked(e->WymOdp);
            m_previousWymIndrko = optionalText(e->WymIndrko);
            m_previousWymNumer = e->WymNumer;
            txtWymOdp->setText(ReplyText(*m_s.database, m_previousWymIndrko, m_previousWymNumer));
        }
        m_previousIndoso = e->Indoso;
        txtUwagi->setPlainText(e->Uwagi);
        m_attachments = attachments;
        showAttachments();
        // ArrangeForRegister hides the receipt controls; they come back only for an opened entry
        // in a register that records receipts.
        if (m_reg.Akceptacja) {
            cbAkceptacja->show();
            labAkceptacja->show();
            cbAkceptacja->setChecked(!e->Akceptacja.isEmpty());
            labAkceptacja->setText(e->Akceptacja);
            // A receipt stamped by another user cannot be taken back.
            cbAkceptacja->setEnabled(e->Akceptacja.isEmpty() || e->Akceptacja.left(2) == m_s.userSymbol);
        }
        lists::DataChangedSet(*this, false);
        m_changed = false;
        // With no remarks to show but attachments present, the attachments page opens first.
        if (txtUwagi->toPlainText().isEmpty() && !m_attachments.items.isEmpty())
            tabUwagi->setCurrentIndex(2);
    } catch (const std::exception &) {
        report(QStringLiteral("PoprawKVKOR"));
        // A fill that breaks off half-way is wiped and becomes an empty new entry, so a partly
        // filled form does not remain as a correction of the stored one.
        m_mode = shell::EditorMode::New;
        ResetForNext();
    }
    return true;
}

// ---- companions ----

void dokKVKOR::LoadDepartmentMail()
{
    QHash<qint32, QString> addresses;
    m_s.database->forEachRow(QStringLiteral("SELECT Indkom, EMail FROM swkom ORDER BY Indkom"), {}, [&addresses](const QList<QVariant> &r) {
        addresses.insert(r.at(0).toInt(), r.at(1).toString());
        return true;
    });
    // The addresses are collected apart and replace the old ones only when some were read; a
    // failed or empty read keeps the earlier set.
    if (!addresses.isEmpty())
        m_departmentAddresses = addresses;
}

// Offers the notice only for incoming registers and for a department whose address contains "@".
// For a new or duplicated entry the box is then ticked at once; for a correction it can be used
// but starts off. An unknown department has an empty address and so turns it off.
void dokKVKOR::departmentChanged()
{
    markChanged();
    if (m_reg.rodzaj != u"O")
        return;
    const QVariant id = cmbIndkom->Value();
    const bool address = !id.isNull() && m_departmentAddresses.value(id.toInt()).contains(u'@');
    cbMail->setChecked(address && m_mode != shell::EditorMode::Edit);
    cbMail->setEnabled(address);
}

void dokKVKOR::FillReplyCombo()
{
    if (!m_reg.Odpowiedz)
        return;
    try {
        const ReplyComboQuery q = replyComboQuery(m_reg.rodzaj, m_currentIndkon);
        cmbOdpowiedz->setSql(q.sql, q.params);
        cmbOdpowiedz->Refresh();
    } catch (const std::exception &) {
        // the list stays as it was
    }
}

// Ticking fills the kinds and, through serialKindChanged, the groups and the count. Unticking
// empties all three, and either way the entry is marked as changed.
void dokKVKOR::serialClicked(bool ticked)
{
    enable(cmbSeriaRodzaj, ticked);
    enable(cmbSeriaGrupa, ticked);
    if (ticked) {
        // A value list: its entries come from the text, not from the database.
        cmbSeriaRodzaj->setSql(QStringLiteral("LIST K;Kontrahentów|P;Przedstawicieli kontrahentów"));
        cmbSeriaRodzaj->Refresh();
        serialKindChanged();
    } else {
        cmbSeriaRodzaj->Clear();
        cmbSeriaGrupa->Clear();
        txtLiczba->clear();
    }
    markChanged();
}

void dokKVKOR::serialKindChanged()
{
    if (!cbcykl->isChecked())
        return;
    const QString kind = cmbSeriaRodzaj->Value().toString();
    try {
        // Any kind other than "K", an empty one included, takes the groups of representatives.
        cmbSeriaGrupa->setSql(kind == u"K" ? QStringLiteral("SELECT Indgko, Nazwa FROM swgko ORDER BY Nazwa")
                                           : QStringLiteral("SELECT Indgpk, Nazwa FROM swgpk ORDER BY Nazwa"));
        cmbSeriaGrupa->Refresh();
    } catch (const std::exception &) {
        // Without the groups the count is of every recipient of the kind.
        cmbSeriaGrupa->Clear();
        core::ErrorSkipped(windowTitle() + QStringLiteral(":cmbSeriaRodzaj"));
    }
    // Stands after the handler, so the count is worked out again whether or not the groups could
    // be read.
    txtLiczba->setText(QString::number(CountSerialRecipients(*m_s.database, kind, cmbSeriaGrupa->Value())));
}

void dokKVKOR::daysChanged()
{
    const QDate deadline = deadlineFromDays(txtData->date(), cmbDni->currentText());
    // The number of days and the deadline set each other. Each handler blocks the signals of the
    // box it writes to, which keeps the two from calling one another in turn.
    const QSignalBlocker block(txtTermspra);
    if (!txtData->DateText().isEmpty() && !cmbDni->currentText().isEmpty() && deadline.isValid()) {
        txtTermspra->setValue(deadline);
        markChanged();
    } else {
        // An empty date, empty days or a result that is not a valid date clears the deadline.
        txtTermspra->setValue(QVariant());
    }
}

void dokKVKOR::deadlineChanged()
{
    // With no result the days box keeps its text.
    if (const std::optional<qint64> days = daysToDeadline(txtData->date(), txtTermspra->date())) {
        const QSignalBlocker block(cmbDni);
        cmbDni->setEditText(QString::number(*days));
        markChanged();
    }
}

void dokKVKOR::receiptClicked(bool ticked)
{
    // The label is the value that gets saved: gather reads its text, so clearing it on untick
    // removes the receipt from the entry.
    labAkceptacja->setText(ticked ? receiptStamp(m_s.userSymbol, m_s.clock->now()) : QString());
    cmdZapisz->setEnabled(true);
}

// Runs when the focus leaves the date, and skips corrections so that an existing number is not
// replaced.
void dokKVKOR::dateLeft()
{
    if (m_mode == shell::EditorMode::Edit)
        return;
    try {
        // A new date can mean a new number, so an automatic one is fetched again; without a date
        // the box is emptied.
        if (m_reg.NumAuto)
            txtNumer->setText(txtData->DateText().isEmpty() ? QString() : nextNumber());
        // The document's date follows the entry's date only while it is empty; a typed one is
        // kept.
        if (txtDatadok->DateText().isEmpty())
            txtDatadok->setValue(txtData->Value());
    } catch (const std::exception &) {
        // The box keeps its number: the save takes the next number again, or checks the one typed.
        core::ErrorSkipped(windowTitle() + QStringLiteral(":txtData_LostFocus"));
    }
}

void dokKVKOR::openPicker()
{
    if (!m_s.createWindow)
        return;
    shell::showContractorPicker(m_s.windows, m_s.createWindow, this, this, m_currentIndkon);
}

// Takes over the contractor chosen in the picker. If the contractor is not found, the boxes stay
// as they are.
void dokKVKOR::WpiszSWKON(qint32 indkon)
{
    if (viewing())
        return;
    try {
        ui::BusyCursor busy;
        const std::optional<ContractorPick> pick = readContractorPick(*m_s.database, indkon);
        if (!pick)
            return;
        // Has to come before FillReplyCombo, which looks for replies by this id.
        m_currentIndkon = pick->indkon;
        txtNazwa->setPlainText(pick->nazwa);
        txtAdres->setPlainText(pick->address);
        markChanged();
        FillReplyCombo();
        activateWindow();
    } catch (const std::exception &) {
        report(QStringLiteral("WpiszSWKON"));
    }
}

// ---- attachments ----

void dokKVKOR::showAttachments() { shell::showAttachmentView(*lstZrodlo, m_attachments); }

QString dokKVKOR::folder() const { return m_s.documentsFolder ? m_s.documentsFolder() : QString(); }

void dokKVKOR::openAttachment()
{
    if (m_s.desktop)
        shell::ZrodloOtworz(m_attachments, folder(), *m_s.dialogs, *m_s.desktop);
}

// The attachment commands share one pattern: nothing happens while viewing, the entry is marked
// only when the list really changed, and the list is drawn again in either case.
void dokKVKOR::ZrodloNowy()
{
    if (viewing())
        return;
    if (shell::ZrodloNowy(m_attachments, folder(), *m_s.dialogs))
        markChanged();
    showAttachments();
}

void dokKVKOR::ZrodloPlik()
{
    if (viewing())
        return;
    if (shell::ZrodloPlik(m_attachments, folder(), *m_s.dialogs))
        markChanged();
    showAttachments();
}

void dokKVKOR::ZrodloUsun()
{
    if (viewing())
        return;
    // The removal works on `current`, so the selected row is copied there first. Afterwards it
    // returns to -1, because the old index could now point at a different attachment.
    m_attachments.current = lstZrodlo->currentIndex().row();
    if (shell::ZrodloUsun(m_attachments))
        markChanged();
    m_attachments.current = -1;
    showAttachments();
}

void dokKVKOR::renameAttachment()
{
    if (!viewing())
        shell::editAttachmentName(*lstZrodlo);
}

void dokKVKOR::scan()
{
    if (!m_s.createWindow || viewing())
        return;
    // The dialog runs its own event loop and may be destroyed during it. The guarded pointer then
    // becomes null, which is checked before the path is read.
    QPointer<QWidget> window;
    {
        ui::BusyCursor busy;
        window = m_s.createWindow(QStringLiteral("dlgScaner"), this);
    }
    auto *dialog = dynamic_cast<shell::ScanDialog *>(window.data());
    // A window of another type is of no use for scanning and is deleted at once; deleting a null
    // pointer does nothing.
    if (!dialog) {
        delete window.data();
        return;
    }
    dialog->setNazwaPlik(scanFileName(m_reg.Indrko, txtNumer->text(), txtNumdok->text(), int(m_attachments.items.size())));
    dialog->showModal();
    const QString path = window ? dialog->plikSkan() : QString();
    delete window.data();
    if (!path.isEmpty() && shell::ZrodloDodajPlik(path, m_attachments, folder(), *m_s.dialogs))
        markChanged();
    showAttachments();
}

// ---- saving and closing ----

KorEntryForm dokKVKOR::gather() const
{
    // Takes a snapshot of the controls without checking it; the checks are left to the save.
    // ZapiszDokument goes on using the same snapshot after the save.
    KorEntryForm f;
    f.correction = m_mode == shell::EditorMode::Edit;
    f.changed = m_changed;
    f.controlsChanged = lists::DataChangedGet(*this);
    KorEntry &e = f.entry;
    e.Numer = txtNumer->text();
    e.Data = txtData->date();
    e.Numdok = txtNumdok->text();
    e.Datadok = txtDatadok->date();
    e.Dotyczy = txtDotyczy->currentText();
    e.Wymwyj = cbWymwyj->isChecked();
    e.Indkom = cmbIndkom->Value().isNull() ? 0 : cmbIndkom->Value().toInt();
    e.Kopie = lstKopie->Value();
    e.Termspr = txtTermspra->date();
    e.Dataspr = txtDataspra->date();
    // These boxes go through `boxText` so that the no-break spaces in an address survive being
    // saved.
    e.Nazkon = boxText(txtNazwa);
    e.Adrkon = boxText(txtAdres);
    e.Uwagi = boxText(txtUwagi);
    e.Wartosc = moneyOf(txtWartosc);
    if (const std::optional<Money> weight = moneyOf(txtWaga))
        e.Waga = weight->toDouble();
    e.Pobranie = moneyOf(txtPobranie);
    e.NumNad = txtNumnad->text();
    e.Oplata = moneyOf(txtOplata);
    if (!cmbIndrpp->Value().isNull())
        e.Indrpp = cmbIndrpp->Value().toInt();
    e.WymOdp = cbWymOdp->isChecked();
    e.Akceptacja = labAkceptacja->text();
    f.currentIndkon = m_currentIndkon;
    f.replyKey = cmbOdpowiedz->Value().isNull() ? QString() : cmbOdpowiedz->Value().toString();
    // The number under which the entry was opened, needed to find it when the user has typed a
    // different one. It is empty for a new entry.
    f.staryNumer = m_previousNumber;
    f.loaded = m_loaded;
    f.attachments = m_attachments;
    // The tick alone is not enough. The tab is hidden for incoming registers and for opened or
    // duplicated entries, and a tick left on a hidden tab must not start a serial mailing.
    f.serial.on = cbcykl->isChecked() && tabAdres->isTabVisible(1) && m_mode != shell::EditorMode::Edit;
    f.serial.rodzaj = cmbSeriaRodzaj->Value().toString();
    f.serial.group = cmbSeriaGrupa->Value();
    f.serial.count = txtLiczba->text();
    return f;
}

// Returns true when the save succeeded, and saveClicked and closeEvent rely on this before they
// let the window go. A false result leaves the typed values in place.
bool dokKVKOR::ZapiszDokument()
{
    const KorEntryForm form = gather();
    KorSaveServices s;
    s.database = m_s.database;
    s.catalog = m_s.catalog;
    s.dialogs = m_s.dialogs;
    s.userSymbol = m_s.userSymbol;
    s.readOnly = m_s.readOnly && m_s.readOnly(m_reg.Indrko);
    s.editOwnOnly = m_s.editOwnOnly && m_s.editOwnOnly();
    s.now = m_s.clock->now();
    s.clock = m_s.clock;
    s.openDepartments = [this] {
        if (m_s.command)
            m_s.command(QStringLiteral("mnuSloKomorki"));
    };
    s.errorShow = [this] {
        // The window is shown before the error is reported, in case it is hidden at that moment.
        show();
        report(QStringLiteral("ZapiszDokument"));
    };
    s.numbering = numbering();
    // Qt keeps override cursors on a stack, so each call with true needs one with false.
    s.hourglass = [](bool on) {
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    };
    // The qualified name is required: inside the class, the plain name would find this method and
    // not the save function.
    const KorSaveResult result = registers::ZapiszDokument(s, m_reg, form);
    // Taken over before the result is checked, so a second attempt starts from the version that
    // this one returned.
    m_loaded = result.loaded;
    switch (result.focus) {
    case KorSaveFocus::Numer: txtNumer->setFocus(); break;
    case KorSaveFocus::Data: txtData->setFocus(); break;
    case KorSaveFocus::Dotyczy: txtDotyczy->setFocus(); break;
    case KorSaveFocus::None: break;
    }
    // The list is asked to refresh the row of the number the entry had when it was opened, not the
    // number now in the box.
    if (result.moved && m_s.windows && !m_parentList.isEmpty()) {
        if (auto *list = m_s.windows->findAs<shell::Kartoteka>(m_parentList))
            list->KarRefreshRow(QStringLiteral("Popraw"), form.staryNumer);
    }
    // The editor stays as it is, with what was typed, in the register it was opened in; one
    // saved since and still active is taken as stored now, for a save again to write into it.
    if (result.registerGone && m_s.state) {
        m_s.state->refreshRegisterChoosers(this);
        if (m_s.state->KorRejestr.Indrko == m_reg.Indrko)
            takeRegister();
    }
    if (!result.ok)
        return false;
    // A save can succeed without writing anything; then there is no row to refresh, no notice to
    // send and nothing to clear.
    if (result.written)
        afterSave(result, form);
    return true;
}

void dokKVKOR::afterSave(const KorSaveResult &result, const KorEntryForm &form)
{
    lists::DataChangedSet(*this, false);
    // The saved number may differ from the one in the box. It goes in before the notice is sent,
    // because sendNotice reads the boxes.
    txtNumer->setText(result.number);
    try {
        if (m_s.windows && !m_parentList.isEmpty()) {
            if (auto *list = m_s.windows->findAs<shell::Kartoteka>(m_parentList))
                list->KarRefreshRow(result.mode, result.number);
        }
        // Serial mailings send no notice. The box must also be visible, which rules out outgoing
        // registers, where it is hidden.
        if (!form.serial.on && cbMail->isVisible() && cbMail->isChecked())
            sendNotice();
    } catch (const std::exception &) {
        // the entry stays saved
    }
    // Must stay after the notice, which needs the entry's data still in the controls.
    ResetForNext();
    m_changed = false;
    m_tag = result.mode;
    // Sets the mode from what was saved, since the reset has just turned a correction into `New`.
    // A saved duplicate becomes `New` as well, so the next entry is an ordinary one.
    m_mode = result.mode == u"Popraw" ? shell::EditorMode::Edit : shell::EditorMode::New;
}

void dokKVKOR::sendNotice()
{
    ui::BusyCursor busy;
    KorNoticeInput in;
    in.number = txtNumer->text();
    in.data = txtData->DateText();
    in.numdok = txtNumdok->text();
    in.datadok = txtDatadok->DateText();
    in.subject = txtDotyczy->currentText();
    in.nazwa = boxText(txtNazwa);
    in.address = boxText(txtAdres);
    in.uwagi = boxText(txtUwagi);
    in.wartosc = txtWartosc->NumberText();
    for (const shell::Attachment &a : m_attachments.items)
        in.attachments << a.plik;
    const QVariant department = cmbIndkom->Value();
    // With no department chosen the recipient stays empty.
    in.recipient = department.isNull() ? QString() : m_departmentAddresses.value(department.toInt());
    in.documentsFolder = folder();
    if (m_s.emailTemplate) {
        in.templateBody = m_s.emailTemplate(QStringLiteral("Tresc"));
        in.templateSubject = m_s.emailTemplate(QStringLiteral("Temat"));
    }
    sendKorNotice({*m_s.dialogs, *m_s.desktop}, buildKorNotice(in, m_s.mailRoute ? m_s.mailRoute() : QString()));
}

void dokKVKOR::saveClicked()
{
    // The button's state is checked again, so a call that does not come from a click on it cannot
    // save when saving is off.
    if (!cmdZapisz->isEnabled() || !ZapiszDokument())
        return;
    const QString keepOpen = m_s.nieZamykaj ? m_s.nieZamykaj() : QStringLiteral("0");
    // The window stays open for another entry only if the setting is something other than "0" and
    // the entry was not a correction. `m_tag` was updated by afterSave to what was actually saved.
    if (keepOpen != u"0" && m_tag != u"Popraw")
        ResetForNext();
    else
        close();
}

// The question itself is asked in closeEvent; false means that the window stayed open.
bool dokKVKOR::closeWithQuestion() { return close(); }

void dokKVKOR::BaseChange()
{
    // Clearing the mark first lets the window close without a question, and unsaved input is
    // dropped.
    m_changed = false;
    close();
}

// With unsaved changes, Yes closes only if the save succeeds, No closes without saving, and any
// other answer keeps the window open. After an accepted close the focus returns to the list that
// opened the editor.
void dokKVKOR::closeEvent(QCloseEvent *event)
{
    if (m_changed) {
        switch (m_s.dialogs->message(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"), QString(), ui::Buttons::YesNoCancel,
                                     ui::Icon::Question, ui::Button::Yes)) {
        case ui::Button::Yes:
            if (!ZapiszDokument()) {
                event->ignore();
                return;
            }
            break;
        case ui::Button::No: break;
        default: event->ignore(); return;
        }
    }
    event->accept();
    if (m_s.windows && !m_parentList.isEmpty()) {
        if (QWidget *list = m_s.windows->find(m_parentList))
            list->setFocus();
    }
}

bool dokKVKOR::eventFilter(QObject *watched, QEvent *event)
{
    // The focus can move between the parts of the date field, so a loss of focus counts only once
    // it has left the field altogether.
    if (watched == txtData && event->type() == QEvent::FocusOut && !controls::stillInField(*txtData))
        dateLeft();
    // A tab chosen by its letter takes the focus to its first field.
    if (event->type() == QEvent::Shortcut) {
        for (QTabWidget *tabs : {tabAdres, tabUwagi}) {
            // The filter sees the shortcut before the tab bar does. The zero timer puts the focus
            // change off until the new page is current, and using the editor as its context
            // cancels it if the editor is deleted first.
            if (watched == tabs->tabBar())
                QTimer::singleShot(0, this, [this, tabs] { focusTabPage(tabs); });
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kv::registers
