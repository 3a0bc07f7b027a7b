/*
 * Builds the controls of the correspondence editor, lays them out and connects their signals.
 * build() makes the rows and buttons, takes the tab pages from the build...Tab() methods, and
 * chains the Tab order once the pages exist. connectControls() has to run after it, as it works
 * through member pointers that are null until then; build() in turn reads m_s, so the services
 * must be stored first. From then on edits flow through signals: plain fields go to markChanged(),
 * while fields that affect others have handlers of their own.
 */
#include "registers/correspondence/dokkvkor.h"

#include "lists/form_helpers.h"
#include "lists/view_lock.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvnumber.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/escape_key.h"
#include "registers/correspondence/entry_notice.h"
#include "registers/correspondence/entry_rules.h"
#include "registers/correspondence/entry_list.h"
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

// The limit in characters shared by the subject, the contractor's name and address, and the
// remarks.
constexpr int kTextLength = 255;
// Used by both the department combo and the list of copies, so the two offer the same departments
// in the same order.
const QString kDepartmentSql = QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa");

// A multi-line box that takes at most `limit` characters.
QPlainTextEdit *textBox(int limit, QWidget *parent)
{
    auto *box = new QPlainTextEdit(parent);
    // Tab moves to the next field instead of typing a tab character; otherwise the Tab order set
    // in build() would stop at this box.
    box->setTabChangesFocus(true);
    // QPlainTextEdit has no maximum length of its own, so the text is cut after each change. With
    // the box as context object, the connection ends together with the box.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, limit] {
        const QString text = box->toPlainText();
        // With a limit of 255, pasting up to 300 characters keeps the first 255. Typing in the
        // middle of a full box therefore drops characters at the end, not the ones just typed.
        if (text.size() <= limit)
            return;
        // setPlainText() would emit textChanged again from inside this handler. Slots connected
        // later, such as those of connectControls(), still get the change being handled now and
        // then read the text already cut.
        const QSignalBlocker block(box);
        box->setPlainText(text.left(limit));
        // setPlainText() puts the cursor at the start; without this step, further typing would go
        // in front of the text.
        box->moveCursor(QTextCursor::End);
    });
    return box;
}

// QLineEdit enforces its limit itself, for typed, pasted and assigned text alike, so no handler is
// needed as in textBox().
QLineEdit *lineBox(int limit, QWidget *parent)
{
    auto *box = new QLineEdit(parent);
    box->setMaxLength(limit);
    return box;
}

QLabel *labelFor(const QString &caption, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(caption, parent);
    // The buddy gets the focus when Alt and the letter after "&" in the caption are pressed. A
    // caption without "&" gives no such key.
    label->setBuddy(buddy);
    return label;
}

// A label above its field.
QVBoxLayout *stacked(QLabel *label, QWidget *field)
{
    // Made without a parent: the layout it is added to takes it over, so a caller has to pass the
    // result to addLayout().
    auto *box = new QVBoxLayout;
    box->setSpacing(2);
    box->addWidget(label);
    box->addWidget(field);
    return box;
}

}  // namespace

// ---- layout ----

void dokKVKOR::build()
{
    txtNumer = lineBox(20, this);
    txtData = new controls::DrvDate(this);
    txtNumdok = lineBox(50, this);
    txtDatadok = new controls::DrvDate(this);
    txtDotyczy = new QComboBox(this);
    txtDotyczy->setEditable(true);
    // Text that is typed and confirmed stays in the field but is not added to the drop-down list.
    txtDotyczy->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() is null until the combo is editable, so this has to follow setEditable(true).
    txtDotyczy->lineEdit()->setMaxLength(kTextLength);
    cmbIndkom = new controls::DrvCombo(this);
    cmbIndkom->setSql(kDepartmentSql);
    cmbIndkom->setSlownik(QStringLiteral("SWKOM"));
    cmbIndkom->setNullstring(QString());

    auto *row1 = new QHBoxLayout;
    // The last argument is the stretch: the four fields share the spare width of the row as
    // 2:2:3:2, the document number getting the most.
    row1->addLayout(stacked(labelFor(QStringLiteral("&L.p. rejestru"), txtNumer, this), txtNumer), 2);
    row1->addLayout(stacked(labelFor(QStringLiteral("&Data rejestracji"), txtData, this), txtData), 2);
    row1->addLayout(stacked(labelFor(QStringLiteral("Numer, znak dokumentu"), txtNumdok, this), txtNumdok), 3);
    row1->addLayout(stacked(labelFor(QStringLiteral("Data dokumentu"), txtDatadok, this), txtDatadok), 2);
    // Starts without a caption and is kept in a member, so that the text can be set after build().
    labIndkom = labelFor(QString(), cmbIndkom, this);
    auto *row2 = new QHBoxLayout;
    row2->addLayout(stacked(labelFor(QStringLiteral("D&otyczy"), txtDotyczy, this), txtDotyczy), 5);
    row2->addLayout(stacked(labIndkom, cmbIndkom), 3);

    // The page builders also set the member pointers of their fields, which the setTabOrder()
    // calls below need. Pages are created as children of the editor and pass to the tab widget in
    // addTab().
    tabAdres = new QTabWidget(this);
    tabAdres->addTab(buildAddressTab(), QStringLiteral("Adresat"));
    tabAdres->addTab(buildSerialTab(), QStringLiteral("Wpis &seryjny"));
    lstKopie = new controls::DrvListCheck(this);
    lstKopie->setSql(kDepartmentSql);
    lstKopie->setSlownik(QStringLiteral("SWKOM"));
    auto *copies = new QWidget(this);
    auto *copiesLayout = new QVBoxLayout(copies);
    copiesLayout->addWidget(labelFor(QStringLiteral("Kopie dokumentu p&rzekazano do "), lstKopie, copies));
    copiesLayout->addWidget(lstKopie);
    tabAdres->addTab(copies, QStringLiteral("Kop&ie"));

    tabUwagi = new QTabWidget(this);
    auto *remarks = new QWidget(this);
    auto *remarksLayout = new QVBoxLayout(remarks);
    txtUwagi = textBox(kTextLength, remarks);
    remarksLayout->addWidget(txtUwagi);
    tabUwagi->addTab(remarks, QStringLiteral("&Uwagi"));
    tabUwagi->addTab(buildDispatchTab(), QStringLiteral("Dane nadaw&cze"));
    tabUwagi->addTab(buildAttachmentsTab(), QStringLiteral("Dokumenty dołączone"));
    for (QTabWidget *tabs : {tabAdres, tabUwagi}) {
        // One height for both, whichever page is in front, so changing tabs does not resize a
        // window that follows its layout.
        tabs->setFixedHeight(150);
        // The tab bars leave the Tab order to the fields; Alt and the tab's letter choose a tab.
        tabs->tabBar()->setFocusPolicy(Qt::NoFocus);
    }

    // A widget and not a bare layout, because hiding it hides the fields together with their
    // labels and gives up the space of the row.
    replyRow = new QWidget(this);
    cmbOdpowiedz = new controls::DrvCombo(replyRow);
    cmbOdpowiedz->setCanbenull(true);
    cmbOdpowiedz->setNullstring(QStringLiteral("(brak)"));
    cbWymOdp = new QCheckBox(QStringLiteral("Wy&magana odpowiedź"), replyRow);
    txtWymOdp = lineBox(50, replyRow);
    auto *reply = new QHBoxLayout(replyRow);
    // A layout installed on a widget has margins by default, while the nested rows above have
    // none; zero keeps the left edges in line.
    reply->setContentsMargins(0, 0, 0, 0);
    reply->addLayout(stacked(labelFor(QStringLiteral("Odpowieź na pismo [Lp., Data - Numer]"), cmbOdpowiedz, replyRow), cmbOdpowiedz), 4);
    auto *required = new QVBoxLayout;
    required->setSpacing(2);
    required->addWidget(cbWymOdp);
    required->addWidget(txtWymOdp);
    reply->addLayout(required, 3);

    grpSprawa = new QGroupBox(QStringLiteral("Termin i data załatwienia sprawy"), this);
    cmbDni = new QComboBox(grpSprawa);
    cmbDni->setEditable(true);
    cmbDni->setInsertPolicy(QComboBox::NoInsert);
    txtTermspra = new controls::DrvDate(grpSprawa);
    txtDataspra = new controls::DrvDate(grpSprawa);
    cbZalatwiona = new QCheckBox(QStringLiteral("Załatwiona"), grpSprawa);
    auto *deadline = new QHBoxLayout(grpSprawa);
    deadline->addLayout(stacked(labelFor(QStringLiteral("Dn&i"), cmbDni, grpSprawa), cmbDni), 1);
    deadline->addLayout(stacked(labelFor(QStringLiteral("Wymagany termin"), txtTermspra, grpSprawa), txtTermspra), 2);
    deadline->addLayout(stacked(labelFor(QStringLiteral("Data załatwienia"), txtDataspra, grpSprawa), txtDataspra), 2);
    auto *settled = new QVBoxLayout;
    // Pushes the check box down to the level of the date fields, as their labels take up the top
    // of the row.
    settled->addStretch(1);
    settled->addWidget(cbZalatwiona);
    deadline->addLayout(settled, 2);

    auto *fields = new QVBoxLayout;
    fields->addLayout(row1);
    fields->addLayout(row2);
    fields->addWidget(tabAdres);
    fields->addWidget(tabUwagi);
    fields->addWidget(replyRow);
    fields->addWidget(grpSprawa);

    cmdZamknij = new QPushButton(QStringLiteral("Z&amknij"), this);
    cmdZapisz = new QPushButton(QStringLiteral("&Zapisz"), this);
    // Keeps Enter in a field from pressing one of these buttons if the editor sits in a dialog.
    // Saving from the keyboard has its own shortcuts in connectControls().
    for (QPushButton *b : {cmdZamknij, cmdZapisz})
        b->setAutoDefault(false);
    cbWymwyj = new QCheckBox(QStringLiteral("Wymaga wyjaśnień"), this);
    cbMail = new QCheckBox(QStringLiteral("Powiadom odbiorcę (E-Mail)"), this);
    cbAkceptacja = new QCheckBox(QStringLiteral("Otrzymane"), this);
    labAkceptacja = new QLabel(this);
    labAkceptacja->setTextFormat(Qt::PlainText);  // the stamp as it was stored
    labAkceptacja->setWordWrap(true);
    labAkceptacja->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    labAkceptacja->setFixedWidth(82);
    labAkceptacja->setMinimumHeight(60);
    for (QCheckBox *c : {cbWymwyj, cbMail, cbAkceptacja}) {
        c->setStyleSheet(QStringLiteral("QCheckBox { spacing: 4px; }"));
        c->setMaximumWidth(96);
    }
    // A check box does not wrap its caption, so the breaks are set by hand to fit the maximum
    // width of 96 set above. These texts replace the ones given at construction.
    cbWymwyj->setText(QStringLiteral("Wymaga\nwyjaśnień"));
    cbMail->setText(QStringLiteral("Powiadom\nodbiorcę\n(E-Mail)"));
    auto *strip = new QVBoxLayout;
    strip->addWidget(cmdZamknij);
    strip->addWidget(cmdZapisz);
    strip->addSpacing(8);
    strip->addWidget(cbWymwyj);
    strip->addWidget(cbMail);
    strip->addWidget(cbAkceptacja);
    strip->addWidget(labAkceptacja);
    strip->addStretch(1);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);

    auto *main = new QHBoxLayout(this);
    main->addLayout(fields, 1);
    main->addWidget(line);
    main->addLayout(strip);
    // A fixed window whose height follows the parts shown.
    main->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(560);
    for (QWidget *w : QList<QWidget *>{txtNumer, txtData, txtNumdok, txtDatadok, txtDotyczy, cmbIndkom})
        w->setMinimumWidth(60);
    tabAdres->setMinimumWidth(440);

    // Each call puts its second widget right after its first, so the pairs must form an unbroken
    // chain from top to bottom. To place a control X between the first two, use (txtNumer, X) and
    // (X, txtData) in place of this pair. Tab skips fields that are hidden or disabled, so those
    // on a tab page behind another do not hold it up.
    setTabOrder(txtNumer, txtData);
    setTabOrder(txtData, txtNumdok);
    setTabOrder(txtNumdok, txtDatadok);
    setTabOrder(txtDatadok, txtDotyczy);
    setTabOrder(txtDotyczy, cmbIndkom);
    setTabOrder(cmbIndkom, txtNazwa);
    setTabOrder(txtNazwa, cmdWpiszKon);
    setTabOrder(cmdWpiszKon, txtAdres);
    setTabOrder(txtAdres, cbcykl);
    setTabOrder(cbcykl, cmbSeriaRodzaj);
    setTabOrder(cmbSeriaRodzaj, cmbSeriaGrupa);
    setTabOrder(cmbSeriaGrupa, lstKopie);
    setTabOrder(lstKopie, txtUwagi);
    setTabOrder(txtUwagi, txtWartosc);
    setTabOrder(txtWartosc, txtWaga);
    setTabOrder(txtWaga, txtPobranie);
    setTabOrder(txtPobranie, txtNumnad);
    setTabOrder(txtNumnad, txtOplata);
    setTabOrder(txtOplata, cmbIndrpp);
    setTabOrder(cmbIndrpp, lstZrodlo);
    setTabOrder(lstZrodlo, cmdZrodloDodaj);
    setTabOrder(cmdZrodloDodaj, cmdSkanerDodaj);
    setTabOrder(cmdSkanerDodaj, cmdZrodloPodglad);
    setTabOrder(cmdZrodloPodglad, cmbOdpowiedz);
    setTabOrder(cmbOdpowiedz, cbWymOdp);
    setTabOrder(cbWymOdp, cmbDni);
    setTabOrder(cmbDni, txtTermspra);
    setTabOrder(txtTermspra, txtDataspra);
    setTabOrder(txtDataspra, cbZalatwiona);
    setTabOrder(cbZalatwiona, cmdZapisz);
    setTabOrder(cmdZapisz, cmdZamknij);
    setTabOrder(cmdZamknij, cbWymwyj);
    setTabOrder(cbWymwyj, cbMail);
    setTabOrder(cbMail, cbAkceptacja);
}

// Sets txtNazwa, txtAdres and cmdWpiszKon. The picker button shares the grid row of the name box
// and is aligned to its top, so it does not drift to the middle of the taller box.
QWidget *dokKVKOR::buildAddressTab()
{
    auto *page = new QWidget(this);
    txtNazwa = textBox(kTextLength, page);
    txtAdres = textBox(kTextLength, page);
    cmdWpiszKon = new QPushButton(QStringLiteral("..."), page);
    cmdWpiszKon->setToolTip(QStringLiteral("Wybierz kontrahenta"));
    cmdWpiszKon->setAutoDefault(false);
    cmdWpiszKon->setFixedWidth(32);
    auto *grid = new QGridLayout(page);
    grid->addWidget(labelFor(QStringLiteral("Nazwa &kontrahenta"), txtNazwa, page), 0, 0);
    grid->addWidget(txtNazwa, 1, 0);
    grid->addWidget(cmdWpiszKon, 1, 1, Qt::AlignTop);
    grid->addWidget(labelFor(QStringLiteral("Adr&es"), txtAdres, page), 2, 0);
    grid->addWidget(txtAdres, 3, 0);
    return page;
}

QWidget *dokKVKOR::buildSerialTab()
{
    auto *page = new QWidget(this);
    cbcykl = new QCheckBox(QStringLiteral("&Wpisz seryjnie dla wszystkich"), page);
    // Neither this combo nor the group combo gets a query here, unlike the shipment kind in
    // buildDispatchTab(); their lists have to be filled separately.
    cmbSeriaRodzaj = new controls::DrvCombo(page);
    cmbSeriaRodzaj->setNullstring(QString());
    cmbSeriaGrupa = new controls::DrvCombo(page);
    // A null group is a valid choice and stands for all groups, as its text says. It is passed on
    // as a null value when the recipients are counted in connectControls().
    cmbSeriaGrupa->setCanbenull(true);
    cmbSeriaGrupa->setNullstring(QStringLiteral("... (wszystkie grupy)"));
    txtLiczba = new QLineEdit(page);
    auto *grid = new QGridLayout(page);
    grid->addWidget(cbcykl, 0, 0);
    grid->addWidget(cmbSeriaRodzaj, 0, 1);
    grid->addWidget(labelFor(QStringLiteral("należących do grupy"), cmbSeriaGrupa, page), 1, 0, Qt::AlignRight);
    grid->addWidget(cmbSeriaGrupa, 1, 1);
    grid->addWidget(labelFor(QStringLiteral("Liczba wpisów"), txtLiczba, page), 2, 0, Qt::AlignRight);
    grid->addWidget(txtLiczba, 2, 1);
    grid->setColumnStretch(1, 1);
    // The empty row below the fields takes the spare height, so the three rows stay together at
    // the top.
    grid->setRowStretch(3, 1);
    return page;
}

QWidget *dokKVKOR::buildDispatchTab()
{
    auto *page = new QWidget(this);
    txtWartosc = new controls::DrvNumber(page);
    txtWaga = new controls::DrvNumber(page);
    // The mask asks for three decimals, which in kilograms is a precision of one gram.
    txtWaga->setMaskpicture(QStringLiteral("#,##0.000"));
    txtPobranie = new controls::DrvNumber(page);
    txtNumnad = lineBox(20, page);
    txtOplata = new controls::DrvNumber(page);
    cmbIndrpp = new controls::DrvCombo(page);
    cmbIndrpp->setSql(QStringLiteral("SELECT Indrpp, Nazwa FROM swrpp ORDER BY Nazwa"));
    cmbIndrpp->setSlownik(QStringLiteral("SWRPP"));
    // The shipment kind may be left out; the null value is then shown as "(brak)".
    cmbIndrpp->setCanbenull(true);
    cmbIndrpp->setNullstring(QStringLiteral("(brak)"));
    auto *grid = new QGridLayout(page);
    grid->addLayout(stacked(labelFor(QStringLiteral("&Wartość"), txtWartosc, page), txtWartosc), 0, 0);
    grid->addLayout(stacked(labelFor(QStringLiteral("Waga [kg]"), txtWaga, page), txtWaga), 0, 1);
    grid->addLayout(stacked(labelFor(QStringLiteral("Kwota pobrania"), txtPobranie, page), txtPobranie), 0, 2);
    grid->addLayout(stacked(labelFor(QStringLiteral("Nr nadawczy"), txtNumnad, page), txtNumnad), 1, 0);
    grid->addLayout(stacked(labelFor(QStringLiteral("Opłata"), txtOplata, page), txtOplata), 1, 1);
    grid->addLayout(stacked(labelFor(QStringLiteral("Rodzaj przesyłki pocztowej, uwagi"), cmbIndrpp, page), cmbIndrpp), 1, 2);
    return page;
}

QWidget *dokKVKOR::buildAttachmentsTab()
{
    auto *page = new QWidget(this);
    lstZrodlo = new QTreeWidget(page);
    // Needs m_s.attachmentMenu already set, as the menu source is handed over here. The callback
    // leads to markChanged(), so a change the view reports counts as an unsaved change of the
    // entry, just like an edited field.
    shell::setUpAttachmentView(*lstZrodlo, m_attachments, {m_s.attachmentMenu, {}}, [this] { markChanged(); });
    lstZrodlo->header()->resizeSection(0, 160);
    cmdZrodloDodaj = new QPushButton(QStringLiteral("+"), page);
    cmdZrodloDodaj->setToolTip(QStringLiteral("Załącz plik"));
    cmdSkanerDodaj = new QPushButton(QStringLiteral("Sk"), page);
    cmdSkanerDodaj->setToolTip(QStringLiteral("Skanuj"));
    cmdZrodloPodglad = new QPushButton(QStringLiteral("Pg"), page);
    cmdZrodloPodglad->setToolTip(QStringLiteral("Podgląd"));
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {cmdZrodloDodaj, cmdSkanerDodaj, cmdZrodloPodglad}) {
        b->setAutoDefault(false);
        b->setFixedWidth(32);
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(lstZrodlo, 1);
    layout->addLayout(buttons);
    return page;
}

void dokKVKOR::connectControls()
{
    // The text signals below also fire when code sets a field, so filling the editor marks the
    // entry as changed too; m_changed has to be cleared after such filling, not before. In a
    // register opened for viewing, markChanged() leaves the flag false.
    const auto changed = [this] { markChanged(); };
    for (QLineEdit *t : {txtNumdok, txtNumnad})
        connect(t, &QLineEdit::textChanged, this, changed);
    for (QPlainTextEdit *t : {txtNazwa, txtAdres, txtUwagi})
        connect(t, &QPlainTextEdit::textChanged, this, changed);
    // Emitted both for typed text and for an item picked from the list, so one connection covers
    // the two.
    connect(txtDotyczy, &QComboBox::editTextChanged, this, changed);
    connect(txtData, &controls::DrvDate::userEdited, this, changed);
    for (controls::DrvNumber *n : {txtWartosc, txtWaga, txtPobranie, txtOplata})
        connect(n, &controls::DrvNumber::valueChanged, this, changed);
    for (controls::DrvCombo *c : {cmbIndrpp, cmbOdpowiedz})
        connect(c, &controls::DrvCombo::valueChanged, this, changed);
    connect(lstKopie, &controls::DrvListCheck::valueChanged, this, changed);
    // clicked is emitted for the user's click but not for setChecked(), so restoring these boxes
    // from a stored entry does not mark it as changed.
    for (QCheckBox *c : {cbWymwyj, cbWymOdp})
        connect(c, &QCheckBox::clicked, this, changed);

    connect(cmbIndkom, &controls::DrvCombo::valueChanged, this, &dokKVKOR::departmentChanged);
    // After the department list is read again, the mail data is refreshed as well, but only where
    // the notice box is in use. isHidden() is asked and not isVisible(), which would be false also
    // while the window itself is not yet shown.
    connect(cmbIndkom, &controls::DrvCombo::listReloaded, this, [this] {
        if (!cbMail->isHidden()) {
            try {
                // Loaded before departmentChanged() so that the handler runs on fresh data. A
                // failure ends the refresh here, since an exception must not pass out of a slot
                // into Qt's signal code.
                LoadDepartmentMail();
            } catch (const std::exception &) {
                return;
            }
            departmentChanged();
        }
    });
    connect(cmbIndkom, &controls::DrvCombo::insertPressed, this, [this] {
        // The service is optional: calling an empty std::function would throw, so without it the
        // key does nothing.
        if (m_s.openDictionary)
            m_s.openDictionary(QStringLiteral("sloSWKOM"), this);
    });
    connect(cmbIndrpp, &controls::DrvCombo::insertPressed, this, [this] {
        if (m_s.openDictionary)
            m_s.openDictionary(QStringLiteral("sloSWRPP"), this);
    });
    // toggled, unlike clicked, also fires when code changes the tick, so the serial fields follow
    // the box however it was set.
    connect(cbcykl, &QCheckBox::toggled, this, &dokKVKOR::serialClicked);
    connect(cmbSeriaRodzaj, &controls::DrvCombo::valueChanged, this, &dokKVKOR::serialKindChanged);
    connect(cmbSeriaGrupa, &controls::DrvCombo::valueChanged, this, [this] {
        // Counts again on each change of the group, with the kind as text and the group as it
        // stands, null included. A count of 12 is shown as "12". The database pointer is
        // dereferenced and must not be null.
        txtLiczba->setText(QString::number(CountSerialRecipients(*m_s.database, cmbSeriaRodzaj->Value().toString(), cmbSeriaGrupa->Value())));
    });
    // Also fires for text set from code: a handler that writes the days without blocking signals
    // causes daysChanged() to run.
    connect(cmbDni, &QComboBox::editTextChanged, this, &dokKVKOR::daysChanged);
    connect(txtTermspra, &controls::DrvDate::valueChanged, this, &dokKVKOR::deadlineChanged);
    // Ticking fills in today's date from the editor's clock, and unticking empties the field. This
    // also happens when code changes the tick, so a stored date must be set after the box; set
    // before it, the date would be replaced by today's.
    connect(cbZalatwiona, &QCheckBox::toggled, this, [this](bool ticked) {
        txtDataspra->setValue(ticked ? QVariant(m_s.clock->now().date()) : QVariant());
    });
    // Only a click runs the receipt handler; showing the stored state with setChecked() does not.
    connect(cbAkceptacja, &QCheckBox::clicked, this, &dokKVKOR::receiptClicked);
    connect(cmdWpiszKon, &QPushButton::clicked, this, &dokKVKOR::openPicker);
    // The button takes the same path as the DocumentEditor command of that name, so both ways of
    // adding a file behave alike.
    connect(cmdZrodloDodaj, &QPushButton::clicked, this, &dokKVKOR::ZrodloNowy);
    connect(cmdSkanerDodaj, &QPushButton::clicked, this, &dokKVKOR::scan);
    connect(cmdZrodloPodglad, &QPushButton::clicked, this, [this] {
        openAttachment();
    });
    connect(lstZrodlo, &QTreeWidget::itemDoubleClicked, this, [this] {
        openAttachment();
    });
    connect(cmdZapisz, &QPushButton::clicked, this, &dokKVKOR::saveClicked);
    // close() sends a close event, so the button goes through closeEvent() just as the window's
    // own close button does.
    connect(cmdZamknij, &QPushButton::clicked, this, &QWidget::close);
    // Qt tells the main Enter key (Key_Return) from the one on the numeric keypad (Key_Enter), so
    // each needs its own shortcut. Both call the same slot as the save button.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, &dokKVKOR::saveClicked);
    ui::closeOnEscape(this, cmdZamknij);
    // Events of the registration date, and of the two tab bars below, reach eventFilter() before
    // the widgets themselves. For the tabs the filter sits on the bar, because clicks on a tab go
    // to the bar and not to the QTabWidget.
    txtData->installEventFilter(this);
    for (QTabWidget *tabs : {tabAdres, tabUwagi})
        tabs->tabBar()->installEventFilter(this);
}

}  // namespace kv::registers
