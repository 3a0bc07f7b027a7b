/*
 * Builds the window of the purchase document editor and decides, from the settings of a register,
 * which of its parts are shown and how tall it starts. The window is made in a fixed order: first
 * the boxes, then the rows and the side panel that hold them, then the Tab chain, and last the
 * signal connections. After that a user's edit travels two ways: one signal marks the document
 * changed, and for some boxes another runs a handler that can bring dependent boxes into step. The
 * attachment list and the command that opens a file both work on the attachments in m_kept.
 */
#include "registers/purchase/dokzadok.h"

#include "core/error_report.h"
#include "lists/form_helpers.h"
#include "lists/view_lock.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvgrid.h"
#include "platform/controls/drvnumber.h"
#include "platform/db/database.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "registers/purchase/register_rules.h"
#include "shell/kartoteka.h"
#include "shell/list_fillers.h"
#include "shell/list_fillers_combo.h"
#include "shell/numbering.h"
#include "shell/scan_dialog.h"
#include "shell/working_state.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QShortcut>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

using controls::DrvGrid;

// A label over its field, as one piece of a row.
QWidget *labelled(QWidget *parent, const QString &caption, QWidget *field, QLabel **label = nullptr)
{
    // The returned box owns the label and, once the layout takes it, the field too, so hiding the
    // box hides both. The buddy link makes the letter after "&" in the caption an Alt shortcut to
    // the field.
    auto *box = new QWidget(parent);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto *l = new QLabel(caption, box);
    l->setBuddy(field);
    layout->addWidget(l);
    layout->addWidget(field);
    // The label is handed out only on request. The three totals ask for theirs, so their captions
    // can still be changed after the window is built.
    if (label)
        *label = l;
    return box;
}

// Puts the pieces side by side in a new widget that becomes their parent. The number beside each
// piece is its share of the width: with 2, 2 and 6 the third piece is offered six tenths of the
// row.
QWidget *row(QWidget *parent, const QList<std::pair<QWidget *, int>> &pieces)
{
    auto *w = new QWidget(parent);
    auto *layout = new QHBoxLayout(w);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (const auto &[piece, stretch] : pieces)
        layout->addWidget(piece, stretch);
    return w;
}

}  // namespace

// Depends on its arguments alone, so the layout can be worked out without a window. For kind "V"
// with only wyroznik set, the result shows the first marker, the sale date, net and VAT, and the
// height is 6650.
ZakEditorLayout zakEditorLayout(const QString &kind, bool termin, bool stawkiVAT, bool wyroznik, bool wyroznik2, bool zatwierdzanie)
{
    ZakEditorLayout l;
    // Kind "R" drops the sale date and the net and VAT parts; the other parts follow the flags
    // whatever the kind is.
    l.saleDate = kind != u"R";
    l.netAndVat = kind != u"R";
    l.terms = termin;
    l.rates = stawkiVAT;
    l.marker1 = wyroznik;
    l.marker2 = wyroznik2;
    l.approvals = zatwierdzanie;
    const bool vat = kind == u"V";
    const bool markers = wyroznik || wyroznik2;
    // The first matching case wins, so the order matters. With both terms and rates the height is
    // 8800 and markers add nothing. With terms alone, markers raise it from 6550 to 7200; with
    // rates alone, from 7500 to 8150. The kind "V" makes a difference only when there are neither
    // terms nor rates.
    if (termin && stawkiVAT)
        l.height = 8800;
    else if (termin)
        l.height = markers ? 7200 : 6550;
    else if (stawkiVAT)
        l.height = markers ? 8150 : 7500;
    else if (markers)
        l.height = vat ? 6650 : 6600;
    else
        l.height = vat ? 6000 : 5800;
    return l;
}

// Must run once, with m_services already filled, because the scan button and the attachment view
// read it here. The boxes start as children of the dialog and get a new parent when a layout takes
// them. Connections to the handlers come after the boxes are set up, so these first settings run
// none of them.
void dokZADOK::build()
{
    // Makes a combo with the settings the dictionary boxes share. One that may be empty shows
    // "(brak)" for no choice, unless the caller replaces that text afterwards.
    const auto combo = [this](const QString &name, bool canBeNull, const QString &sql, const QString &slownik) {
        auto *c = new controls::DrvCombo(this);
        c->setObjectName(name);
        c->setCanbenull(canBeNull);
        if (canBeNull)
            c->setNullstring(QStringLiteral("(brak)"));
        // An empty query is not set at all. The document kind combo is made this way, so it has no
        // entries of its own at this point.
        if (!sql.isEmpty())
            c->setSql(sql);
        c->setSlownik(slownik);
        return c;
    };
    m_number = new QLineEdit(this);
    // The limit also cuts text set by the program: a number longer than 20 characters would be
    // shortened when put into the box.
    m_number->setMaxLength(20);
    m_data = new controls::DrvDate(this);
    m_subject = new QComboBox(this);
    m_subject->setEditable(true);
    // Text typed by the user stays in the box but is not added to the list when Enter is pressed.
    m_subject->setInsertPolicy(QComboBox::NoInsert);
    m_subject->lineEdit()->setMaxLength(255);
    m_inddok = combo(QStringLiteral("cmbInddok"), false, QString(), QStringLiteral("SWDZA"));
    m_documentNumber = new QLineEdit(this);
    m_documentNumber->setMaxLength(30);
    m_datawyst = new controls::DrvDate(this);
    m_datasprz = new controls::DrvDate(this);
    m_contractorName = new QPlainTextEdit(this);
    m_contractorName->setReadOnly(true);
    // Without this, Tab would be taken by the text box and would not move on to the next field.
    m_contractorName->setTabChangesFocus(true);
    m_contractorName->setFixedHeight(m_contractorName->fontMetrics().lineSpacing() * 2 + 12);
    m_enterContractor = new QPushButton(QStringLiteral("..."), this);
    m_enterContractor->setToolTip(QStringLiteral("Wybierz kontrahenta"));
    m_indfpl = combo(QStringLiteral("cmbIndfpl"), true, QStringLiteral("SELECT Indfpl, Nazwa FROM swfpl ORDER BY Nazwa"),
                     QStringLiteral("SWFPL"));
    // Replaces the "(brak)" set by the helper, so a missing payment form shows as an empty box.
    m_indfpl->setNullstring(QString());
    m_days = new QComboBox(this);
    m_days->setEditable(true);
    m_days->setInsertPolicy(QComboBox::NoInsert);
    m_terplat = new controls::DrvDate(this);
    m_grid = new DrvGrid(this);
    m_grid->setObjectName(QStringLiteral("gridPoz"));
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 8);
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_netTotal = new controls::DrvNumber(this);
    m_vatTotal = new controls::DrvNumber(this);
    m_grossTotal = new controls::DrvNumber(this);
    for (controls::DrvNumber *n : {m_netTotal, m_vatTotal, m_grossTotal}) {
        QFont bold = n->font();
        bold.setBold(true);
        n->setFont(bold);
    }
    m_indwal = combo(QStringLiteral("cmbIndwal"), false, QStringLiteral("SELECT Indwal, Indwal FROM swwal ORDER BY Indwal"),
                     QStringLiteral("SWWAL"));
    m_department = combo(QStringLiteral("cmbIndkom"), true, QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa"),
                     QStringLiteral("SWKOM"));
    m_remarks = new QPlainTextEdit(this);
    m_remarks->setTabChangesFocus(true);
    m_attachments = new QTreeWidget(this);
    m_attachments->setObjectName(QStringLiteral("lstZrodlo"));
    shell::setUpAttachmentView(*m_attachments, m_kept.attachments, m_services.attachmentMenu, [this] { markChanged(); });
    // IFNULL is needed because joining text with NULL gives NULL in SQL, and a code without a name
    // would lose its caption. Both marker combos read swwks and differ only in Indprg, 'ZA' here
    // and 'Z2' for the second.
    m_indwks = combo(QStringLiteral("cmbIndwks"), true,
                     QStringLiteral("SELECT Indwks, Indwks || ' - ' || IFNULL(Nazwa, '') FROM swwks WHERE Indprg = 'ZA' ORDER BY Indwks"),
                     QStringLiteral("SWWKS"));
    m_indwks2 = combo(QStringLiteral("cmbIndwks2"), true,
                      QStringLiteral("SELECT Indwks, Indwks || ' - ' || IFNULL(Nazwa, '') FROM swwks WHERE Indprg = 'Z2' ORDER BY Indwks"),
                      QStringLiteral("SWWKS"));
    // The stored value and the shown text differ. For month 3 of 2024 the value is "3.2024", while
    // the text is the last seven characters of "03.2024"; for month 12, "012.2024" is cut to
    // "12.2024". Code that sets or compares the value must use the form without the leading zero.
    // The latest month comes first.
    m_vatMonth = combo(QStringLiteral("cmbokoVAT"), true,
                     QStringLiteral("SELECT Miesiac || '.' || Rok, substr('0' || Miesiac || '.' || Rok, -7) FROM dboko "
                                    "ORDER BY Rok DESC, Miesiac DESC"),
                     QStringLiteral("DBOKO"));

    // The main area, row by row.
    auto *main = new QWidget(this);
    auto *body = new QVBoxLayout(main);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(6);
    body->addWidget(row(main, {{labelled(main, QStringLiteral("Lp. rejestru"), m_number), 2},
                               {labelled(main, QStringLiteral("&Data rejestracji"), m_data), 2},
                               {labelled(main, QStringLiteral("D&otyczy"), m_subject), 6}}));
    // The member is the box with the caption inside, not the date field, so the caption disappears
    // together with the field. The net, VAT, VAT month and marker parts are kept the same way.
    m_saleDate = labelled(main, QString::fromUtf16(u"Data sprzedaży"), m_datasprz);
    body->addWidget(row(main, {{labelled(main, QStringLiteral("Nazwa doku&mentu"), m_inddok), 4},
                               {labelled(main, QStringLiteral("&Numer dokumentu"), m_documentNumber), 3},
                               {labelled(main, QStringLiteral("Data wystaw."), m_datawyst), 2},
                               {m_saleDate, 2}}));
    auto *seller = new QWidget(main);
    auto *sellerLayout = new QHBoxLayout(seller);
    sellerLayout->setContentsMargins(0, 0, 0, 0);
    sellerLayout->addWidget(m_contractorName, 1);
    sellerLayout->addWidget(m_enterContractor, 0, Qt::AlignTop);
    body->addWidget(labelled(main, QStringLiteral("&Sprzedawca (kontrahent)"), seller));
    // The empty last piece takes 4 of the 11 shares, so the payment fields do not spread over the
    // whole width.
    m_termsRow = row(main, {{labelled(main, QString::fromUtf16(u"Sposó&b zapłaty"), m_indfpl), 4},
                            {labelled(main, QStringLiteral("Dn&i"), m_days), 1},
                            {labelled(main, QString::fromUtf16(u"&Termin płatności"), m_terplat), 2},
                            {new QWidget(main), 4}});
    body->addWidget(m_termsRow);
    body->addWidget(m_grid, 1);
    m_netBox = labelled(main, QStringLiteral("Razem Netto"), m_netTotal, &m_netLabel);
    m_vatBox = labelled(main, QStringLiteral("Kwota VAT"), m_vatTotal, &m_labVat);
    body->addWidget(row(main, {{m_netBox, 2},
                               {m_vatBox, 2},
                               {labelled(main, QStringLiteral("Razem Brutto"), m_grossTotal, &m_grossLabel), 2},
                               {labelled(main, QStringLiteral("Waluta"), m_indwal), 1},
                               {labelled(main, QStringLiteral("Przekazano do"), m_department), 3}}));
    m_tabs = new QTabWidget(main);
    m_tabs->addTab(m_remarks, QStringLiteral("&Uwagi"));
    auto *files = new QWidget(m_tabs);
    auto *filesLayout = new QHBoxLayout(files);
    filesLayout->addWidget(m_attachments, 1);
    auto *fileButtons = new QVBoxLayout;
    auto *add = new QPushButton(QStringLiteral("Dołącz..."), files);
    auto *open = new QPushButton(QStringLiteral("Otwórz"), files);
    m_openButton = open;
    auto *scan = new QPushButton(QStringLiteral("Skanuj"), files);
    scan->setObjectName(QStringLiteral("cmdSkanerDodaj"));
    scan->setToolTip(QStringLiteral("Skanuj"));
    // Scanning goes through the scanning window, when the program has one.
    scan->setEnabled(m_services.scanAvailable && m_services.scanAvailable());
    // A push button in a dialog is an automatic default button unless told otherwise, and Enter in
    // a text box could then press it. The close and save buttons are set the same way below.
    for (QPushButton *b : {add, open, scan}) {
        b->setAutoDefault(false);
        fileButtons->addWidget(b);
    }
    fileButtons->addStretch();
    filesLayout->addLayout(fileButtons);
    m_tabs->addTab(files, QString::fromUtf16(u"&Dokumenty dołączone"));
    body->addWidget(m_tabs, 1);
    m_marker1 = labelled(main, QString::fromUtf16(u"&Wyróżnik księgowy #1"), m_indwks);
    m_marker2 = labelled(main, QString::fromUtf16(u"&Wyróżnik księgowy #2"), m_indwks2);
    m_markersRow = row(main, {{m_marker1, 1}, {m_marker2, 1}});
    body->addWidget(m_markersRow);

    // The right panel.
    auto *panel = new QWidget(this);
    auto *side = new QVBoxLayout(panel);
    side->setContentsMargins(0, 0, 0, 0);
    m_close = new QPushButton(QStringLiteral("Z&amknij"), panel);
    m_save = new QPushButton(QStringLiteral("&Zapisz"), panel);
    m_close->setAutoDefault(false);
    m_save->setAutoDefault(false);
    m_wymwyj = new QCheckBox(QString::fromUtf16(u"Wymaga wyjaśnień"), panel);
    m_mail = new QCheckBox(QString::fromUtf16(u"Powiadom odbiorcę\n(E-Mail)"), panel);
    m_ledgerBox = new QCheckBox(QString::fromUtf16(u"&Księga"), panel);
    m_vatRegisterBox = new QCheckBox(QStringLiteral("&Rej.VAT"), panel);
    m_vatMonthRow = labelled(panel, QString::fromUtf16(u"&Miesiąc VAT"), m_vatMonth);
    m_approvalGroup = new QGroupBox(QStringLiteral("Zatwierdzam"), panel);
    auto *approvalLayout = new QVBoxLayout(m_approvalGroup);
    m_approvalMerit = new QCheckBox(QStringLiteral("Merytorycznie"), m_approvalGroup);
    m_approvalMeritLabel = new QLabel(m_approvalGroup);
    m_approvalPayment = new QCheckBox(QString::fromUtf16(u"Do zapłaty"), m_approvalGroup);
    m_approvalPaymentLabel = new QLabel(m_approvalGroup);
    // The stamps name users as they were stored.
    m_approvalMeritLabel->setTextFormat(Qt::PlainText);
    // In its default mode a label guesses the format, and a name that looks like markup would be
    // drawn as rich text.
    m_approvalPaymentLabel->setTextFormat(Qt::PlainText);
    // The list type is spelled out because the pointers are of different classes and the compiler
    // could not deduce a common one.
    for (QWidget *w : std::initializer_list<QWidget *>{m_approvalMerit, m_approvalMeritLabel, m_approvalPayment, m_approvalPaymentLabel})
        approvalLayout->addWidget(w);
    for (QWidget *w : std::initializer_list<QWidget *>{m_close, m_save, m_wymwyj, m_mail, m_ledgerBox, m_vatRegisterBox, m_vatMonthRow, m_approvalGroup})
        side->addWidget(w);
    side->addStretch();

    auto *layout = new QHBoxLayout(this);
    // Only the main area stretches, so extra window width goes to the fields and the side panel
    // keeps its own width.
    layout->addWidget(main, 1);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::VLine);
    layout->addWidget(line);
    layout->addWidget(panel);

    m_number->setObjectName(QStringLiteral("txtNumer"));
    m_data->setObjectName(QStringLiteral("txtData"));
    m_documentNumber->setObjectName(QStringLiteral("txtNumdok"));
    m_datawyst->setObjectName(QStringLiteral("txtDatawyst"));
    m_terplat->setObjectName(QStringLiteral("txtTerplat"));

    // Without this chain Tab would follow the order of creation, which differs from the order on
    // screen. A new box has to be added here at its place.
    QWidget *order[] = {m_number, m_data, m_subject, m_inddok, m_documentNumber, m_datawyst, m_datasprz, m_enterContractor, m_indfpl, m_days,
                        m_terplat, m_grid, m_netTotal, m_vatTotal, m_grossTotal, m_indwal, m_department, m_tabs, m_remarks, m_indwks,
                        m_indwks2, m_save, m_close, m_wymwyj, m_mail, m_ledgerBox, m_vatRegisterBox, m_vatMonth, m_approvalMerit, m_approvalPayment};
    // Links neighbours in pairs, first m_number to m_data, then m_data to m_subject, which is why
    // the count starts at 1.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Every change by the user marks the document changed; the editor's own fills do not.
    const auto mark = [this] { markChanged(); };
    // textEdited is sent only for typing, not when the program sets the text. The same holds for
    // activated on the combos and clicked on the check boxes below.
    for (QLineEdit *e : {m_number, m_documentNumber, m_subject->lineEdit(), m_days->lineEdit()})
        connect(e, &QLineEdit::textEdited, this, mark);
    for (controls::DrvDate *d : {m_data, m_datawyst, m_datasprz, m_terplat})
        connect(d, &controls::DrvDate::userEdited, this, mark);
    for (controls::DrvNumber *n : {m_netTotal, m_vatTotal, m_grossTotal})
        connect(n, &QLineEdit::textEdited, this, mark);
    for (QComboBox *c : std::initializer_list<QComboBox *>{m_inddok, m_indfpl, m_days, m_subject, m_indwal, m_department, m_indwks,
                                                           m_indwks2, m_vatMonth})
        connect(c, &QComboBox::activated, this, mark);
    for (QCheckBox *b : {m_wymwyj, m_mail, m_ledgerBox, m_vatRegisterBox, m_approvalMerit, m_approvalPayment})
        connect(b, &QCheckBox::clicked, this, mark);
    // This box has no signal for typing alone: textChanged also comes when the editor fills in the
    // remarks. Such fills must therefore be counted in m_filling while they run.
    connect(m_remarks, &QPlainTextEdit::textChanged, this, mark);

    connect(m_grid, &DrvGrid::cellEdited, this, &dokZADOK::onRateCellEdited);
    // Net and VAT run the totals handler on a change of value. The gross box has no such
    // connection; typing there only marks the document changed.
    connect(m_netTotal, &controls::DrvNumber::valueChanged, this, [this] { onTotalsTyped(); });
    connect(m_vatTotal, &controls::DrvNumber::valueChanged, this, [this] { onTotalsTyped(); });
    // This is the second slot on the same click. Slots run in the order they were connected, so
    // the document is already marked changed when the handler starts; the approval boxes below
    // work the same way.
    connect(m_vatRegisterBox, &QCheckBox::clicked, this, [this] { onVatRegisterClicked(); });
    // The registration date has no handler for a changed value, unlike the other dates; its events
    // are watched through eventFilter() instead.
    m_data->installEventFilter(this);
    connect(m_datawyst, &controls::DrvDate::valueChanged, this, [this] { onIssueDateChanged(); });
    connect(m_datasprz, &controls::DrvDate::valueChanged, this, [this] { onSaleDateChanged(); });
    connect(m_indfpl, &controls::DrvCombo::valueChanged, this, [this] { onPaymentFormChanged(); });
    // This signal covers both a typed number of days and one picked from the list, and it also
    // comes when the program changes the text. A handler that writes the days therefore sets off
    // this one in turn.
    connect(m_days, &QComboBox::currentTextChanged, this, [this] { onDaysChanged(); });
    connect(m_terplat, &controls::DrvDate::valueChanged, this, [this] { onDueDateChanged(); });
    connect(m_department, &controls::DrvCombo::valueChanged, this, [this] { onDepartmentChanged(); });
    connect(m_inddok, &controls::DrvCombo::valueChanged, this, [this] { ApplyDocumentKind(m_inddok->Value()); });
    connect(m_approvalMerit, &QCheckBox::clicked, this, [this] { onApprovalClicked(m_approvalMerit, m_approvalMeritLabel); });
    connect(m_approvalPayment, &QCheckBox::clicked, this, [this] { onApprovalClicked(m_approvalPayment, m_approvalPaymentLabel); });
    connect(m_enterContractor, &QPushButton::clicked, this, [this] { pickSeller(); });
    connect(add, &QPushButton::clicked, this, [this] { ZrodloNowy(); });
    // Shared by the button and a double click on an attachment. Without a desktop service it does
    // nothing; with one, the dialog service must be set too, since it is passed on by reference.
    const auto openFile = [this] {
        if (m_services.desktop)
            shell::ZrodloOtworz(m_kept.attachments, m_services.documentsFolder, *m_services.dialogs, *m_services.desktop);
    };
    connect(open, &QPushButton::clicked, this, openFile);
    connect(m_attachments, &QTreeWidget::itemDoubleClicked, this, openFile);
    connect(scan, &QPushButton::clicked, this, [this] { scanPage(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveClicked(); });
    // close() sends a close event, so this button and the window's own close control both pass
    // through closeEvent().
    connect(m_close, &QPushButton::clicked, this, [this] { close(); });
    // Insert on a dictionary combo opens its dictionary.
    const auto dictionary = [this](QComboBox *c, const QString &name) {
        auto *s = new QShortcut(QKeySequence(Qt::Key_Insert), c);
        // Insert belongs to several combos at once. Tied to the focused widget, the key reaches
        // just one of them; with a wider context the shortcuts would be ambiguous and none would
        // be activated.
        s->setContext(Qt::WidgetShortcut);
        connect(s, &QShortcut::activated, this, [this, name, c] {
            if (m_services.openDictionary)
                m_services.openDictionary(name, this);
            // Reads the entries again, as the dictionary may have changed them. m_days is a plain
            // QComboBox, so the cast gives null and its list is not refreshed here.
            if (auto *drv = qobject_cast<controls::DrvCombo *>(c)) {
                // An exception must not leave a slot, because Qt does not support passing one
                // through its signal handling.
                try {
                    drv->Refresh();
                } catch (const std::exception &) {
                    // The combo keeps the entries and the choice it had before the dictionary opened.
                    core::ErrorSkipped(windowTitle() + QStringLiteral(":") + name);
                }
            }
        });
    };
    dictionary(m_indfpl, QStringLiteral("sloSWFPL"));
    dictionary(m_days, QStringLiteral("sloSWDNI"));
    dictionary(m_indwks, QStringLiteral("sloSWWKS"));
    // Return is the key of the main keyboard and Enter that of the numeric pad; Qt treats them as
    // different keys, so each needs its own shortcut.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] {
            // A shortcut leaves the focus where it is, so nothing a box does on losing it has
            // happened yet. The totals are brought into step first, and only then does the save
            // read the boxes.
            onTotalsTyped();
            saveClicked();
        });
}

}  // namespace kv::registers
