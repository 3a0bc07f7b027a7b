/*
 * Edits one scheduler note: a new one, a stored one to correct, or a copy of a stored one.
 * UstawDokument() starts an empty note in a register; PoprawKVTER() and copyNote() both go through
 * load() and then set their own mode. Filling the controls fires the same signals as typing, so
 * each of these paths ends by clearing m_changed, which decides whether saving and closing have
 * anything to do. Zapisz() gathers the controls into a Note, checks it and saves it in a loop that
 * repeats after each question the user agrees to. The loaded number and version travel with the
 * note, so that the save can tell whether somebody else changed or removed it.
 */
#include "scheduler/notes/dokkvter.h"

#include "core/current_user.h"
#include "core/locked_retry.h"
#include "core/period_check.h"
#include "core/rights.h"
#include "lists/dictionary_open.h"
#include "lists/form_helpers.h"
#include "lists/opened_row.h"
#include "lists/view_lock.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/field_focus.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/escape_key.h"
#include "scheduler/notes/hour_box.h"
#include "scheduler/notes/hours_minutes.h"
#include "scheduler/notes/recurrence.h"
#include "scheduler/notes/row_check.h"
#include "shell/kartoteka.h"
#include "shell/numbering.h"
#include "shell/stored_register.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTextCursor>
#include <QVBoxLayout>

#include <exception>
#include <utility>

namespace kv::scheduler {

namespace {

// Limit of the note text and the remarks, and the cut made when contractor data replaces the
// remarks.
constexpr int kTextLength = 255;

// A multi-line box that takes at most `most` characters.
QPlainTextEdit *textBox(int most)
{
    auto *field = new QPlainTextEdit;
    if (most > 0) {
        // QPlainTextEdit has no length limit of its own, so the text is cut after each change.
        // Pasting 10 characters into 250 gives 260, and the last 5 of the whole text are dropped,
        // wherever the paste went in. A limit of 0 connects nothing and leaves the box unlimited.
        QObject::connect(field, &QPlainTextEdit::textChanged, field, [field, most] {
            const QString text = field->toPlainText();
            if (text.size() <= most)
                return;
            // Without the blocker setPlainText() would call this slot again. The signal already
            // under way still reaches the other slots, so the change is noted.
            const QSignalBlocker lock(field);
            field->setPlainText(text.left(most));
            // setPlainText() puts the cursor at the start, where further typing would go in before
            // the text.
            field->moveCursor(QTextCursor::End);
        });
    }
    return field;
}

QString rowText(const db::Recordset &rs, const QString &field) { return rs.field(field).toString(); }

}  // namespace

// The controls must exist before they are connected and filled. No register is chosen here:
// UstawDokument(), PoprawKVTER() or copyNote() has to follow before the editor can be used.
dokKVTER::dokKVTER(const SchedulerEnvironment &environment, QWidget *parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint),
      m_s(environment)
{
    setObjectName(QStringLiteral("dokKVTER"));
    setAttribute(Qt::WA_DeleteOnClose);
    build();
    connectSignals();
    Load();
}

// Only creates and arranges the controls. Their lists are read in Load(), and their signals are
// joined in connectSignals().
void dokKVTER::build()
{
    txtData = new controls::DrvDate;
    txtGodz = new HourBox({});
    cmbCzasTrw = new controls::DrvCombo;
    cmbRodzaj = new controls::DrvCombo;
    cmbStatus = new controls::DrvCombo;
    for (controls::DrvCombo *c : {cmbCzasTrw, cmbRodzaj}) {
        c->setCanbenull(true);
        c->setNullstring(QStringLiteral("(brak)"));
    }
    cmbStatus->setNullstring(QString());
    // The first column is the id that gather() reads back as the value, the second the name in the
    // list.
    cmbRodzaj->setSql(QStringLiteral("SELECT Indrnt, Nazwa FROM swrnt ORDER BY Nazwa"));
    cmbRodzaj->setSlownik(QStringLiteral("SWRNT"));
    cmbStatus->setSql(QStringLiteral("SELECT Indstt, Nazwa FROM swstt ORDER BY Nazwa"));
    cmbStatus->setSlownik(QStringLiteral("SWSTT"));

    txtNumer = new QLineEdit;
    txtNumer->setMaxLength(20);
    txtNumer->setFrame(false);
    txtNumer->setBackgroundRole(QPalette::Button);
    auto *labNumer = new QLabel(QStringLiteral("Lp."));
    labNumer->setBuddy(txtNumer);

    auto *top = new QGridLayout;
    auto *labData = new QLabel(QStringLiteral("&Data"));
    labData->setBuddy(txtData);
    auto *labGodz = new QLabel(QStringLiteral("Godzina"));
    labGodz->setBuddy(txtGodz);
    auto *labCzas = new QLabel(QStringLiteral("Czas &trw."));
    labCzas->setBuddy(cmbCzasTrw);
    auto *labRodzaj = new QLabel(QStringLiteral("&Rodzaj notatki (temat)"));
    labRodzaj->setBuddy(cmbRodzaj);
    auto *labStatus = new QLabel(QStringLiteral("&Status"));
    labStatus->setBuddy(cmbStatus);
    top->addWidget(labData, 0, 0);
    top->addWidget(txtData, 0, 1);
    top->addWidget(labGodz, 0, 2);
    top->addWidget(txtGodz, 0, 3);
    top->addWidget(labCzas, 0, 4);
    top->addWidget(cmbCzasTrw, 0, 5);
    top->addWidget(labRodzaj, 1, 0);
    top->addWidget(cmbRodzaj, 1, 1, 1, 5);
    top->addWidget(labStatus, 2, 0);
    top->addWidget(cmbStatus, 2, 1, 1, 5);
    top->setColumnStretch(1, 1);

    auto *panel = new QVBoxLayout;
    panel->addWidget(labNumer);
    panel->addWidget(txtNumer);
    panel->addStretch(1);

    txtTresc = textBox(kTextLength);
    txtUwagi = textBox(kTextLength);
    // The description is the one text box without a limit.
    txtOpis = textBox(0);
    cmdWpiszKon = new QPushButton(QStringLiteral("Kontrahent..."));
    cmdWpiszKon->setToolTip(QStringLiteral("Wpisz dane kontrahenta"));
    cmdWpiszPrzed = new QPushButton(QStringLiteral("Przedstawiciel..."));
    cmdWpiszPrzed->setToolTip(QStringLiteral("Wpisz dane przedstawiciela"));
    auto *note = new QWidget;
    auto *labUwagi = new QLabel(QStringLiteral("&Uwagi"));
    labUwagi->setBuddy(txtUwagi);
    auto *choices = new QHBoxLayout;
    choices->addWidget(labUwagi);
    choices->addStretch(1);
    choices->addWidget(cmdWpiszKon);
    choices->addWidget(cmdWpiszPrzed);
    auto *noteLayout = new QVBoxLayout(note);
    noteLayout->addWidget(txtTresc, 2);
    noteLayout->addLayout(choices);
    noteLayout->addWidget(txtUwagi, 1);
    auto *opis = new QWidget;
    auto *descriptionLayout = new QVBoxLayout(opis);
    descriptionLayout->addWidget(txtOpis);
    SSTab1 = new QTabWidget;
    SSTab1->addTab(note, QStringLiteral("&Notatka"));
    SSTab1->addTab(opis, QStringLiteral("&Opis"));

    cbcykl = new QCheckBox(QStringLiteral("Wpis &cykliczny"));
    fraCykl = new QWidget;
    txtDataod = new controls::DrvDate;
    txtDatado = new controls::DrvDate;
    cmbDzien = new controls::DrvCombo;
    cmbDzien->setCanbenull(true);
    cmbDzien->setNullstring(QStringLiteral("(brak)"));
    auto *labDataod = new QLabel(QStringLiteral("Od dnia"));
    labDataod->setBuddy(txtDataod);
    auto *labDatado = new QLabel(QStringLiteral("do dnia"));
    labDatado->setBuddy(txtDatado);
    auto *labDzien = new QLabel(QStringLiteral("w każdy"));
    labDzien->setBuddy(cmbDzien);
    auto *recurring = new QHBoxLayout(fraCykl);
    recurring->setContentsMargins(0, 0, 0, 0);
    recurring->addWidget(labDataod);
    recurring->addWidget(txtDataod);
    recurring->addWidget(labDatado);
    recurring->addWidget(txtDatado);
    recurring->addWidget(labDzien);
    recurring->addWidget(cmbDzien, 1);

    labIndoso = new QLabel;
    labIndoso->setTextFormat(Qt::PlainText);  // the author's symbol as it was stored
    labIndoso->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    labIndoso->setForegroundRole(QPalette::PlaceholderText);
    cmdZapisz = new QPushButton(QStringLiteral("&Zapisz"));
    cmdZamknij = new QPushButton(QStringLiteral("Z&amknij"));
    for (QPushButton *b : {cmdZapisz, cmdZamknij})
        b->setAutoDefault(false);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cbcykl);
    bottom->addStretch(1);
    bottom->addWidget(labIndoso);
    bottom->addWidget(cmdZapisz);
    bottom->addWidget(cmdZamknij);

    auto *tresc = new QVBoxLayout;
    tresc->addLayout(top);
    tresc->addWidget(SSTab1, 1);
    auto *middle = new QHBoxLayout;
    middle->addLayout(tresc, 1);
    middle->addLayout(panel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(middle, 1);
    layout->addLayout(bottom);
    layout->addWidget(fraCykl);

    // Each call puts its second control right behind its first, so the chain gives this order only
    // when built from front to back.
    setTabOrder(txtData, txtGodz);
    setTabOrder(txtGodz, cmbCzasTrw);
    setTabOrder(cmbCzasTrw, cmbRodzaj);
    setTabOrder(cmbRodzaj, cmbStatus);
    setTabOrder(cmbStatus, SSTab1);
    setTabOrder(SSTab1, txtTresc);
    setTabOrder(txtTresc, cmdWpiszKon);
    setTabOrder(cmdWpiszKon, cmdWpiszPrzed);
    setTabOrder(cmdWpiszPrzed, txtUwagi);
    setTabOrder(txtUwagi, txtOpis);
    setTabOrder(txtOpis, txtNumer);
    setTabOrder(txtNumer, cbcykl);
    setTabOrder(cbcykl, txtDataod);
    setTabOrder(txtDataod, txtDatado);
    setTabOrder(txtDatado, cmbDzien);
    setTabOrder(cmbDzien, cmdZapisz);
    setTabOrder(cmdZapisz, cmdZamknij);
    resize(560, 380);
}

// Every control that belongs to the note reports to one flag. The recurring box goes through
// recurringClicked(), which sets the flag itself.
void dokKVTER::connectSignals()
{
    auto zmiana = [this] { m_changed = true; };
    connect(txtData, &controls::DrvDate::valueChanged, this, zmiana);
    for (controls::DrvCombo *c : {cmbCzasTrw, cmbRodzaj, cmbStatus})
        connect(c, &controls::DrvCombo::valueChanged, this, zmiana);
    connect(txtGodz, &QLineEdit::textChanged, this, zmiana);
    // A number the user corrects is a change of its own; the numbers the editor proposes are not.
    connect(txtNumer, &QLineEdit::textEdited, this, zmiana);
    for (QPlainTextEdit *t : {txtTresc, txtUwagi, txtOpis})
        connect(t, &QPlainTextEdit::textChanged, this, zmiana);
    connect(cbcykl, &QCheckBox::toggled, this, &dokKVTER::recurringClicked);
    // The date box is watched for the loss of focus, on which droppedDate() proposes a number for
    // the new day.
    txtData->installEventFilter(this);

    // A successful save has cleared m_changed, so the close that follows asks nothing. A refused
    // save leaves the window open with what was typed.
    connect(cmdZapisz, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            close();
    });
    connect(cmdZamknij, &QPushButton::clicked, this, &QWidget::close);
    connect(cmdWpiszKon, &QPushButton::clicked, this, [this] { openPicker(QStringLiteral("dajSWKON")); });
    connect(cmdWpiszPrzed, &QPushButton::clicked, this, [this] { openPicker(QStringLiteral("dajSWPKO")); });
    connect(cmbStatus, &controls::DrvCombo::insertPressed, this, [this] { openDictionary(QStringLiteral("sloSWSTT")); });
    connect(cmbRodzaj, &controls::DrvCombo::insertPressed, this, [this] { openDictionary(QStringLiteral("sloSWRNT")); });

    // Plain Return starts a new line in the text boxes, so saving takes Ctrl with either Enter
    // key. click() does nothing on a disabled button, which keeps the shortcut shut for a user who
    // may only view.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, cmdZapisz, &QPushButton::click);
    ui::closeOnEscape(this, cmdZamknij);
}

QString dokKVTER::symbol() const { return m_s.user ? m_s.user->Indoso : QString(); }

bool dokKVTER::viewOnly() const { return m_s.readOnly && m_s.readOnly(); }

// Passes the background for locked fields along; "1" stands in when the environment supplies none.
void dokKVTER::enable(QWidget *control, bool on)
{
    lists::ControlEnable(*control, on, m_s.lockedBackground ? m_s.lockedBackground() : QStringLiteral("1"));
}

// Builds the callback through which the numbering tells of its failures. It captures the editor,
// so it must not be kept longer than the editor lives.
shell::NumberingReport dokKVTER::report() const
{
    shell::NumberingReport r;
    r.error = [this](const QString &procedure, const db::Error &failure) {
        // reportError() gets only the name of the procedure, and elsewhere here it is called
        // inside a handler. Throwing the failure and catching it at once makes it the current
        // exception during this call too.
        try {
            throw failure;
        } catch (const std::exception &) {
            if (m_s.reportError)
                m_s.reportError(procedure);
        }
    };
    return r;
}

// Fills the lists once for the life of the editor. A failure is reported and the editor still
// opens, with whatever lists were read before it.
void dokKVTER::Load()
{
    try {
        for (controls::DrvCombo *c : {cmbStatus, cmbRodzaj}) {
            c->setDatabase(m_s.database);
            c->Refresh();
        }
        for (const RepeatCode &k : repeatCodes())
            cmbDzien->AddEntry(k.code, k.text);
        cmbCzasTrw->Clear();
        // The durations offered depend on the end hour and the step of the register in the working
        // state; without a state the list stays empty.
        if (m_s.state) {
            const shell::SchedulerRegister &r = m_s.state->TerRejestr;
            for (const Duration &c : noteDurations(r.Godzdo, r.Godzodstep))
                cmbCzasTrw->AddEntry(double(c.value), c.text);
        }
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(windowTitle() + QStringLiteral(":Load"));
    }
    labIndoso->setText(symbol());
    // Closed until UstawNumerNotatki() has read whether the register lets the number be edited.
    enable(txtNumer, false);
    if (viewOnly())
        cmdZapisz->setEnabled(false);
    txtData->setValue(m_s.clock->today());
    // Called directly because the box starts unchecked and sends no signal. It also marks the note
    // as changed, so the flag is cleared after it.
    recurringClicked(false);
    m_changed = false;
}

// Does more than the caption: it also reads the stored version of the register, which gather()
// passes to the save for comparison. Register and mode must therefore be set before the call.
void dokKVTER::setTitle()
{
    QString rejestr;
    if (m_s.database) {
        try {
            // The register as the save compares it, and its name, as one moment left them.
            const db::ReadTransaction read(*m_s.database);
            // A register deleted since keeps the row the editor took, and no other is taken
            // under its id.
            if (QByteArray stored = shell::readRegisterVersion(*m_s.database, shell::RegisterKind::Scheduler, m_activeRegister);
                !stored.isEmpty())
                m_registerStored = std::move(stored);
            rejestr = m_s.database->scalar(QStringLiteral("SELECT nazwa FROM swrte WHERE Indrte = ?"), {m_activeRegister}).toString();
        } catch (const db::Error &) {
            // The title goes without the register's name; nothing is read from the title.
        }
    }
    // A register deleted since keeps the name the editor showed.
    if (!rejestr.isEmpty())
        m_registerName = rejestr;
    // A copy is captioned as new, since only a correction has a stored note behind it.
    const QString mode = m_mode == NoteMode::Correction ? QStringLiteral("[Poprawa]") : QStringLiteral("[Nowa]");
    setWindowTitle(QStringLiteral("Notatka terminarza ") + mode + QStringLiteral(" - ") + rejestr);
    // A user who may only view gets the note locked, and the caption says so.
    if (viewOnly())
        lists::lockForViewing(*this, {cmdZamknij}, m_s.lockedBackground ? m_s.lockedBackground() : QStringLiteral("1"));
}

// Returns the next number of the active register for that day, or an empty text without a
// database.
QString dokKVTER::numberForDay(const QDate &data)
{
    if (!m_s.database)
        return QString();
    return shell::NumerNastepny(*m_s.database, shell::RegisterKind::Scheduler, m_activeRegister, data, report());
}

// Proposes a number and decides whether the box may be edited. It needs the register, the mode and
// the date to be set already, and a database to be there.
void dokKVTER::UstawNumerNotatki()
{
    // A failed read is reported by the numbering itself; the box then stays empty and open, and
    // the save reads the register's numbering again for its number.
    shell::NumerSzablon numbering;
    shell::NumerSzablonOdczyt(*m_s.database, shell::RegisterKind::Scheduler, m_activeRegister, numbering, report());
    // A correction keeps the number it was stored under. For a new note or a copy the box gets a
    // proposal, or is emptied if the register does not number automatically.
    if (m_mode != NoteMode::Correction)
        txtNumer->setText(numbering.NumAuto ? numberForDay(txtData->date()) : QString());
    // A register that does not number automatically takes the number typed by the user.
    enable(txtNumer, numbering.NumEdycja || !numbering.NumAuto);
}

// Takes over the status, kind and duration that the register sets for new notes. If the register's
// row is gone, the controls stay as they are.
void dokKVTER::UstawWartosciStartowe()
{
    try {
        db::Recordset rs = m_s.database->openRecordset(
            QStringLiteral("SELECT Startstt, Startrnt, Startctn FROM swrte WHERE Indrte = ?"), {m_activeRegister});
        if (rs.eof())
            return;
        cmbStatus->setValue(rs.value(QStringLiteral("Startstt")));
        cmbRodzaj->setValue(rs.value(QStringLiteral("Startrnt")));
        const db::Field duration = rs.field(QStringLiteral("Startctn"));
        cmbCzasTrw->setItemText(duration.isNull() ? QString() : CzasNaTekst(float(duration.toDouble())));
        // A stored duration of 0 means none, just as null does, so the box is emptied instead of
        // showing a zero length.
        if (duration.isNull() || duration.toDouble() == 0)
            cmbCzasTrw->setValue(QVariant());
    } catch (const db::Error &) {
        if (m_s.reportError)
            m_s.reportError(windowTitle() + QStringLiteral(":UstawWartosciStartowe"));
    }
}

// Starts a new note in the register. Register and mode come first, because the title and the
// numbering read them. The flag is cleared last, since filling the boxes sets it.
void dokKVTER::UstawDokument(qint32 indrte)
{
    m_activeRegister = indrte;
    m_mode = NoteMode::New;
    m_loadedNumber.clear();
    m_loaded = {};
    lock(false);
    setTitle();
    UstawNumerNotatki();
    UstawWartosciStartowe();
    labIndoso->setText(symbol());
    m_changed = false;
}

// Reads a stored note and fills the controls, leaving the mode at New for the caller to change.
// Until the note has been read nothing in the editor is touched, so a note that cannot be opened
// leaves the former contents in place.
bool dokKVTER::load(qint32 indrte, const QString &numer, const shell::OpenerRow &shown)
{
    std::optional<lists::StoredRow> stored;
    std::optional<db::Recordset> read;
    try {
        stored = lists::loadOpenedRow(
            *m_s.database, *m_s.dialogs, noteVersions(), lists::RowKind::Note, indrte, numer, shown,
            [&](const lists::StoredRow &) {
                // The recordset is opened within loadOpenedRow() but used after it, hence the
                // optional declared outside. A missing note is thrown as an error and so ends in
                // the handler below.
                read.emplace(m_s.database->openRecordset(
                    QStringLiteral("SELECT * FROM kvter WHERE Indrte = ? AND Numer = ?"), {indrte, numer}));
                if (read->eof())
                    throw db::Error(db::ErrorCode::NoCurrentRecord,
                                    QStringLiteral("Notatka nr %1 nie istnieje.").arg(numer));
            });
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(windowTitle() + QStringLiteral(":PoprawKVTER"));
        return false;
    }
    // No row and no exception: the opening was given up, and there is nothing further to report
    // here.
    if (!stored)
        return false;
    UstawDokument(indrte);
    try {
        WyczyscDokument();
        // Must come after WyczyscDokument(), which clears the loaded version and number. Without
        // them the save could not compare the note with what is stored.
        m_loaded = stored->version;
        db::Recordset &rs = *read;
        txtNumer->setText(rowText(rs, QStringLiteral("Numer")));
        m_loadedNumber = txtNumer->text();
        txtData->setValue(rs.field(QStringLiteral("Data")).toDate());
        const db::Field godz = rs.field(QStringLiteral("Godz"));
        txtGodz->set(godz.isNull() ? QString() : godz.toTime().toString(QStringLiteral("HH:mm")));
        const db::Field time = rs.field(QStringLiteral("CzasTrw"));
        // Emptied first, so that a note without a duration does not keep the register's default
        // from UstawDokument().
        cmbCzasTrw->setValue(QVariant());
        if (!time.isNull())
            cmbCzasTrw->setItemText(CzasNaTekst(float(time.toDouble())));
        cmbStatus->setValue(rs.value(QStringLiteral("Indstt")));
        cmbRodzaj->setValue(rs.value(QStringLiteral("Indrnt")));
        txtTresc->setPlainText(rowText(rs, QStringLiteral("Tresc")));
        txtUwagi->setPlainText(rowText(rs, QStringLiteral("Uwagi")));
        txtOpis->setPlainText(rowText(rs, QStringLiteral("Opis")));
        m_storedOwner = rs.value(QStringLiteral("Indoso"));
        labIndoso->setText(authorLabel(rs.field(QStringLiteral("Datazap")).toDateTime(), m_storedOwner));
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(windowTitle() + QStringLiteral(":PoprawKVTER"));
        WyczyscDokument();
    }
    return true;
}

// Opens a stored note for correction. The mode is set only after load(), which passes through
// UstawDokument() and leaves it at New; the title follows, because it shows the mode.
bool dokKVTER::PoprawKVTER(qint32 indrte, const QString &numer, const shell::OpenerRow &shown)
{
    if (!load(indrte, numer, shown))
        return false;
    m_mode = NoteMode::Correction;
    setTitle();
    // The owner comes from the row just loaded, so the lock can be decided only now.
    lock(noteLocked(m_mode, m_storedOwner, symbol(), m_s.user && m_s.user->Admin));
    lists::DataChangedSet(*this, false);
    m_changed = false;
    if (txtTresc->isEnabled())
        txtTresc->setFocus();
    return true;
}

// Kind has a box of its own here; every other field leads to the note text. A disabled box is left
// without focus.
void dokKVTER::focusField(shell::NoteField field)
{
    QWidget *box = field == shell::NoteField::Kind ? static_cast<QWidget *>(cmbRodzaj) : txtTresc;
    if (box->isEnabled())
        box->setFocus();
}

// Loads the source note and then strips what ties it to the stored row: number, version and owner.
// The texts and the hour are kept, while the date becomes the given day.
bool dokKVTER::copyNote(qint32 indrte, const QString &numer, const QDate &today, const shell::OpenerRow &shown)
{
    if (!load(indrte, numer, shown))
        return false;
    // A copy is a new note of the user who makes it.
    m_mode = NoteMode::Copy;
    m_loadedNumber.clear();
    m_loaded = {};
    m_storedOwner = QVariant();
    lock(false);
    // Set before UstawNumerNotatki(), which proposes the number for the day in this box.
    txtData->setValue(today);
    setTitle();
    UstawNumerNotatki();
    // Runs after the source was loaded, so status, kind and duration come from the register's
    // defaults and not from the note copied.
    UstawWartosciStartowe();
    labIndoso->setText(symbol());
    lists::DataChangedSet(*this, false);
    m_changed = false;
    return true;
}

void dokKVTER::setData(const QDate &data) { txtData->setValue(data); }

void dokKVTER::setHour(const QString &hour) { txtGodz->set(hour); }

// Closes the date, hour, duration, text, description and recurring box. Status, kind and remarks
// are not in the list and stay as they are. gather() uses the flag again when it works out the
// owner to save.
void dokKVTER::lock(bool locked)
{
    m_locked = locked;
    for (QWidget *w : {static_cast<QWidget *>(txtData), static_cast<QWidget *>(txtGodz),
                       static_cast<QWidget *>(cmbCzasTrw), static_cast<QWidget *>(txtTresc),
                       static_cast<QWidget *>(txtOpis), static_cast<QWidget *>(cbcykl)})
        enable(w, !locked);
}

// Empties the form but keeps the day, so that the next note starts on the same date with a number
// for it. Register and mode are not touched.
void dokKVTER::WyczyscDokument()
{
    m_loadedNumber.clear();
    m_loaded = {};
    // FormClear() empties the date box along with the rest, so the day is kept aside and put back.
    const QDate data = txtData->date();
    lists::FormClear(*this);
    txtData->setValue(data);
    txtNumer->setText(numberForDay(data));
    lists::DataChangedSet(*this, false);
    labIndoso->setText(symbol());
    m_changed = false;
}

// Shows or hides the range for a recurring entry. Switching it on sets both ends to the date of
// the note, so a note of 5 March starts with a range from 5 March to 5 March, and any earlier
// range is replaced.
void dokKVTER::recurringClicked(bool enabled)
{
    fraCykl->setVisible(enabled);
    for (QWidget *w : {static_cast<QWidget *>(txtDataod), static_cast<QWidget *>(txtDatado),
                       static_cast<QWidget *>(cmbDzien)})
        enable(w, enabled);
    if (enabled) {
        txtDataod->setValue(txtData->Value());
        txtDatado->setValue(txtData->Value());
    }
    // The row of range fields has just appeared or gone, and the window follows its new height.
    adjustSize();
    m_changed = true;
}

bool dokKVTER::eventFilter(QObject *watched, QEvent *event)
{
    // A loss of focus that stays within the date field does not count as leaving it. The event is
    // passed on in either case, so the field can finish its own work.
    if (watched == txtData && event->type() == QEvent::FocusOut && !controls::stillInField(*txtData))
        droppedDate();
    return QWidget::eventFilter(watched, event);
}

// Proposes a new number when the user leaves the date, as the number may depend on the day. A
// correction keeps its number, and so does a register where numbers are typed by hand. An invalid
// date empties the box.
void dokKVTER::droppedDate()
{
    if (m_mode == NoteMode::Correction || !m_s.database)
        return;
    shell::NumerSzablon numbering;
    if (!shell::NumerSzablonOdczyt(*m_s.database, shell::RegisterKind::Scheduler, m_activeRegister, numbering) ||
        !numbering.NumAuto)
        return;
    // A number proposed by the editor is no change by the user, so the flag is put back to what it
    // was.
    const bool zmiana = m_changed;
    txtNumer->setText(txtData->date().isValid() ? numberForDay(txtData->date()) : QString());
    m_changed = zmiana;
}

// Opens the window in which a contractor or representative is picked, or brings forward the one
// already open. Only a newly created window is added to the registry.
void dokKVTER::openPicker(const QString &name)
{
    if (!m_s.createWindow)
        return;
    ui::BusyCursor busy;
    QWidget *window = m_s.windows ? m_s.windows->find(name) : nullptr;
    if (!window) {
        window = m_s.createWindow(name, this);
        if (!window)
            return;
        if (m_s.windows)
            m_s.windows->add(name, window, QString::fromUtf16(shell::kTagListWindow));
    }
    // Set for a reused window as well, since it may have been opened from another editor before.
    if (auto *choice = dynamic_cast<shell::Picker *>(window))
        choice->setParentWindow(this);
    window->showNormal();
    window->raise();
    window->activateWindow();
}

// Takes the contractor picked and adds the data to the remarks. A failure is reported and nothing
// is thrown to the caller.
void dokKVTER::WpiszSWKON(qint32 indkon)
{
    try {
        appended(contractorData(*m_s.database, indkon), true);
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(windowTitle() + QStringLiteral(":WpiszSWKON"));
    }
}

void dokKVTER::WpiszSWPKO(qint32 indpko)
{
    try {
        appended(representativeData(*m_s.database, indpko), false);
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(windowTitle() + QStringLiteral(":WpiszSWPKO"));
    }
}

// Adds the data to the remarks if appendToRemarks() can join the two; otherwise the user decides.
// Yes replaces the remarks with the data, cut to 255 characters, so 300 characters lose the last
// 45. No keeps the remarks and adds what appendToRemarksCut() allows. Cancel changes nothing.
// Without data the method does nothing.
void dokKVTER::appended(const std::optional<QString> &data, bool contractor)
{
    if (!data)
        return;
    ui::BusyCursor busy;
    if (const std::optional<QString> together = appendToRemarks(txtUwagi->toPlainText(), *data)) {
        txtUwagi->setPlainText(*together);
        return;
    }
    // The busy cursor must be gone before the question waits for an answer.
    busy.restore();
    switch (m_s.dialogs->message(remarksQuestion(contractor), QString(), ui::Buttons::YesNoCancel, ui::Icon::Question,
                                 ui::Button::No)) {
    case ui::Button::Yes:
        txtUwagi->setPlainText(data->left(kTextLength));
        break;
    case ui::Button::No:
        txtUwagi->setPlainText(appendToRemarksCut(txtUwagi->toPlainText(), *data));
        break;
    default:
        break;
    }
}

// Both the registry and the factory are needed, because SlownikOpen() takes the first by reference
// and the second is called to make the window.
void dokKVTER::openDictionary(const QString &name)
{
    if (!m_s.windows || !m_s.createWindow)
        return;
    lists::SlownikOpen(name, this, QString(), m_s.user ? m_s.user->Poziom : QString(), *m_s.windows,
                       [this, name](QWidget *owner) { return m_s.createWindow(name, owner); });
}

// Copies the controls and the loaded state into one Note, so that checking and saving work on the
// same values. Combo boxes without a value leave their field at the default of Note.
Note dokKVTER::gather() const
{
    Note n;
    n.mode = m_mode;
    n.indrte = m_activeRegister;
    n.registerName = m_registerName;
    n.registerStored = m_registerStored;
    // Trimmed, so a number made only of spaces counts as empty.
    n.numer = txtNumer->text().trimmed();
    n.loadedNumber = m_loadedNumber;
    n.loaded = m_loaded;
    n.data = txtData->date();
    n.godz = txtGodz->text();
    if (!cmbCzasTrw->Value().isNull())
        n.czasTrw = float(cmbCzasTrw->Value().toDouble());
    if (!cmbStatus->Value().isNull())
        n.indstt = cmbStatus->Value().toInt();
    if (!cmbRodzaj->Value().isNull())
        n.indrnt = cmbRodzaj->Value().toInt();
    n.tresc = txtTresc->toPlainText();
    n.uwagi = txtUwagi->toPlainText();
    n.opis = txtOpis->toPlainText();
    n.owner = ownerToSave(m_locked, m_storedOwner, symbol());
    n.recurring = cbcykl->isChecked();
    n.dateFrom = txtDataod->date();
    n.dateTo = txtDatado->date();
    if (!cmbDzien->Value().isNull())
        n.dayCode = cmbDzien->Value().toInt();
    return n;
}

// Tells the user why the note was not accepted and then puts the focus on the field to correct.
// The message comes first, so the focus is set after the dialog has closed.
void dokKVTER::showRefusal(const Refusal &refusal)
{
    ui::DialogService &dialogs = *m_s.dialogs;
    switch (refusal.rodzaj) {
    case Refusal::Rodzaj::Information:
        dialogs.message(refusal.text, QString(), ui::Buttons::Ok, ui::Icon::Information);
        break;
    case Refusal::Rodzaj::Warning:
        dialogs.message(refusal.text, QString(), ui::Buttons::Ok, ui::Icon::Warning);
        break;
    // OkresCheck() talks to the user itself. The year and month it hands back are not needed here,
    // and a further message follows only if the refusal carries a text.
    case Refusal::Rodzaj::NoPeriod: {
        qint16 rok = 0;
        quint8 miesiac = 0;
        core::OkresCheck(*m_s.database, dialogs, refusal.data, rok, miesiac);
        if (!refusal.text.isEmpty())
            dialogs.message(refusal.text, QString(), ui::Buttons::Ok, ui::Icon::Information);
        break;
    }
    // The command runs only after a Yes, and No is the preselected answer.
    case Refusal::Rodzaj::AskForStatus:
        if (dialogs.message(refusal.text, QString(), ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) ==
                ui::Button::Yes &&
            m_s.command)
            m_s.command(QStringLiteral("mnuSloStatter"));
        break;
    case Refusal::Rodzaj::Silent:
        break;
    case Refusal::Rodzaj::RegisterDeleted:
        dialogs.message(refusal.text, QString(), ui::Buttons::Ok, ui::Icon::Information);
        // The editor stays as it is, with what was typed, in the register it was opened in; one
        // saved since is taken as stored now, for a save again to write into it.
        if (m_s.state)
            m_s.state->refreshRegisterChoosers(this);
        setTitle();
        break;
    }
    QWidget *field = nullptr;
    switch (refusal.field) {
    case NoteFocus::Number: field = txtNumer; break;
    case NoteFocus::Date: field = txtData; break;
    case NoteFocus::DateFrom: field = txtDataod; break;
    case NoteFocus::DateTo: field = txtDatado; break;
    case NoteFocus::Day: field = cmbDzien; break;
    case NoteFocus::None: break;
    }
    // A field that is closed, such as a number the register does not let the user edit, is passed
    // over.
    if (field && field->isEnabled())
        field->setFocus();
}

// Only a note loaded from the database can be gone; a new one has no version. A failed read counts
// as "not gone", so an unchanged note then closes without a save.
bool dokKVTER::goneSinceLoaded() const
{
    // A note moved or deleted since it was loaded is saved, unchanged, so that the save says where
    // it went or asks about it.
    if (m_loaded.isNull())
        return false;
    try {
        return lists::deletedSince(m_loaded, readNoteVersion(*m_s.database, m_activeRegister, m_loadedNumber));
    } catch (const std::exception &) {
        return false;
    }
}

// Returns true when the note is stored or there was nothing to store, which tells the callers that
// they may close. Every refusal, failure or declined question returns false and leaves the typed
// contents in the editor.
bool dokKVTER::Zapisz()
{
    if (viewOnly()) {
        showRefusal({Refusal::Rodzaj::Information, core::viewOnlySaveMessage(), {}, NoteFocus::None});
        return false;
    }
    if (!m_changed && !goneSinceLoaded())
        return true;
    // The hour must be settled before gather(), which reads the text of its box.
    if (!txtGodz->commit())
        return false;
    Note n = gather();
    try {
        // Checked before the save loop, so a plain mistake in the fields is told without starting
        // a save.
        if (const std::optional<Refusal> o = checkNote(*m_s.database, n, report())) {
            showRefusal(*o);
            return false;
        }
    } catch (const std::exception &) {
        if (m_s.reportError)
            m_s.reportError(windowTitle() + QStringLiteral(":Zapisz"));
        return false;
    }
    ui::BusyCursor busy;
    SaveResult result;
    // A numbering failure inside the transaction is told once the transaction is over.
    QList<std::pair<QString, db::Error>> numberingErrors;
    shell::NumberingReport deferred;
    deferred.error = [&numberingErrors](const QString &procedure, const db::Error &failure) {
        numberingErrors.append({procedure, failure});
    };
    // Each pass is one full attempt. It is repeated when the user wants to wait for a lock, to
    // save a deleted note again or to write over another user's version. It is left by break once
    // the save has no more questions, and by return on a refusal or an error.
    for (;;) {
        try {
            // Built anew in each pass, because the rights may have changed while a question was
            // open.
            SaveRights rights;
            rights.viewOnly = viewOnly();
            rights.user = symbol();
            rights.administrator = m_s.user && m_s.user->Admin;
            result = saveNote(*m_s.database, n, rights, m_s.clock->now(), checkAgainstSchema(*m_s.dialogs), deferred);
        } catch (const std::exception &e) {
            busy.restore();
            // Another user held the write lock past the wait: nothing was written.
            if (core::lockedByAnotherUser(e)) {
                if (core::askRetryLocked(*m_s.dialogs, windowTitle()))
                    continue;
                return false;
            }
            if (m_s.reportError)
                m_s.reportError(windowTitle() + QStringLiteral(":Zapisz"));
            return false;
        }
        // Another user saved or deleted the note since it was loaded: asked once the lock is
        // given back.
        if (result.askDeleted) {
            busy.restore();
            if (!lists::askSaveDeleted(*m_s.dialogs, QString(), lists::RowKind::Note, n.loadedNumber, result.numberTaken))
                return false;
            // Both copies are marked: the one in n for the next pass, and the member so that a
            // later save from this editor does not ask again.
            n.loaded = m_loaded = lists::savedAgainAsNew();
            continue;
        }
        // The note now lives elsewhere, so it is not written. The user is told where it went and
        // the editor stays open.
        if (result.movedTo) {
            busy.restore();
            lists::tellMovedSince(*m_s.dialogs, QString(), lists::RowKind::Note, n.loadedNumber, *result.movedTo);
            return false;
        }
        if (result.askWriteOver.isNull())
            break;
        busy.restore();
        // The Yes is kept with the version loaded, for the next try and any later save.
        const bool agreed = lists::askWriteOver(*m_s.dialogs, windowTitle(), lists::RowKind::Note, n.loadedNumber, n.loaded,
                                                result.askWriteOver, symbol());
        m_loaded = n.loaded;
        if (!agreed)
            return false;
    }
    for (const auto &[procedure, failure] : numberingErrors)
        report().error(procedure, failure);
    // A new note or a copy shows the number the save came to, even if it was then refused, so that
    // the user sees which number the refusal is about.
    if (n.mode != NoteMode::Correction)
        txtNumer->setText(result.numberInBox);
    busy.restore();
    // Reached without a question but also without a stored note; a refusal, if there is one, says
    // why.
    if (!result.saved) {
        if (result.refusal)
            showRefusal(*result.refusal);
        return false;
    }
    if (n.loaded.againAsNew)
        lists::tellSavedAgain(*m_s.dialogs, QString(), lists::RowKind::Note, n.loadedNumber, result.numer);
    afterSave(result);
    return true;
}

// Brings the open windows up to date with the saved note and then empties the form. Windows that
// are not open are skipped.
void dokKVTER::afterSave(const SaveResult &result)
{
    if (m_s.windows) {
        if (auto *durations = m_s.windows->findAs<shell::Kartoteka>(QStringLiteral("karKVTER")))
            durations->KarRefreshRow(result.mode, result.numer);
        if (QWidget *window = m_s.windows->find(QStringLiteral("karTETER"))) {
            if (auto *calendar = dynamic_cast<shell::CalendarView *>(window)) {
                // Painting is held back while the calendar rebuilds, so it is redrawn once at the
                // end.
                window->setUpdatesEnabled(false);
                calendar->KarRefreshCalendar(false, false);
                window->setUpdatesEnabled(true);
            }
        }
    }
    // Also clears m_changed, so closing after a save raises no question.
    WyczyscDokument();
}

// The question itself is asked in closeEvent(); close() returns false if the user chose to stay or
// the save failed.
bool dokKVTER::closeWithQuestion() { return close(); }

// Translates the mode of the note into the one the shell knows; New is the result for anything but
// a correction or a copy.
shell::EditorMode dokKVTER::mode() const
{
    switch (m_mode) {
    case NoteMode::Correction: return shell::EditorMode::Edit;
    case NoteMode::Copy: return shell::EditorMode::Duplicate;
    case NoteMode::New: break;
    }
    return shell::EditorMode::New;
}

// Goes through closeEvent() too, so unsaved typing is asked about and the user can keep the editor
// open.
void dokKVTER::BaseChange() { close(); }

// Asks about unsaved changes. Yes closes only if the save succeeds, No closes and drops the
// changes, and any other answer, such as Cancel or a dismissed dialog, keeps the editor open. An
// ignored event also keeps the window from being deleted, as it is set to be on close.
void dokKVTER::closeEvent(QCloseEvent *event)
{
    // An editor locked for viewing asks nothing; one the user typed into asks even when his
    // rights were taken meanwhile, so that the save tells him and the typing stays.
    if (m_changed && !lists::lockedForViewing(*this)) {
        switch (m_s.dialogs->message(QStringLiteral("Dane zostały zmienione. Zapisać zmiany?"), QString(),
                                     ui::Buttons::YesNoCancel, ui::Icon::Question, ui::Button::Yes)) {
        case ui::Button::Yes:
            if (!Zapisz()) {
                event->ignore();
                return;
            }
            break;
        case ui::Button::No:
            break;
        default:
            event->ignore();
            return;
        }
    }
    event->accept();
}

}  // namespace kv::scheduler
