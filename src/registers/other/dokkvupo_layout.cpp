// The other-document editor's controls: the fields, the contractor's frame, the tabs of remarks,
// content and attached files, the right panel, and what each control's change sets off.

#include "registers/other/dokkvupo.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/richtext/rich_text_edit.h"
#include "platform/ui/escape_key.h"
#include "shell/attachment_view.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTextCursor>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

// Upper limit, in QString characters, shared by txtDotyczy, txtNazwa, txtAdres and txtUwagi. A
// line edit enforces it through setMaxLength, the plain text boxes through limitText, so a change
// here moves all four together.
constexpr int kTextLength = 255;

// Gives a control its object name and returns it with its own type, so build() can create, name
// and store it in one expression. The name goes through fromLatin1, so it must stay within
// Latin-1.
template <typename T> T *named(T *w, const char *name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// Keeps a plain text box within the column's size.
void limitText(QPlainTextEdit *box, int length)
{
    // QPlainTextEdit has no length limit of its own, so the text is cut after each change. With a
    // limit of 255, pasting 300 characters into an empty box keeps the first 255 and drops the
    // last 45. The box is also the context object, so the connection ends with it.
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [box, length] {
        const QString text = box->toPlainText();
        if (text.size() > length) {
            // setPlainText emits textChanged again; blocking the box's signals keeps this handler
            // from re-entering itself.
            const QSignalBlocker blocker(box);
            box->setPlainText(text.left(length));
            // setPlainText puts the cursor back at the start, so it is moved to the end to let
            // typing go on there. This also happens when the extra character was typed in the
            // middle.
            box->moveCursor(QTextCursor::End);
        }
    });
}

// Builds a label whose "&" letter moves the focus to the field, as "&Data wystawienia" does for
// txtData with Alt+D. The field must already exist, which is why each label is made after its
// control.
QLabel *buddy(const QString &text, QWidget *field, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(field);
    return label;
}

}  // namespace

// Creates every control and lays it out, leaving most signals to connectAll(), which dereferences
// these pointers and so must run afterwards. Controls are owned by their Qt parents; the member
// pointers only refer to them.
void dokKVUPO::build()
{
    auto *outer = new QHBoxLayout(this);
    auto *main = new QVBoxLayout;
    outer->addLayout(main, 1);

    // The first two rows of fields.
    auto *fields = new QGridLayout;
    txtNumer = named(new QLineEdit(this), "txtNumer");
    txtNumer->setMaxLength(20);
    txtData = named(new controls::DrvDate(this), "txtData");
    labData = buddy(QStringLiteral("&Data wystawienia"), txtData, this);
    cmbIndszu = named(new controls::DrvCombo(this), "cmbIndszu");
    cmbIndszu->setSlownik(QStringLiteral("SWSZU"));
    cmbIndszu->setNullstring(QString());
    cmbIndkom = named(new controls::DrvCombo(this), "cmbIndkom");
    // The department list comes from this query, while cmbIndszu above is given no query here. An
    // empty choice is allowed for the department and shown as blank text.
    cmbIndkom->setSql(QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa"));
    cmbIndkom->setSlownik(QStringLiteral("SWKOM"));
    cmbIndkom->setCanbenull(true);
    cmbIndkom->setNullstring(QString());
    labIndkom = buddy(QStringLiteral("Otrzymano od"), cmbIndkom, this);
    txtNumdok = named(new QLineEdit(this), "txtNumdok");
    txtNumdok->setMaxLength(50);
    labNumdok = named(buddy(QStringLiteral("Numer dokumentu"), txtNumdok, this), "labNumdok");
    txtDatawaz = named(new controls::DrvDate(this), "txtDatawaz");
    labDatawaz = buddy(QStringLiteral("Data ważności"), txtDatawaz, this);
    txtDotyczy = named(new QComboBox(this), "txtDotyczy");
    txtDotyczy->setEditable(true);
    // Without NoInsert, pressing Enter would add the typed text to the drop-down list. The text
    // itself still stays in the box as its value.
    txtDotyczy->setInsertPolicy(QComboBox::NoInsert);
    // lineEdit() returns null until the combo is editable, so setEditable(true) has to come first.
    txtDotyczy->lineEdit()->setMaxLength(kTextLength);
    // Labels take the even grid rows and their fields the odd row beneath, in the same column.
    // txtDotyczy alone is wider, covering columns 2 and 3.
    fields->addWidget(buddy(QStringLiteral("&Lp. rejestru"), txtNumer, this), 0, 0);
    fields->addWidget(txtNumer, 1, 0);
    fields->addWidget(labData, 0, 1);
    fields->addWidget(txtData, 1, 1);
    fields->addWidget(buddy(QStringLiteral("&Nazwa dokumentu"), cmbIndszu, this), 0, 2);
    fields->addWidget(cmbIndszu, 1, 2);
    fields->addWidget(labIndkom, 0, 3);
    fields->addWidget(cmbIndkom, 1, 3);
    fields->addWidget(labNumdok, 2, 0);
    fields->addWidget(txtNumdok, 3, 0);
    fields->addWidget(labDatawaz, 2, 1);
    fields->addWidget(txtDatawaz, 3, 1);
    fields->addWidget(buddy(QStringLiteral("D&otyczy"), txtDotyczy, this), 2, 2);
    fields->addWidget(txtDotyczy, 3, 2, 1, 2);
    for (int c = 0; c < 4; ++c)
        fields->setColumnStretch(c, 1);
    main->addLayout(fields);

    // The contractor.
    fraKontrahent = named(new QGroupBox(QStringLiteral("Kontrahent"), this), "fraKontrahent");
    auto *k = new QGridLayout(fraKontrahent);
    cmbOsoba = named(new QComboBox(fraKontrahent), "cmbOsoba");
    cmbOsoba->setEditable(true);
    cmbOsoba->setInsertPolicy(QComboBox::NoInsert);
    cmbOsoba->lineEdit()->setMaxLength(50);
    labOsoba = buddy(QStringLiteral("Podpisany przez"), cmbOsoba, fraKontrahent);
    txtNIP = named(new QLineEdit(fraKontrahent), "txtNIP");
    txtNIP->setMaxLength(30);
    cmdWpiszKon = named(new QPushButton(QStringLiteral("..."), fraKontrahent), "cmdWpiszKon");
    cmdWpiszKon->setToolTip(QStringLiteral("Wybierz kontrahenta"));
    // With auto-default off, Enter pressed in a field cannot trigger this button if the editor
    // stands inside a dialog. The other buttons are set the same way.
    cmdWpiszKon->setAutoDefault(false);
    txtNazwa = named(new QPlainTextEdit(fraKontrahent), "txtNazwa");
    txtAdres = named(new QPlainTextEdit(fraKontrahent), "txtAdres");
    for (QPlainTextEdit *t : {txtNazwa, txtAdres}) {
        // Tab moves on to the next control instead of putting a tab character into the name or
        // address.
        t->setTabChangesFocus(true);
        // The height is two text lines plus 12 pixels, taken from the font at this moment: a line
        // spacing of 16 gives 44. A later font change does not adjust it.
        t->setFixedHeight(t->fontMetrics().lineSpacing() * 2 + 12);
        limitText(t, kTextLength);
    }
    k->addWidget(labOsoba, 0, 0);
    k->addWidget(cmbOsoba, 1, 0);
    k->addWidget(buddy(QStringLiteral("&Identyfikator (NIP,PESEL)"), txtNIP, fraKontrahent), 0, 1);
    k->addWidget(txtNIP, 1, 1);
    k->addWidget(cmdWpiszKon, 1, 2);
    k->addWidget(buddy(QStringLiteral("Nazwa &kontrahenta"), txtNazwa, fraKontrahent), 2, 0, 1, 3);
    k->addWidget(txtNazwa, 3, 0, 1, 3);
    k->addWidget(buddy(QStringLiteral("Adr&es kontrahenta"), txtAdres, fraKontrahent), 4, 0, 1, 3);
    k->addWidget(txtAdres, 5, 0, 1, 3);
    k->setColumnStretch(0, 1);
    k->setColumnStretch(1, 1);
    main->addWidget(fraKontrahent);

    // The tabs.
    tabUwagi = named(new QTabWidget(this), "tabUwagi");
    // Made without a parent because addTab takes the page over and makes it a child of the tab
    // widget. The two container pages below rely on the same thing.
    txtUwagi = named(new QPlainTextEdit, "txtUwagi");
    txtUwagi->setTabChangesFocus(true);
    limitText(txtUwagi, kTextLength);
    tabUwagi->addTab(txtUwagi, QStringLiteral("&Uwagi"));
    auto *content = new QWidget;
    auto *c = new QHBoxLayout(content);
    txtTresc = named(new richtext::RichTextEdit(content), "txtTresc");
    // The content can be read and selected here but not typed into; changes go through
    // cmdEdytTresc and editContent().
    txtTresc->setReadOnly(true);
    txtTresc->setTabChangesFocus(true);
    cmdEdytTresc = named(new QPushButton(QStringLiteral("Edytuj..."), content), "cmdEdytTresc");
    cmdEdytTresc->setToolTip(QStringLiteral("Edytuj treść upoważnienia"));
    cmdEdytTresc->setAutoDefault(false);
    c->addWidget(txtTresc, 1);
    c->addWidget(cmdEdytTresc, 0, Qt::AlignTop);
    tabUwagi->addTab(content, QStringLiteral("Treść"));
    auto *files = new QWidget;
    auto *f = new QHBoxLayout(files);
    lstZrodlo = named(new QTreeWidget(files), "lstZrodlo");
    shell::AttachmentMenu popup;
    // The menu callback is set only when the service supplies one. It asks for "mnuZrodlo" each
    // time it is called, so the menu is not fetched while the editor is being built.
    if (m_s.menu)
        popup.menu = [this] { return m_s.menu(QStringLiteral("mnuZrodlo")); };
    popup.show = m_s.showMenu;
    // A change reported by the attachment view sets m_fieldsChanged directly and does not pass
    // through fieldChanged(), unlike the boxes wired in connectAll().
    shell::setUpAttachmentView(*lstZrodlo, m_files, popup, [this] { m_fieldsChanged = true; });
    lstZrodlo->header()->setStretchLastSection(true);
    lstZrodlo->setColumnWidth(0, 200);
    auto *fb = new QVBoxLayout;
    cmdZrodloDodaj = named(new QPushButton(QStringLiteral("Dołącz..."), files), "cmdZrodloDodaj");
    cmdZrodloDodaj->setToolTip(QStringLiteral("Dołącz wskazanie do dokumentu"));
    cmdSkanerDodaj = named(new QPushButton(QStringLiteral("Skanuj..."), files), "cmdSkanerDodaj");
    cmdSkanerDodaj->setToolTip(QStringLiteral("Skanuj"));
    cmdZrodloPodglad = named(new QPushButton(QStringLiteral("Otwórz"), files), "cmdZrodloPodglad");
    cmdZrodloPodglad->setToolTip(QStringLiteral("Otwórz dokument"));
    for (QPushButton *b : {cmdZrodloDodaj, cmdSkanerDodaj, cmdZrodloPodglad}) {
        b->setAutoDefault(false);
        fb->addWidget(b);
    }
    fb->addStretch();
    f->addWidget(lstZrodlo, 1);
    f->addLayout(fb);
    tabUwagi->addTab(files, QStringLiteral("&Dokumenty dołączone"));
    tabUwagi->setMinimumHeight(150);
    main->addWidget(tabUwagi, 1);

    // The right panel.
    auto *panel = new QVBoxLayout;
    cmdZamknij = named(new QPushButton(QStringLiteral("Z&amknij"), this), "cmdZamknij");
    cmdZapisz = named(new QPushButton(QStringLiteral("&Zapisz"), this), "cmdZapisz");
    for (QPushButton *b : {cmdZamknij, cmdZapisz})
        b->setAutoDefault(false);
    cbMail = named(new QCheckBox(QStringLiteral("Powiadom odbiorcę (E-Mail)"), this), "cbMail");
    // Starts hidden, and that state matters beyond looks: the listReloaded handler in connectAll()
    // loads department addresses only while this box is not hidden.
    cbMail->hide();
    fraZatwierdzam = named(new QGroupBox(QStringLiteral("Zatwierdzam"), this), "fraZatwierdzam");
    auto *z = new QVBoxLayout(fraZatwierdzam);
    cbZatwMer = named(new QCheckBox(QStringLiteral("Merytorycznie"), fraZatwierdzam), "cbZatwMer");
    labZatwMer = named(new QLabel(fraZatwierdzam), "labZatwMer");
    cbZatwZap = named(new QCheckBox(QStringLiteral("Do zapłaty"), fraZatwierdzam), "cbZatwZap");
    labZatwzap = named(new QLabel(fraZatwierdzam), "labZatwzap");
    // The stamps name users as they were stored.
    labZatwMer->setTextFormat(Qt::PlainText);
    // Left to itself, QLabel guesses the format, and a stored name containing something like <b>
    // would be drawn as markup.
    labZatwzap->setTextFormat(Qt::PlainText);
    // The casts give the braced list one element type, since check box and label pointers have
    // none in common. The order places each stamp label directly under its check box.
    for (QWidget *w : {static_cast<QWidget *>(cbZatwMer), static_cast<QWidget *>(labZatwMer),
                       static_cast<QWidget *>(cbZatwZap), static_cast<QWidget *>(labZatwzap)})
        z->addWidget(w);
    fraZatwierdzam->hide();
    panel->addWidget(cmdZamknij);
    panel->addWidget(cmdZapisz);
    panel->addWidget(cbMail);
    // The stretch takes the spare height, keeping the buttons at the top and the approval frame at
    // the bottom.
    panel->addStretch();
    panel->addWidget(fraZatwierdzam);
    outer->addLayout(panel);

    // Each call puts the second control right after the first, so the pairs form a chain and must
    // stay in this order. A control added to the form needs both of its neighbours' pairs changed.
    setTabOrder(txtNumer, txtData);
    setTabOrder(txtData, cmbIndszu);
    setTabOrder(cmbIndszu, cmbIndkom);
    setTabOrder(cmbIndkom, txtNumdok);
    setTabOrder(txtNumdok, txtDatawaz);
    setTabOrder(txtDatawaz, txtDotyczy);
    setTabOrder(txtDotyczy, cmbOsoba);
    setTabOrder(cmbOsoba, txtNIP);
    setTabOrder(txtNIP, cmdWpiszKon);
    setTabOrder(cmdWpiszKon, txtNazwa);
    setTabOrder(txtNazwa, txtAdres);
    setTabOrder(txtAdres, tabUwagi);
    resize(760, 560);
}

// Wires the controls to the editor's handlers. It must run once, after build(): a second run would
// double the connections, and each change would then be handled twice.
void dokKVUPO::connectAll()
{
    // These signals also fire when code fills the boxes, not only when the user types, so loading
    // a document reaches fieldChanged() too.
    const auto changed = [this] { fieldChanged(); };
    connect(txtNumer, &QLineEdit::textChanged, this, changed);
    connect(txtNumdok, &QLineEdit::textChanged, this, changed);
    connect(txtNIP, &QLineEdit::textChanged, this, changed);
    for (controls::DrvDate *d : {txtData, txtDatawaz})
        connect(d, &controls::DrvDate::valueChanged, this, changed);
    for (QComboBox *b : {txtDotyczy, cmbOsoba})
        connect(b, &QComboBox::currentTextChanged, this, changed);
    for (QPlainTextEdit *t : {txtNazwa, txtAdres})
        connect(t, &QPlainTextEdit::textChanged, this, changed);
    connect(cmbIndkom, &controls::DrvCombo::valueChanged, this, changed);
    connect(cmbIndkom, &controls::DrvCombo::listReloaded, this, [this] {
        // isHidden() tells whether the box itself was switched off, not whether it is on the
        // screen, so the test also works before the window is shown. Addresses are reloaded before
        // fieldChanged() runs, so that it sees the new ones.
        if (!cbMail->isHidden()) {
            loadDepartmentMail();
            fieldChanged();
        }
    });
    // The document name has its own handler instead of the shared one, because choosing another
    // entry concerns the template and not just a field's value.
    connect(cmbIndszu, &controls::DrvCombo::valueChanged, this, &dokKVUPO::templateChanged);
    connect(cmbIndszu, &controls::DrvCombo::insertPressed, this, [this] { openDictionary(QStringLiteral("sloSWSZU")); });
    connect(cmbIndkom, &controls::DrvCombo::insertPressed, this, [this] { openDictionary(QStringLiteral("sloSWKOM")); });
    // The editor sees the date box's events in eventFilter() before the box handles them. Only
    // txtData is watched here, not txtDatawaz.
    txtData->installEventFilter(this);

    // toggled fires on any change of state, including setChecked() from code, but not when the box
    // is set to the state it already has.
    connect(cbZatwMer, &QCheckBox::toggled, this, [this] { stamp(cbZatwMer, labZatwMer); });
    connect(cbZatwZap, &QCheckBox::toggled, this, [this] { stamp(cbZatwZap, labZatwzap); });
    connect(cmdWpiszKon, &QPushButton::clicked, this, &dokKVUPO::openPicker);
    // The lambda drops the bool that clicked carries, so editContent() runs with its default empty
    // argument and the user does the editing.
    connect(cmdEdytTresc, &QPushButton::clicked, this, [this] { editContent(); });
    connect(cmdZrodloDodaj, &QPushButton::clicked, this, &dokKVUPO::ZrodloNowy);
    connect(cmdSkanerDodaj, &QPushButton::clicked, this, &dokKVUPO::scan);
    // m_files and the folder are read at the moment of the click, so the current list is used.
    // m_s.desktop is dereferenced and must be set by then. A double click in the list does the
    // same.
    connect(cmdZrodloPodglad, &QPushButton::clicked, this, [this] { shell::ZrodloOtworz(m_files, m_s.documentsFolder, dialogs(), *m_s.desktop); });
    connect(lstZrodlo, &QTreeWidget::itemDoubleClicked, this, [this] { shell::ZrodloOtworz(m_files, m_s.documentsFolder, dialogs(), *m_s.desktop); });
    connect(cmdZapisz, &QPushButton::clicked, this, &dokKVUPO::cmdZapisz_Click);
    connect(cmdZamknij, &QPushButton::clicked, this, &QWidget::close);
    // Return is the main key and Enter the one on the keypad, so both are needed. The shortcut
    // goes through click(), which does nothing on a disabled button, so a locked save stays locked
    // from the keyboard as well.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, cmdZapisz, &QPushButton::click);
    ui::closeOnEscape(this, cmdZamknij);
}

}  // namespace kv::registers
