/*
 * Runs the editor window for one document of a register. The constructor builds the boxes,
 * connects them and calls Load. After that setDocument fills the window for a new document, a
 * correction or a copy, and ZapiszDokument gathers the boxes into a UpoSaveInput, asks its
 * questions and repeats saveUpoDocument until no question is left. m_register is a copy of the
 * active register, so the editor keeps working in the register it was opened in until takeRegister
 * runs again. m_mode, m_previousNumber and m_loaded together say which stored row a save replaces,
 * if one. m_loading quiets the change handlers while code fills the boxes.
 */
#include "registers/other/dokkvupo.h"

#include "core/current_user.h"
#include "core/email.h"
#include "core/locked_retry.h"
#include "core/rights.h"
#include "lists/dictionary_open.h"
#include "lists/form_helpers.h"
#include "lists/opened_row.h"
#include "lists/view_lock.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/field_focus.h"
#include "platform/db/database.h"
#include "platform/db/error.h"
#include "platform/mail/desktop_mail.h"
#include "platform/richtext/frmrichbox.h"
#include "platform/richtext/rich_text_edit.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/placement.h"
#include "shell/attachment_view.h"
#include "shell/kartoteka.h"
#include "shell/list_fillers.h"
#include "shell/list_fillers_combo.h"
#include "shell/mdi_menu_commands.h"
#include "shell/numbering.h"
#include "shell/scan_dialog.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QShowEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTreeWidget>

namespace kv::registers {

namespace {

constexpr auto kOther = shell::RegisterKind::OtherDocuments;
// Positions of the pages in tabUwagi. Pages are shown and selected by these numbers, so they must
// follow the order in which the pages are added.
constexpr int kRemarksTab = 0, kContentTab = 1, kSourcesTab = 2;

// The captions and labels of each kind of register.
struct KindLayout {
    const char16_t *caption;  // without the mode
    const char16_t *mark;     // "[Nowe]", "[Nowy]", "[Nowa]"
    const char16_t *person;
    const char16_t *frame;
    // Whether cbMail is offered; a hidden box sends no notice after the save, even when it is
    // ticked.
    bool notice;
    const char16_t *firstDate;
    // Labels txtDatawaz. For two kinds of register the same stored field, Datawaz, carries the
    // date of the document instead of an expiry date.
    const char16_t *secondDate;
    // Whether txtNumdok is shown; a hidden one also leaves its number out of the scan's file name.
    bool ownNumber;
    // Hides or shows the content page and nothing more: the text is loaded and saved for every
    // kind.
    bool content;
};

// Any kind other than O, W and U, an empty one included, gets the layout of a plain document. The
// layouts are static, so the returned reference stays valid after the call.
const KindLayout &kindLayout(const QString &kind)
{
    static const KindLayout o{u"Upoważnienie otrzymane", u"[Nowe]", u"Wystawione, podpisane przez", u"Otrzymano od (kontrahent)",
                              true, u"&Data wystawienia", u"Data ważności", true, false};
    static const KindLayout w{u"Upoważnienie udzielone", u"[Nowe]", u"Przedstawiciel kontrahenta", u"Dla (kontrahent)",
                              false, u"&Data wystawienia", u"Data ważności", false, true};
    static const KindLayout u{u"Umowa", u"[Nowa]", u"Podpisana przez", u"Z (kontrahent)",
                              true, u"Data rejestracji", u"Data dokumentu", true, false};
    static const KindLayout i{u"Dokument", u"[Nowy]", u"Podpisany przez", u"Kontrahent",
                              true, u"Data rejestracji", u"Data dokumentu", true, false};
    if (kind == u"O")
        return o;
    if (kind == u"W")
        return w;
    if (kind == u"U")
        return u;
    return i;
}

}  // namespace

// A dialog to the window manager, as the other editors: it stays in front of the main window that
// owns it.
dokKVUPO::dokKVUPO(UpoServices services, QWidget *parent) : QWidget(parent, Qt::Dialog), m_s(std::move(services))
{
    setObjectName(QStringLiteral("dokKVUPO"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    // The order matters: connectAll and Load need the widgets that build makes. The signals are
    // already connected when Load sets its first values, which is why Load raises m_loading.
    build();
    connectAll();
    Load();
}

ui::DialogService &dokKVUPO::dialogs() const { return *m_s.dialogs; }
qint32 dokKVUPO::registerId() const { return m_register.Indrup; }
QString dokKVUPO::registerKind() const { return m_register.rodzaj; }

// Without a shell state the editor works on a default register instead of failing.
void dokKVUPO::takeRegister() { m_register = m_s.state ? m_s.state->UpoRejestr : shell::OtherRegister{}; }
QString dokKVUPO::userSymbol() const { return m_s.user ? m_s.user->Indoso : QString(); }

void dokKVUPO::enable(QWidget *control, bool on) { lists::ControlEnable(*control, on, m_s.readOnlyBackground); }

void dokKVUPO::showError(const QString &procedure)
{
    if (m_s.errorShow)
        m_s.errorShow(windowTitle() + u':' + procedure);
}

// The callbacks capture this editor, so the report may be used no longer than the window lives.
shell::NumberingReport dokKVUPO::report() const
{
    shell::NumberingReport r;
    // The error arrives as a plain argument. It is thrown and caught again so that errorShow runs
    // inside a handler, as it does when showError is called from a catch block.
    r.error = [this](const QString &procedure, const db::Error &error) {
        try {
            throw error;
        } catch (const std::exception &) {
            if (m_s.errorShow)
                m_s.errorShow(procedure);
        }
    };
    r.warning = [this](const QString &message) {
        dialogs().message(message, m_s.title, ui::Buttons::Ok, ui::Icon::Warning);
    };
    return r;
}

void dokKVUPO::Load()
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    takeRegister();
    try {
        // Without a readOnly callback the register counts as writable and the button stays
        // enabled.
        cmdZapisz->setEnabled(!(m_s.readOnly && m_s.readOnly(registerId())));
        cmbIndkom->setDatabase(m_s.database);
        cmbIndkom->Refresh();
        cmbIndszu->setDatabase(m_s.database);
        shell::NumerSzablonOdczyt(*m_s.database, kOther, registerId(), m_numberTemplate);
        // The date goes in before ArrangeForRegister, because UstawNumer proposes the next number
        // for the date shown in txtData.
        txtData->setValue(m_s.clock->today());
        ArrangeForRegister();
        loadDepartmentMail();
        // Scanning is offered only where a window factory for the scanner dialog is registered;
        // otherwise scan would have nothing to open.
        cmdSkanerDodaj->setEnabled(m_s.createWindow && m_s.windows && m_s.windows->factory(QStringLiteral("dlgScaner")));
    } catch (const std::exception &) {
        showError(QStringLiteral("Load"));
    }
    lists::DataChangedSet(*this, false);
    m_fieldsChanged = true;
}

void dokKVUPO::newCaption()
{
    const KindLayout &k = kindLayout(registerKind());
    setWindowTitle(QString::fromUtf16(k.caption) + u' ' + QString::fromUtf16(k.mark));
}

void dokKVUPO::ArrangeForRegister()
{
    takeRegister();
    const KindLayout &k = kindLayout(registerKind());
    newCaption();
    labOsoba->setText(QString::fromUtf16(k.person));
    fraKontrahent->setTitle(QString::fromUtf16(k.frame));
    cbMail->setVisible(k.notice);
    labData->setText(QString::fromUtf16(k.firstDate));
    labDatawaz->setText(QString::fromUtf16(k.secondDate));
    labNumdok->setVisible(k.ownNumber);
    txtNumdok->setVisible(k.ownNumber);
    tabUwagi->setTabVisible(kContentTab, k.content);
    const bool forwarded = m_register.Przekaz;
    labIndkom->setText(forwarded ? QStringLiteral("Przekazano do") : QStringLiteral("Otrzymano od"));
    // Only the templates the register allows; Refresh keeps them after the dictionary changes.
    const QString &allowed = m_register.Dokumenty;
    // Semicolons on both sides make the match exact. With the allowed list "3;12;" the searched
    // text is ";3;12;", which contains ";3;" and ";12;" but not ";1;" or ";2;". The last entry is
    // found only if the list ends with a semicolon, and an empty list allows no template.
    cmbIndszu->setSql(QStringLiteral("SELECT Indszu, nazwa FROM swszu WHERE instr(';' || ?, ';' || Indszu || ';') > 0 "
                                     "ORDER BY nazwa"),
                      {allowed});
    try {
        cmbIndszu->Refresh();
    } catch (const std::exception &) {
        showError(QStringLiteral("ArrangeForRegister"));
    }
    // The mode is set before UstawNumer, which proposes no number for a correction. With the
    // previous number cleared as well, the editor stands on a new document with no row to replace.
    m_mode = shell::EditorMode::New;
    m_previousNumber.clear();
    UstawNumer();
    fraZatwierdzam->setVisible(m_register.Zatwierdzanie);
    LoadStartValues();
}

void dokKVUPO::LoadStartValues()
{
    const UpoStartValues start = registers::LoadStartValues(*m_s.database, registerId());
    cmbIndszu->setValue(start.Startszu);
    // Refilling the subject list must not lose what was typed, so the text is put aside and
    // restored at the end. The blocker keeps the refill from being taken for a change made by the
    // user.
    const QString text = txtDotyczy->currentText();
    const QSignalBlocker blocker(txtDotyczy);
    txtDotyczy->clear();
    QStringList subjects = start.subjects;
    subjects.sort(Qt::CaseInsensitive);
    txtDotyczy->addItems(subjects);
    // Filling an empty combo box selects its first entry; this takes the selection back so that no
    // subject is chosen for the user.
    txtDotyczy->setCurrentIndex(-1);
    txtDotyczy->setEditText(text);
}

void dokKVUPO::loadDepartmentMail()
{
    try {
        const QHash<qint32, QString> mail = registers::LoadDepartmentMail(*m_s.database);
        // An empty answer leaves the addresses read earlier in place, and a failure is reported
        // here without stopping Load.
        if (!mail.isEmpty())
            m_departmentEmail = mail;
    } catch (const std::exception &) {
        showError(QStringLiteral("LoadDepartmentMail"));
    }
}

// Reads the register's numbering rules and proposes the next number for the date in txtData. A
// register without automatic numbering gets an empty box, and a correction keeps its number. The
// number shown is a proposal: the save may store the document under another one and returns it in
// its result.
void dokKVUPO::UstawNumer()
{
    try {
        shell::NumerSzablonOdczyt(*m_s.database, kOther, registerId(), m_numberTemplate);
        if (m_mode != shell::EditorMode::Edit)
            txtNumer->setText(m_numberTemplate.NumAuto ? shell::NumerNastepny(*m_s.database, kOther, registerId(), txtData->date())
                                                : QString());
    } catch (const std::exception &) {
        // The box keeps what it shows.
    }
    // A register that does not number automatically leaves the number to the user.
    enable(txtNumer, m_numberTemplate.NumEdycja || !m_numberTemplate.NumAuto);
}

// Keeps the RTF in m_content beside the view. gather and editContent work from m_content, so
// txtTresc is a display and its own text is not read back; content must be changed through this
// method to be saved.
void dokKVUPO::setContent(const QString &rtf)
{
    m_content = rtf;
    txtTresc->setRtf(rtf);
}

void dokKVUPO::templateChanged()
{
    if (cmbIndszu->BlockClick())
        return;
    setContent(TemplateText(*m_s.database, cmbIndszu->Value()));
    // The content is the bare template again, so its "@" fields are to be filled at the save
    // (fillContent is the opposite of m_editing).
    m_editing = false;
}

void dokKVUPO::fieldChanged()
{
    if (!m_loading)
        m_fieldsChanged = true;
}

void dokKVUPO::stamp(QCheckBox *box, QLabel *label)
{
    // While code ticks the boxes, the label takes its text from the stored row or is cleared, not
    // from the current user and clock.
    if (m_loading)
        return;
    label->setText(box->isChecked() ? upoApprovalStamp(userSymbol(), m_s.clock->now())
                                    : QString());
}

bool dokKVUPO::setDocument(const QVariant &key, const shell::OpenerRow &shown)
{
    // Opened again after the active register changed (the one it held may have been deleted, or
    // saved since).
    if (m_s.state && (m_s.state->UpoRejestr.Indrup != m_register.Indrup || m_s.state->UpoRejestr.stored != m_register.stored))
        layOutForActiveRegister();
    switch (m_mode) {
    case shell::EditorMode::New:
        // Today's date is set before the reset, because ResetForNext carries the date over and
        // proposes a number for it.
        txtData->setValue(m_s.clock->today());
        ResetForNext();
        ArrangeForRegister();
        lists::DataChangedSet(*this, false);
        // cmdZapisz_Click reads this tag after a save: "Popraw" closes the window, while "Nowy"
        // may leave it open for the next document.
        m_tag = QStringLiteral("Nowy");
        break;
    case shell::EditorMode::Edit:
        if (!PoprawKVUPO(key.toString(), shown))
            return false;
        m_tag = QStringLiteral("Popraw");
        break;
    case shell::EditorMode::Duplicate: {
        if (!PoprawKVUPO(key.toString(), shown))
            return false;
        // A copy is loaded as a correction and then cut off from its original. The mode makes the
        // save treat it as new, and with the number and version cleared there is no row to replace
        // and no other user's save to compare with. UstawNumer must come after the mode and the
        // date, since it uses both.
        m_mode = shell::EditorMode::New;
        m_tag = QStringLiteral("Nowy");
        m_previousNumber.clear();
        m_loaded = {};
        m_currentIndoso = userSymbol();
        {
            // A copy is nobody's approved document: both stamps start clear.
            const QScopedValueRollback<bool> loading(m_loading, true);
            for (QCheckBox *b : {cbZatwMer, cbZatwZap}) {
                b->setChecked(false);
                // Loading may have disabled the box of a stamped document for a user who is not an
                // administrator, and the copy has to be approvable again.
                b->setEnabled(true);
            }
            labZatwMer->clear();
            labZatwzap->clear();
        }
        txtData->setValue(m_s.clock->today());
        newCaption();
        UstawNumer();
        break;
    }
    }
    // The lock comes last, once the boxes hold the document.
    if (m_s.readOnly && m_s.readOnly(registerId()))
        lockForViewing();
    return true;
}

bool dokKVUPO::viewing() const { return lists::lockedForViewing(*this); }

void dokKVUPO::lockForViewing()
{
    lists::lockForViewing(*this, *lstZrodlo, {cmdZamknij, cmdZrodloPodglad, txtTresc}, m_s.readOnlyBackground);
}

// Works in two stages. First the row, its document and its attachments are read into locals, so a
// failed read or a row that is not opened returns false with the boxes untouched. Then the editor
// is reset and filled from the locals, with m_loading raised so that the change handlers stay
// quiet.
bool dokKVUPO::PoprawKVUPO(const QString &number, const shell::OpenerRow &shown)
{
    std::optional<lists::StoredRow> stored;
    std::optional<UpoDocument> d;
    shell::AttachmentList files;
    try {
        stored = lists::loadOpenedRow(
            *m_s.database, dialogs(), upoDocumentVersions(), lists::RowKind::Document, registerId(), number, shown,
            [&](const lists::StoredRow &) {
                d = readUpoDocument(*m_s.database, registerId(), number);
                // The row can be found and its document still be missing; the throw sends that
                // case down the same reported path as a database error.
                if (!d)
                    throw db::Error(db::ErrorCode::NoCurrentRecord, QStringLiteral("Brak dokumentu ") + number);
                files = shell::readAttachments(*m_s.database, {QStringLiteral("KVUPO"), registerId(), d->Numer, 0});
            });
    } catch (const std::exception &) {
        showError(QStringLiteral("PoprawKVUPO"));
        return false;
    }
    if (!stored)
        return false;
    try {
        ResetForNext();
        const KindLayout &k = kindLayout(registerKind());
        setWindowTitle(QString::fromUtf16(k.caption) + QStringLiteral(" [Poprawa]"));
        m_mode = shell::EditorMode::Edit;
        // Set after ResetForNext, which clears it. The save compares this version with the stored
        // row to notice that another user saved, moved or deleted the document meanwhile.
        m_loaded = stored->version;
        const QScopedValueRollback<bool> loading(m_loading, true);
        txtNumer->setText(d->Numer);
        // The key of the stored row, kept apart from txtNumer: if the user changes number 5 to 7,
        // the save still finds the row to replace under 5.
        m_previousNumber = d->Numer;
        txtData->setValue(d->Data);
        txtNumdok->setText(d->Numdok);
        // A document without a second date gets an empty box, not an invalid date.
        txtDatawaz->setValue(d->Datawaz.isValid() ? QVariant(d->Datawaz) : QVariant());
        txtDotyczy->setEditText(d->Dotyczy);
        cmbIndkom->setValue(d->Indkom);
        if (d->Indkon > 0) {
            m_currentContractor = d->Indkon;
            shell::ComboBoxEntries entries(*cmbOsoba);
            shell::WypelnijPrzedstawicieli(entries, d->Indkon, *m_s.database);
        }
        // The stored person goes in after the list of representatives is filled, so that filling
        // cannot replace it. The name need not be in that list.
        cmbOsoba->setEditText(d->Osokon);
        txtNIP->setText(d->Idekon);
        txtNazwa->setPlainText(d->Nazkon);
        txtAdres->setPlainText(d->Adrkon);
        {
            // Without the block, choosing the stored template would run templateChanged and swap
            // the document's own content for the template's text.
            const controls::BlockClickScope block(*cmbIndszu);
            cmbIndszu->setValue(d->Indszu);
        }
        // Every kind keeps its content, also where the tab "Treść" is not shown.
        m_editing = d->Edycja;
        setContent(d->Tresc);
        m_currentIndoso = d->Indoso;
        txtUwagi->setPlainText(d->Uwagi);
        if (m_register.Zatwierdzanie) {
            const bool admin = m_s.user && m_s.user->Admin;
            const std::pair<QCheckBox *, std::pair<QLabel *, QString>> stamps[] = {
                {cbZatwMer, {labZatwMer, d->ZatwMer}}, {cbZatwZap, {labZatwzap, d->ZatwZap}}};
            for (const auto &[box, label] : stamps) {
                box->setChecked(!label.second.isEmpty());
                label.first->setText(label.second);
                // A box without a stamp is open to the user, while a stamped one can be changed by
                // an administrator only.
                box->setEnabled(label.second.isEmpty() || admin);
            }
        }
        setFiles(files);
        // The state isChanged compares the attachments with; without it a freshly opened document
        // with files would count as changed.
        m_loadedFiles = files;
        lists::DataChangedSet(*this, false);
        // With no remarks to read and files attached, the editor opens on the attachments.
        if (txtUwagi->toPlainText().isEmpty() && !m_files.items.isEmpty())
            tabUwagi->setCurrentIndex(kSourcesTab);
        m_fieldsChanged = false;
    } catch (const std::exception &) {
        showError(QStringLiteral("PoprawKVUPO"));
        ResetForNext();
    }
    return true;
}

// Empties the editor for another document but keeps the date, so a series of documents can be
// entered under one day. The mode is left as it was; callers set it themselves.
void dokKVUPO::ResetForNext()
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    m_fieldsChanged = false;
    m_editing = false;
    m_previousNumber.clear();
    m_loaded = {};
    m_currentContractor = 0;
    m_currentIndoso = userSymbol();
    // Taken before FormClear empties the boxes and put back before UstawNumer, which needs it to
    // propose the number.
    const QVariant date = txtData->Value();
    try {
        lists::FormClear(*this);
    } catch (const std::exception &) {
        // The boxes keep what they hold.
    }
    labZatwMer->clear();
    labZatwzap->clear();
    for (QCheckBox *b : {cbZatwMer, cbZatwZap})
        b->setEnabled(true);
    setContent(QString());
    setFiles({});
    m_loadedFiles = {};
    txtData->setValue(date);
    UstawNumer();
    // Comes last, because clearing and refilling the boxes above must not leave the empty editor
    // marked as changed.
    lists::DataChangedSet(*this, false);
}

void dokKVUPO::setFiles(const shell::AttachmentList &files)
{
    m_files = files;
    showFiles();
}

void dokKVUPO::showFiles() { shell::showAttachmentView(*lstZrodlo, m_files); }

// Like the other attachment commands, this changes m_files and then redraws lstZrodlo from it. The
// list widget is a view; the save takes the attachments from m_files.
void dokKVUPO::ZrodloNowy()
{
    if (viewing())
        return;
    if (shell::ZrodloNowy(m_files, m_s.documentsFolder, dialogs()))
        m_fieldsChanged = true;
    showFiles();
}

void dokKVUPO::ZrodloUsun()
{
    if (viewing() || !m_files.hasSelection())
        return;
    if (shell::ZrodloUsun(m_files))
        m_fieldsChanged = true;
    showFiles();
}

void dokKVUPO::renameAttachment()
{
    if (!viewing())
        shell::editAttachmentName(*lstZrodlo);
}

void dokKVUPO::ZrodloPlik()
{
    if (viewing())
        return;
    if (shell::ZrodloPlik(m_files, m_s.documentsFolder, dialogs()))
        m_fieldsChanged = true;
    showFiles();
}

QString dokKVUPO::scanName() const
{
    // isVisibleTo tells whether the register's layout hides the box, whether or not the window
    // itself is on screen. The last argument is the count of files already attached: with two
    // attached, 2 is passed.
    return upoScanFileName(registerId(), txtNumer->text(), txtNumdok->isVisibleTo(this) ? txtNumdok->text() : QString(),
                        int(m_files.items.size()));
}

void dokKVUPO::scan()
{
    if (!m_s.createWindow || viewing())
        return;
    QString file;
    {
        ui::BusyCursor busy;
        // The window has this editor as parent but is owned by the pointer, so it is destroyed at
        // the end of the block, before the scanned file is attached.
        std::unique_ptr<QWidget> window(m_s.createWindow(QStringLiteral("dlgScaner"), this));
        auto *dialog = dynamic_cast<shell::ScanDialog *>(window.get());
        if (!dialog)
            return;
        dialog->setNazwaPlik(scanName());
        // The wait cursor covers the creation of the dialog and must be gone before the user works
        // in it.
        busy.restore();
        dialog->showModal();
        file = dialog->plikSkan();
    }
    // An empty path means there is no scan to attach.
    if (!file.isEmpty() && shell::ZrodloDodajPlik(file, m_files, m_s.documentsFolder, dialogs()))
        m_fieldsChanged = true;
    showFiles();
}

void dokKVUPO::openPicker()
{
    if (!m_s.createWindow || viewing())
        return;
    shell::showContractorPicker(m_s.windows, m_s.createWindow, this, this, m_currentContractor);
}

// Copies the contractor's name, identifier and address into the document's boxes, from where
// gather saves them with the document. An identifier that is not found changes nothing.
void dokKVUPO::WpiszSWKON(qint32 indkon)
{
    if (viewing())
        return;
    try {
        ui::BusyCursor busy;
        const std::optional<UpoContractor> c = readUpoContractor(*m_s.database, indkon);
        if (!c)
            return;
        m_currentContractor = c->Indkon;
        txtNazwa->setPlainText(c->Nazwa);
        txtNIP->setText(c->identifier);
        txtAdres->setPlainText(c->address);
        // Refilling the representatives may replace the person already typed, so the text is kept
        // and put back.
        const QString person = cmbOsoba->currentText();
        shell::ComboBoxEntries entries(*cmbOsoba);
        shell::WypelnijPrzedstawicieli(entries, c->Indkon, *m_s.database);
        cmbOsoba->setEditText(person);
    } catch (const std::exception &) {
        showError(QStringLiteral("WpiszSWKON"));
    }
}

void dokKVUPO::openDictionary(const QString &name)
{
    if (!m_s.windows || !m_s.createWindow)
        return;
    lists::SlownikOpen(name, this, QString(), m_s.user ? m_s.user->Poziom : QString(), *m_s.windows,
                       [this, name](QWidget *owner) { return m_s.createWindow(name, owner); });
}

// Takes the values from the boxes as they stand now. editContent fills the text with them for
// editing, and ZapiszDokument hands them to the save.
PlaceholderValues dokKVUPO::placeholders() const
{
    PlaceholderValues v;
    v.DataAktualna = m_s.clock->today();
    v.UpowaznienieDataWaznosci = txtDatawaz->date();
    v.UpowaznienieData = txtData->date();
    v.UpowaznienieNumer = txtNumer->text();
    v.KontrahentPrzedstawiciel = cmbOsoba->currentText();
    v.KontrahentNazwa = txtNazwa->toPlainText();
    v.KontrahentAdres = txtAdres->toPlainText();
    v.KontrahentNIP = txtNIP->text();
    v.UzytkownikNazwa = m_s.user ? m_s.user->ImieNazwisko : QString();
    return v;
}

// Edits a copy of the content. With a callback given, its answer decides whether the text is
// accepted; otherwise the window is shown and sets Zapisz itself.
void dokKVUPO::editContent(const std::function<bool(QWidget &window)> &edit)
{
    if (viewing())
        return;
    std::unique_ptr<richtext::frmRichBox> window;
    {
        ui::BusyCursor busy;
        window = std::make_unique<richtext::frmRichBox>(this, dialogs(), m_s.documentsFolder);
        // The fields are filled in the copy alone. If the user cancels, m_content still holds its
        // "@" fields for the save to fill.
        window->setText(FillPlaceholders(m_content, placeholders()));
    }
    if (edit)
        window->Zapisz = edit(*window);
    else
        window->exec();
    if (window->Zapisz) {
        setContent(window->Text());
        txtTresc->setProperty("DataChanged", true);
        // From here the text is the user's own: the save stores it as given, and a later change of
        // a field no longer reaches it by itself.
        m_editing = true;
        // The text was just filled from the present boxes. Clearing the mark means a correction
        // asks about replacing the content only if a field changes after this point.
        m_fieldsChanged = false;
    }
    // The window is destroyed first, so that activateWindow finds no child window left in front of
    // the editor.
    window.reset();
    activateWindow();
}

bool dokKVUPO::isChanged() const
{
    // A change of the attached files counts as well.
    return lists::DataChangedGet(*this) || m_files.items != m_loadedFiles.items;
}

UpoDocument dokKVUPO::gather() const
{
    UpoDocument d;
    d.Numer = txtNumer->text();
    d.Data = txtData->date();
    d.Numdok = txtNumdok->text();
    d.Datawaz = txtDatawaz->date();
    d.Dotyczy = txtDotyczy->currentText();
    d.Indkom = cmbIndkom->Value();
    d.Indszu = cmbIndszu->Value();
    d.Indkon = m_currentContractor;
    d.Osokon = cmbOsoba->currentText();
    d.Idekon = txtNIP->text();
    d.Nazkon = txtNazwa->toPlainText();
    d.Adrkon = txtAdres->toPlainText();
    d.Tresc = m_content;
    d.Edycja = m_editing;
    // What is stored is the stamp text of the label, not the tick; an empty label stores no
    // approval.
    d.ZatwMer = labZatwMer->text();
    d.ZatwZap = labZatwzap->text();
    d.Uwagi = txtUwagi->toPlainText();
    // The document goes to the user who saves it, also when another user saved it before.
    d.Indoso = userSymbol();
    return d;
}

void dokKVUPO::refuse(const UpoRefusal &refusal)
{
    using Kind = UpoRefusal::Kind;
    // For Told and Reported the user has already had a message, so no second one is shown.
    if (refusal.kind == Kind::Information || refusal.kind == Kind::Exclamation || refusal.kind == Kind::RegisterDeleted)
        dialogs().message(refusal.text, m_s.title, ui::Buttons::Ok,
                          refusal.kind == Kind::Exclamation ? ui::Icon::Warning : ui::Icon::Information);
    // The editor stays as it is, with what was typed, in the register it was opened in; one
    // saved since and still active is taken as stored now, for a save again to write into it.
    if (refusal.kind == Kind::RegisterDeleted && m_s.state) {
        m_s.state->refreshRegisterChoosers(this);
        if (m_s.state->UpoRejestr.Indrup == m_register.Indrup)
            takeRegister();
    }
    if (refusal.field == UpoField::Date)
        txtData->setFocus();
    else if (refusal.field == UpoField::Number && txtNumer->isEnabled())
        txtNumer->setFocus();
}

// Looks the document up again under the number it was loaded with. A new document, or one without
// a loaded version, has nothing that could be gone.
bool dokKVUPO::goneSinceLoaded() const
{
    if (m_mode != shell::EditorMode::Edit || m_loaded.isNull())
        return false;
    try {
        return lists::deletedSince(m_loaded, readUpoDocumentVersion(*m_s.database, registerId(), m_previousNumber));
    } catch (const std::exception &) {
        // A failed read counts as not gone, so an unchanged document is then left without a save.
        return false;
    }
}

// Returns true when the document was written or there was nothing to write, and false when the
// editor is to stay open with what was typed. The checks come first, then the questions, then the
// save, so nobody is asked about a document that would be refused anyway. After a successful save
// the editor is reset to a new document.
bool dokKVUPO::ZapiszDokument()
{
    // Comes before the test for changes, so a user who may only view is told why even when nothing
    // was altered.
    if (m_s.readOnly && m_s.readOnly(registerId())) {
        refuse({UpoRefusal::Kind::Information, core::viewOnlySaveMessage(), UpoField::None});
        return false;
    }
    // A document moved or deleted since it was loaded is saved, unchanged, so that the save says
    // where it went or asks about it.
    if (!isChanged() && !goneSinceLoaded())
        return true;
    UpoSaveInput in;
    in.Indrup = registerId();
    in.registerName = m_register.nazwa;
    in.registerStored = m_register.stored;
    in.isNew = m_mode != shell::EditorMode::Edit;
    in.staryNumer = m_previousNumber;
    in.loaded = m_loaded;
    in.doc = gather();
    in.files = m_files;
    in.editOwnOnly = m_s.editOwnOnly && m_s.editOwnOnly();
    in.readOnly = m_s.readOnly && m_s.readOnly(registerId());
    in.now = m_s.clock->now();
    try {
        if (const std::optional<UpoRefusal> refusal = checkUpoDocument(*m_s.database, dialogs(), in, report())) {
            refuse(*refusal);
            return false;
        }
        // A document needs a template. Either answer ends the save; Yes also opens the templates
        // command, so that one can be added before saving again.
        if (in.doc.Indszu.isNull() || in.doc.Indszu.toString().isEmpty()) {
            if (dialogs().message(upoNoTemplateQuestion(), m_s.title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) ==
                    ui::Button::Yes &&
                m_s.command)
                m_s.command(QStringLiteral("mnuSloSzaUpo"));
            return false;
        }
        // The questions come before the save takes the write lock.
        const auto agreedEarlier = [this, &in](const QDate &last) {
            if (dialogs().message(upoEarlierDateQuestion(last), m_s.title, ui::Buttons::YesNo, ui::Icon::Question,
                                  ui::Button::No) != ui::Button::Yes) {
                txtData->setFocus();
                return false;
            }
            // Kept for the tries below. Say the document is dated 5 May and the user agreed to a
            // last date of 10 May: a document of 12 May stored meanwhile is asked about again, the
            // one of 10 May is not.
            in.earlierAgreed = last;
            return true;
        };
        if (in.isNew) {
            if (const std::optional<QDate> last = earlierThanLast(*m_s.database, in, report()); last && !agreedEarlier(*last))
                return false;
        } else if (m_editing && m_fieldsChanged) {
            // The content was edited by hand and a field changed since, so the text may still show
            // the old value. Yes starts again from the template, No keeps the edited text, and
            // anything else stops the save.
            switch (dialogs().message(upoReplaceContentQuestion(), m_s.title, ui::Buttons::YesNoCancel, ui::Icon::Question,
                                      ui::Button::Cancel)) {
            case ui::Button::Yes:
                setContent(TemplateText(*m_s.database, cmbIndszu->Value()));
                m_editing = false;
                // The input was gathered before the question, so the replaced content has to be
                // carried into it by hand.
                in.doc.Tresc = m_content;
                in.doc.Edycja = false;
                break;
            case ui::Button::No:
                break;
            default:
                return false;
            }
        }
        // Worked out after the question, because a Yes there clears m_editing and the fresh
        // template text then needs its fields filled.
        in.fillContent = !m_editing;
        in.placeholders = placeholders();
        UpoSaveResult result;
        // A try that comes back with a question has written nothing. The answer is put into the
        // input and the save runs again from its start, since the stored data may have changed
        // while the user was thinking; one save can therefore ask several questions in turn.
        for (;;) {
            // The moment of the try that writes, also after "Ponów".
            in.now = m_s.clock->now();
            try {
                // The cursor lives inside the try, so it is restored before a question is shown.
                ui::BusyCursor busy;
                result = saveUpoDocument(*m_s.database, dialogs(), in, report());
            } catch (const std::exception &e) {
                // Another user held the write lock past the wait: nothing was written.
                if (!core::lockedByAnotherUser(e))
                    throw;
                if (!core::askRetryLocked(dialogs(), m_s.title))
                    return false;
                continue;
            }
            // Asked after the lock is given back: another user saved the document since it was
            // loaded, or another user's later document came meanwhile.
            if (!result.askWriteOver.isNull()) {
                // The Yes is kept with the version loaded, for the next try and any later save.
                const bool agreed = lists::askWriteOver(dialogs(), m_s.title, lists::RowKind::Document, in.staryNumer, in.loaded,
                                                        result.askWriteOver, userSymbol());
                m_loaded = in.loaded;
                if (!agreed)
                    return false;
                continue;
            }
            if (result.movedTo) {
                lists::tellMovedSince(dialogs(), m_s.title, lists::RowKind::Document, in.staryNumer, *result.movedTo);
                // The list still shows the document at its old place, so its row is refreshed
                // under the number it was loaded with.
                if (m_s.windows)
                    if (auto *list = m_s.windows->findAs<shell::Kartoteka>(QStringLiteral("karKVUPO")))
                        list->KarRefreshRow(QStringLiteral("Popraw"), in.staryNumer);
                return false;
            }
            if (result.askDeleted) {
                if (!lists::askSaveDeleted(dialogs(), m_s.title, lists::RowKind::Document, in.staryNumer, result.numberTaken))
                    return false;
                // Stored in the member too, so that if this save fails later, the next one
                // remembers the user's answer.
                in.loaded = m_loaded = lists::savedAgainAsNew();
                continue;
            }
            if (!result.askEarlier.isValid())
                break;
            if (!agreedEarlier(result.askEarlier))
                return false;
        }
        if (!result.saved) {
            if (result.refusal)
                refuse(*result.refusal);
            return false;
        }
        // The save may have taken another number than the one proposed. The box is corrected
        // before ResetForNext clears it.
        txtNumer->setText(result.number);
        if (in.loaded.againAsNew)
            lists::tellSavedAgain(dialogs(), m_s.title, lists::RowKind::Document, in.staryNumer, result.number);
        if (m_s.windows)
            if (auto *list = m_s.windows->findAs<shell::Kartoteka>(QStringLiteral("karKVUPO"))) {
                m_parentList = QStringLiteral("karKVUPO");
                list->KarRefreshRow(result.path, result.number);
            }
        shell::PoZapisieDokumentu();
        // Sent after the document is stored and before ResetForNext, because the notice is put
        // together from the boxes. isHidden is true where the register's kind hides the box, so an
        // old tick there has no effect.
        if (cbMail->isChecked() && !cbMail->isHidden())
            sendNotice();
        ResetForNext();
        m_mode = shell::EditorMode::New;
        // The tag follows what was written, not how the editor was opened: a deleted document
        // saved again as new comes back as "Nowy".
        m_tag = result.path;
        return true;
    } catch (const std::exception &) {
        showError(QStringLiteral("ZapiszDokument"));
        return false;
    }
}

void dokKVUPO::sendNotice()
{
    ui::BusyCursor busy;
    UpoNotice n;
    n.templateName = cmbIndszu->ItemText();
    n.Dotyczy = txtDotyczy->currentText();
    n.Osokon = cmbOsoba->currentText();
    n.Idekon = txtNIP->text();
    n.Nazkon = txtNazwa->toPlainText();
    n.Adrkon = txtAdres->toPlainText();
    n.Uwagi = txtUwagi->toPlainText();
    QString fileList;
    for (const shell::Attachment &a : std::as_const(m_files.items)) {
        const QString path = shell::resolveAttachmentLocation(a.plik, m_s.documentsFolder);
        n.files << path;
        // The Outlook routes take the files as one text with a semicolon after each path, as in
        // "a.pdf;b.pdf;", while the default route takes the list in n.files.
        fileList += path + u';';
    }
    // No department chosen, or one without a known address, gives an empty recipient.
    const QString recipient = cmbIndkom->Value().isNull() ? QString() : m_departmentEmail.value(cmbIndkom->Value().toInt());
    const QString body = upoNoticeBody(n);
    const QString subject = QStringLiteral("Zarejestrowano dokument ") + n.templateName;
    // The routes that address the department send nothing without one.
    const core::MailServices mail{dialogs(), *m_s.desktop};
    switch (core::MailRouteFor(m_s.mailRoute)) {
    case core::MailRoute::Mailto:
        if (!recipient.isEmpty())
            core::OpenMailLink(mail, upoNoticeLink(recipient, n));
        break;
    case core::MailRoute::Outlook:
        if (!recipient.isEmpty())
            core::SendOutlookMail(mail, subject, recipient, body, fileList);
        break;
    case core::MailRoute::Outlook2010:
        if (!recipient.isEmpty())
            core::SendOutlook2010Mail(mail, subject, recipient, body, fileList);
        break;
    case core::MailRoute::Default:
        // This route runs without a recipient as well.
        core::SendDefaultMail(mail, QStringLiteral(">> Zarejestrowano dokument: ") + n.templateName, recipient, body, n.files);
        break;
    }
}

void dokKVUPO::cmdZapisz_Click()
{
    if (!ZapiszDokument())
        return;
    // The window stays open, captioned for the next document, unless a correction was saved or the
    // setting is "0". An unset setting therefore keeps it open.
    if (m_tag != u"Popraw" && m_s.nieZamykaj != u"0") {
        newCaption();
        return;
    }
    close();
}

// Closes at once and reports success; closeEvent accepts without asking, so text not yet saved is
// dropped.
bool dokKVUPO::closeWithQuestion()
{
    close();
    return true;
}

void dokKVUPO::BaseChange() { close(); }

void dokKVUPO::RejestrChange()
{
    // A document held for viewing belongs to the register it came from.
    if (viewing()) {
        close();
        return;
    }
    // The editor becomes a new document of the newly active register.
    layOutForActiveRegister();
    m_tag = QStringLiteral("Nowy");
}

// Takes over the newly active register: its rights for the save button, then its labels, templates
// and number. There is no ResetForNext here, so boxes such as the contractor and the remarks keep
// what was typed. m_loading keeps the new layout from counting as the user's change.
void dokKVUPO::layOutForActiveRegister()
{
    const QScopedValueRollback<bool> loading(m_loading, true);
    takeRegister();
    cmdZapisz->setEnabled(!(m_s.readOnly && m_s.readOnly(registerId())));
    ArrangeForRegister();
}

void dokKVUPO::showEvent(QShowEvent *event)
{
    // Centred once, when the program first shows the window. Spontaneous events come from the
    // window system, for example on restoring a minimised window, and must not move it from where
    // the user put it.
    if (!m_placed && !event->spontaneous()) {
        m_placed = true;
        ui::centreOver(*this, parentWidget());
    }
    QWidget::showEvent(event);
}

void dokKVUPO::closeEvent(QCloseEvent *event)
{
    // The document list is brought forward as the editor goes, so the user returns to it and not
    // to some other window.
    if (m_s.windows)
        if (QWidget *list = m_s.windows->find(QStringLiteral("karKVUPO")))
            list->activateWindow();
    event->accept();
}

// Proposes the number again when the user leaves the date, since the next number is worked out for
// a date. It replaces what the number box holds, and an empty date empties it. Corrections and
// registers numbered by hand are left alone.
void dokKVUPO::dateLeft()
{
    if (m_mode == shell::EditorMode::Edit || !m_numberTemplate.NumAuto)
        return;
    try {
        txtNumer->setText(txtData->Value().isNull()
                              ? QString()
                              : shell::NumerNastepny(*m_s.database, kOther, registerId(), txtData->date()));
    } catch (const std::exception &) {
        // The box keeps its number.
    }
}

bool dokKVUPO::eventFilter(QObject *watched, QEvent *event)
{
    // Focus that moves within the date control is not leaving it, so the number is not worked out
    // again then. The event is passed on and still reaches the control.
    if (watched == txtData && event->type() == QEvent::FocusOut && !controls::stillInField(*txtData))
        dateLeft();
    return QWidget::eventFilter(watched, event);
}

}  // namespace kv::registers
