/*
 * Lets another window pick a stored purchase or sales document: filter fields on top, the list of
 * documents below them, and the rows of the current document at the bottom. filterBar turns the
 * fields into conditions, KarRefresh reads the list with them, and a change of the current row
 * refills the lower grid through PozRefresh. Wpisz checks that the chosen document is still as its
 * row showed it, reads it and hands it to the receiver given to setParentWindow. A picker that was
 * accepted is hidden, not closed, and serves the next request, so setParentWindow has to be called
 * for each request.
 */
#include "registers/purchase/dajzadok.h"


#include "core/session.h"
#include "lists/filter_bands.h"
#include "lists/list_environment.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/db/database.h"
#include "platform/grid/list_model.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/twips.h"
#include "registers/purchase/document.h"
#include "shell/mdi_menu.h"
#include "shell/window_registry.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

// Qt reports the main key as Key_Return and the one on the keypad as Key_Enter; both count.
bool isEnter(const QKeyEvent *key) { return key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter; }

QString captionOf(DocumentPickerKind kind)
{
    return kind == DocumentPickerKind::Purchase ? QStringLiteral("Wczytaj dokument zakupu")
                                                : QString::fromUtf16(u"Wczytaj z dokumentu sprzedaży");
}

QString sectionOf(DocumentPickerKind kind)
{
    return kind == DocumentPickerKind::Purchase ? QStringLiteral("Dokumenty zakupu") : QString::fromUtf16(u"Dokumenty sprzedaży");
}

// A dialog to the window manager, as the editors: it stays in front of the window that asked.
constexpr Qt::WindowFlags kPickerFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
    | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;

}  // namespace

// The base class is initialised first and reads services.list, and the struct is moved into
// m_services after that. In the body the filter bar comes before open and KarLoad, because open
// and filterBar use its controls.
DocumentPicker::DocumentPicker(DocumentPickerKind kind, DocumentPickerServices services, QWidget *parent)
    : ListWindow(services.list, kind == DocumentPickerKind::Purchase ? QStringLiteral("dajZADOK") : QStringLiteral("dajFADOK"),
                 captionOf(kind), sectionOf(kind), parent),
      m_pickerKind(kind), m_services(std::move(services))
{
    setWindowFlags(kPickerFlags);
    // Closing destroys the picker with its filters. Wpisz therefore hides it after a choice, which
    // keeps them for the next request.
    setAttribute(Qt::WA_DeleteOnClose);
    buildFilterBar();

    m_rowsModel = std::make_unique<grid::ListModel>(*environment().database);
    m_rows = new QTableView(this);
    m_rows->setObjectName(purchase() ? QStringLiteral("gridZAPOZ") : QStringLiteral("gridFAPOZ"));
    m_rows->setModel(m_rowsModel.get());
    m_rows->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_rows->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_rows->verticalHeader()->setFixedWidth(16);
    m_rows->verticalHeader()->setDefaultSectionSize(m_rows->fontMetrics().height() + 6);
    m_rows->horizontalHeader()->setStretchLastSection(true);
    addBelowGrid(m_rows, 6, 4);
    // The mode tells the receiver where the choice was made: "pozycje" from the rows below,
    // "dokument" from the list, the button or the keyboard. The document and its rows are handed
    // over in both cases.
    connect(m_rows, &QAbstractItemView::doubleClicked, this, [this] { Wpisz(QStringLiteral("pozycje")); });
    connect(grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { PozRefresh(); });
    open();
    KarLoad();
}

// The model is a member and is destroyed before the base class deletes the view, a child widget;
// the view lets go of it first so that it never holds a model that is gone.
DocumentPicker::~DocumentPicker() { m_rows->setModel(nullptr); }

void DocumentPicker::buildFilterBar()
{
    m_register = new controls::DrvCombo(this);
    m_register->setSql(purchase() ? QStringLiteral("SELECT indrza, nazwa FROM swrza ORDER BY nazwa")
                                  : QStringLiteral("SELECT indrsp, nazwa FROM swrsp ORDER BY nazwa"));
    m_register->setSlownik(purchase() ? QStringLiteral("SWRZA") : QStringLiteral("SWRSP"));
    m_register->setCanbenull(true);
    m_register->setNullstring(QString());
    m_kindBox = new controls::DrvCombo(this);
    m_kindBox->setCanbenull(true);
    if (purchase())
        m_kindBox->setSlownik(QStringLiteral("SWDZA"));
    m_name = new QLineEdit(this);
    m_number = new QLineEdit(this);
    m_issued = new controls::DrvDate(this);

    m_choose = new QPushButton(QStringLiteral("Wybierz"), this);
    m_handOver = new QPushButton(QStringLiteral("&Wpisz"), this);
    m_close = new QPushButton(QStringLiteral("Z&amknij"), this);
    m_buttonBox = new QWidget(this);
    auto *buttons = new QHBoxLayout(m_buttonBox);
    buttons->setContentsMargins(0, 0, 0, 0);
    for (QPushButton *b : {m_choose, m_handOver, m_close}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    m_choose->setDefault(true);

    // Register, kind and name in the first row of bands; number, issue date and the buttons in
    // the second. The user drags the bands' widths, which the layout memory keeps.
    auto *rows = new QVBoxLayout;
    rows->setContentsMargins(4, 4, 4, 4);
    rows->setSpacing(2);
    QList<lists::FilterBands *> bands;
    for (int row = 0; row < 2; ++row) {
        bands << new lists::FilterBands(this);
        rows->addWidget(bands.constLast());
    }
    // Builds one band: the caption above its control. The buddy makes the caption's Alt key move
    // to the control, and the event filter brings the control's keys to eventFilter, without which
    // Enter in a field would not be handled there. `row` is an index into `bands`, so 0 or 1.
    const auto field = [this, &bands](int row, const QString &objectName, const QString &caption, QWidget *control, int stretch) {
        auto *pane = new QWidget(this);
        auto *box = new QVBoxLayout(pane);
        box->setContentsMargins(0, 0, 0, 0);
        box->setSpacing(2);
        auto *label = new QLabel(caption, pane);
        label->setBuddy(control);
        control->setObjectName(objectName);
        control->installEventFilter(this);
        box->addWidget(label);
        box->addWidget(control);
        bands.at(row)->addBand(pane, ui::pixelsToTwips(pane->minimumSizeHint().width()), stretch);
    };
    field(0, QStringLiteral("cmbRejestr"), QStringLiteral("&Rejestr"), m_register, 2);
    field(0, QStringLiteral("cmbDokum"), QStringLiteral("&Dokument"), m_kindBox, 1);
    field(0, QStringLiteral("txtNazwa"), QStringLiteral("Na&zwa kontrahenta"), m_name, 3);
    field(1, QStringLiteral("txtNumer"), QStringLiteral("Nu&mer dokum."), m_number, 2);
    field(1, QStringLiteral("txtDatawyst"), QStringLiteral("Da&ta wystaw."), m_issued, 1);
    auto *buttonPane = new QWidget(this);
    auto *buttonBand = new QVBoxLayout(buttonPane);
    buttonBand->setContentsMargins(0, 0, 0, 0);
    // The stretch above the buttons pushes them to the bottom of the band, level with the fields
    // and not with their captions.
    buttonBand->addStretch(1);
    buttonBand->addWidget(m_buttonBox, 0, Qt::AlignRight);
    bands.at(1)->addBand(buttonPane, ui::pixelsToTwips(buttonPane->minimumSizeHint().width()), 0);
    topLayout()->addLayout(rows);
    // The band rows belong to this window and the base class is handed a bare pointer to them, so
    // m_bandRows must not be replaced while the base class uses it.
    m_bandRows = std::make_unique<lists::BandRows>(bands);
    setFilterBandBar(m_bandRows.get(), 2);

    // The register, the kind and the date read the list again as soon as they change. The name and
    // the number have no such connection: reading at each typed letter is avoided, and their text
    // counts from the next reading, by Enter or "Wybierz" for example.
    connect(m_register, &controls::DrvCombo::valueChanged, this, [this] { filterChanged(true); });
    connect(m_kindBox, &controls::DrvCombo::valueChanged, this, [this] { filterChanged(false); });
    connect(m_issued, &controls::DrvDate::valueChanged, this, [this] { filterChanged(false); });
    connect(m_choose, &QPushButton::clicked, this, [this] { KarRefresh(false); });
    connect(m_handOver, &QPushButton::clicked, this, [this] { Wpisz(QStringLiteral("dokument")); });
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    setTabOrder(m_register, m_kindBox);
    setTabOrder(m_kindBox, m_name);
    setTabOrder(m_name, m_number);
    setTabOrder(m_number, m_issued);
    setTabOrder(m_issued, grid());
}

// Attaches the controls to the environment's database and fills them; runs from the constructor
// and again from BaseChange. It does not read the list of documents itself: the callers do that
// afterwards.
void DocumentPicker::open()
{
    place();
    db::Database *database = environment().database;
    {
        const controls::BlockClickScope block(*m_register);
        m_register->setDatabase(database);
        try {
            m_register->Refresh();
        } catch (const std::exception &) {
            m_register->Clear();  // every register's documents are listed
        }
    }
    // The kinds are not read here, as they depend on the register: fillKinds reads them once a
    // filter changes while a register is chosen.
    m_kindBox->setDatabase(database);
    ShowRegisterColumns();
    GridRefresh();
}

// Takes the main window's frame, or the free area of the primary screen when there is no frame to
// go by. With neither, the window keeps the size and place it has.
void DocumentPicker::place()
{
    QRect main = m_services.mainGeometry ? m_services.mainGeometry() : QRect();
    if (main.isEmpty() && QGuiApplication::primaryScreen() != nullptr)
        main = QGuiApplication::primaryScreen()->availableGeometry();
    if (main.isEmpty())
        return;
    // Half the main window when the filter bar's buttons (in the sales picker with the number and
    // date boxes beside them) fit in 0.4 of it; else a width of its own. Along its right edge.
    int needed = m_buttonBox->sizeHint().width();
    if (!purchase())
        needed += m_number->minimumSizeHint().width() + m_issued->minimumSizeHint().width();
    // For a main window 1600 wide and 900 high whose buttons need 300 pixels, 0.4 * 1600 = 640 is
    // enough, so the picker is 800 wide and 810 high. It starts 1600 - 800 - 40 = 760 from the
    // left edge and 45 from the top, which leaves 40 pixels free on the right. At a width of 600,
    // 240 is less than 300 and the fixed width in twips is taken.
    const int width = main.width() * 0.4 >= needed ? int(main.width() * 0.5) : ui::twipsToPixels(purchase() ? 6800 : 5800);
    resize(width, int(main.height() * 0.9));
    move(main.left() + main.width() - width - int(width * 0.05), main.top() + int(main.height() * 0.05));
}

// Offers the kinds of the chosen register, whose id is bound to the query as its parameter.
// Without a register the kind box keeps its present list and choice.
void DocumentPicker::fillKinds()
{
    const QVariant chosenRegister = m_register->Value();
    if (!chosenRegister.isValid() || chosenRegister.isNull())
        return;
    // filterChanged calls this method also when the kind box itself changes. A change reported by
    // the refill would come back here through filterChanged, so the box is blocked while it is
    // filled.
    const controls::BlockClickScope block(*m_kindBox);
    m_kindBox->setSql(documentPickerKindsSql(m_pickerKind), {chosenRegister});
    try {
        m_kindBox->Refresh();
    } catch (const std::exception &) {
        m_kindBox->Clear();  // no kind to narrow by
    }
}

// The order matters. The register's columns come first, because listDefinition takes its flags
// from them, then the kinds, because filterBar reads the kind box, and the reading comes last so
// that it works with both.
void DocumentPicker::filterChanged(bool registerChanged)
{
    if (registerChanged)
        ShowRegisterColumns();
    fillKinds();
    KarRefresh(false);
}

// The two kinds work differently. For purchases the register's layout goes into member flags,
// which listDefinition applies to the upper list; for sales the columns of the lower grid are
// hidden or shown at once, and with no register chosen they stay as they are.
void DocumentPicker::ShowRegisterColumns()
{
    db::Database &database = *environment().database;
    try {
        if (purchase()) {
            const PurchasePickerLayout layout = purchasePickerLayout(database, m_register->Value());
            // An empty optional means that the layout does not decide the matter, and the present
            // state is kept. The terms and the markers have no such state and are set each time.
            if (layout.ratesShown)
                m_rows->setVisible(*layout.ratesShown);
            if (layout.valueColumns)
                m_valueColumns = *layout.valueColumns;
            m_terms = layout.terms;
            m_markers = layout.markers;
            return;  // the upper list's columns follow at the next reading
        }
        const QVariant chosenRegister = m_register->Value();
        if (!chosenRegister.isValid() || chosenRegister.isNull())
            return;
        // The net price flag governs two columns, price and value, while gross price, gross value
        // and VAT each have a flag. A register with netPrice and vatAmount set and the other two
        // not shows the net price, the net value and the VAT.
        const SalesPickerLayout layout = salesPickerLayout(database, chosenRegister.toInt());
        m_rows->setColumnHidden(SlCenanet, !layout.netPrice);
        m_rows->setColumnHidden(SlWartNetto, !layout.netPrice);
        m_rows->setColumnHidden(SlCenabr, !layout.grossPrice);
        m_rows->setColumnHidden(SlWartBrutto, !layout.grossValue);
        m_rows->setColumnHidden(SlWartVAT, !layout.vatAmount);
    } catch (const std::exception &) {
        // The columns stay as they were.
    }
}

// The definition is made anew at each call and the flags are applied to it. Switched-off columns
// stay in the query as invisible ones, so the column numbers used elsewhere, such as 0 for the
// register, keep their meaning.
grid::ListQuery DocumentPicker::listDefinition() const
{
    grid::ListQuery q = documentPickerQuery(m_pickerKind);
    if (purchase()) {
        for (int c : {PpDatasprz, PpWartVAT, PpWartNetto})
            q.columns[c].visible = m_valueColumns;
        // This runs over a range of the enumeration: a column inserted between PpZaplacono and
        // PpDatazaplaty would be shown and hidden with the terms as well.
        for (int c = PpZaplacono; c <= PpDatazaplaty; ++c)
            q.columns[c].visible = m_terms;
        for (int c : {PpKsiega, PpRejVAT, PpOkresVAT, PpIndwks})
            q.columns[c].visible = m_markers;
    }
    return q;
}

// Reads the controls as they stand at the call, so a name typed without Enter takes part as soon
// as another filter makes the list read again.
QList<lists::FilterPiece> DocumentPicker::filterBar() const
{
    DocumentPickerFilter filter;
    filter.registerId = m_register->Value();
    filter.number = m_number->text();
    filter.contractor = m_name->text();
    filter.kind = m_kindBox->Value();
    filter.issued = m_issued->date();
    QList<lists::FilterPiece> pieces;
    for (const grid::Condition &c : documentPickerConditions(m_pickerKind, filter))
        pieces << lists::FilterPiece{QString(), QString(), c};
    return pieces;
}

int DocumentPicker::defaultOrderColumn() const { return documentPickerNumberColumn(m_pickerKind); }

QString DocumentPicker::standardOrder() const { return documentPickerStandardOrder(m_pickerKind); }

// Where documentPickerRequeries refuses the chosen register, neither the list nor the rows below
// change. Otherwise PozRefresh is called outright: currentRowChanged reports a move to another
// row, and a new reading can leave the current row at the same number with a different document in
// it.
void DocumentPicker::KarRefresh(bool useFilter, const grid::Condition &query, const QString &queryHaving,
                                const QString &opisFiltr, const QString &nazwaFiltr)
{
    if (!documentPickerRequeries(m_pickerKind, m_register->Value()))
        return;
    ListWindow::KarRefresh(useFilter, query, queryHaving, opisFiltr, nazwaFiltr);
    PozRefresh();
}

// Reads the rows of the current document into the lower grid. A failure is reported and does not
// leave this method, which also runs from a signal of the list's selection.
void DocumentPicker::PozRefresh()
{
    const int row = currentRow();
    try {
        if (row < 0) {
            // With no current row the query is still set, so that the rows of the document shown
            // before do not stay in the grid.
            m_rowsModel->setQuery(documentPickerRows(m_pickerKind, 0, QString()));
        } else {
            if (!purchase())
                m_rows->setColumnHidden(SlKorekta, !salesCorrectionShown(model()->value(row, SpInddok).toString()));
            // The document's rows in its own register: the list may hold every register's documents.
            m_rowsModel->setQuery(documentPickerRows(m_pickerKind, model()->value(row, 0).toInt(),
                                                     model()->value(row, documentPickerNumberColumn(m_pickerKind)).toString()));
        }
        // The widths the user gave the columns stay while the current document changes.
        if (!m_rowsWidthsSet) {
            lists::setStartingWidths(*m_rows, m_rowsModel->query().columns);
            // Set after the query and the widths have succeeded: if the first query fails, the
            // starting widths are still given at the next one that works.
            m_rowsWidthsSet = true;
        }
    } catch (const std::exception &) {
        if (environment().errorShow)
            environment().errorShow(windowTitle() + QStringLiteral(":PozRefresh"));
    }
}

// open comes first, since the reading uses the registers and the column flags it renews. It also
// puts the window back to its starting size and place.
void DocumentPicker::BaseChange()
{
    open();
    KarRefresh(false);
}

// The base class sees to the upper list; the lower grid gets the same font size here. A size of 0,
// or no source for it, leaves the font alone.
void DocumentPicker::GridRefresh()
{
    ListWindow::GridRefresh();
    const int size = environment().fontSize ? environment().fontSize() : 0;
    if (size > 0)
        lists::setGridFontSize(*m_rows, size);
}

// Must be called for each request, as it names the window that gets the document. A receiver that
// is also a QObject is watched, and receiver() stops offering it once it is deleted. One that is
// not a QObject cannot be watched and has to stay alive as long as the picker may use it.
void DocumentPicker::setParentWindow(shell::PickerReceiver *receiver)
{
    m_receiver = receiver;
    m_receiverAlive = dynamic_cast<QObject *>(receiver);
    // Remembers that there was an object to watch. Without it, a null m_receiverAlive could mean
    // either a deleted window or a receiver that was never a QObject, and receiver() has to tell
    // the two apart.
    m_receiverTracked = !m_receiverAlive.isNull();
    shell::keepInFrontOf(*this, askingWindow());
    // A request after the first finds the kept picker's list read again, with its filters and
    // its current document: documents saved since, here or by another user, are offered.
    if (m_requests++ > 0)
        KarRefresh(true);
}

// A watched receiver that has been deleted gives null; a living one, or one that cannot be
// watched, is returned as it was set, null included.
shell::PickerReceiver *DocumentPicker::receiver() const
{
    // An asking window closed since it asked gets nothing.
    return m_receiverTracked && m_receiverAlive.isNull() ? nullptr : m_receiver;
}

// Hands the current document to the asking window. It ends in one of three ways: the document is
// not as the row showed it, so the user is told and the row is read again; the receiver accepts it
// and the picker is hidden; or nothing was accepted and the picker stays for another choice.
void DocumentPicker::Wpisz(const QString &mode)
{
    const int row = currentRow();
    if (row < 0)
        return;
    ui::BusyCursor busy;
    bool accepted = false;
    // The document's own register: the list may hold every register's documents.
    const qint32 registerId = model()->value(row, 0).toInt();
    const QString number = model()->value(row, documentPickerNumberColumn(m_pickerKind)).toString();
    lists::ShownRowCommand command;
    command.database = environment().database;
    command.dialogs = environment().dialogs;
    command.title = windowTitle();
    command.notDone = QStringLiteral("Dokumentu nie wpisano.");
    // True once the user has been told that the document changed or is gone; `picked` is then
    // empty and nothing reaches the receiver.
    bool told = false;
    if (shell::PickerReceiver *asking = receiver()) {
        try {
            // The document the row showed: a purchase document by its identity and the version
            // the page read, a sales document (which keeps neither) by what the row shows of it.
            std::optional<PickedDocument> picked;
            if (purchase()) {
                lists::ShownRow shown = shownRow(row, zakDocumentVersions(), registerId, number);
                // What is told comes without the hourglass. The document and its rows are read
                // in one read with the check: they are the document the row showed.
                busy.restore();
                // The callback runs where the check passes, and it fills `picked`. A result of
                // false means that the user has had the message, hence the negation.
                told = !lists::checkShownRow(command, shown, [&](const lists::StoredRow &) {
                    picked = readPickedDocument(*environment().database, m_pickerKind, registerId, number, shown.identity);
                });
            } else if (const std::optional<lists::RowFate> fate = salesRowChanged(row)) {
                busy.restore();
                environment().dialogs->message(
                    lists::rowFateMessage(lists::RowKind::Document, number, *fate, lists::SeenIn::List, command.notDone),
                    windowTitle(), ui::Buttons::Ok, ui::Icon::Information);
                told = true;
            } else {
                picked = readPickedDocument(*environment().database, m_pickerKind, registerId, number);
            }
            if (picked) {
                QString handedMode = mode;
                try {
                    accepted = purchase() ? asking->WpiszZADOK(picked->document, picked->items, handedMode)
                                          : asking->WpiszFADOK(picked->document, picked->items, handedMode);
                } catch (const std::exception &) {
                    accepted = true;  // the asking window's own failure: the picker goes as after a choice
                }
                // The asking window took what it needed during the call.
                picked->items.close();
                picked->document.close();
            }
        } catch (const std::exception &) {
            // A document that cannot be read is not handed over.
        }
    }
    if (told) {
        // The picker and its search window stay open, and the row is read again by its key so that
        // the user can choose from what is stored now.
        KarRefreshRow(QStringLiteral("popraw"), QVariant(model()->rowKey(row)));
        return;
    }
    // hide does not run closeEvent, so the search window is closed separately below; that happens
    // also when the receiver did not accept.
    if (accepted)
        hide();
    closeSearch();
}

// Reads the row again by its key and compares it with the shown one as text, in the visible
// columns. Nothing stored under the key means Deleted, a difference means Saved, and nullopt means
// unchanged. A value shown as 100 and now stored as 120 gives Saved, while a difference in a
// hidden column is not noticed.
std::optional<lists::RowFate> DocumentPicker::salesRowChanged(int row) const
{
    const QVariantList stored = model()->rowByKey(model()->rowKey(row));
    if (stored.isEmpty())
        return lists::RowFate{lists::RowFate::Kind::Deleted};
    const QList<grid::ListColumn> &columns = model()->query().columns;
    for (int c = 0; c < columns.size(); ++c) {
        if (columns.at(c).visible && model()->value(row, c).toString() != stored.value(c).toString())
            return lists::RowFate{lists::RowFate::Kind::Saved};
    }
    return std::nullopt;
}

void DocumentPicker::closeSearch()
{
    if (m_services.windows != nullptr)
        if (QWidget *search = m_services.windows->find(QStringLiteral("dlgZnajdz")))
            search->close();
}

void DocumentPicker::gridDoubleClicked(int column)
{
    (void)column;
    Wpisz(QStringLiteral("dokument"));
}

// Gets the keys of the filter fields before the fields do. Returning true ends the handling; if
// Enter went on to keyPressEvent as well, the list would be read a second time.
bool DocumentPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (isEnter(key)) {
            // Ctrl+Enter hands the document over: in the list, and in the sales picker anywhere;
            // Enter presses "Wybierz".
            if (key->modifiers().testFlag(Qt::ControlModifier)) {
                if (watched == grid() || !purchase())
                    Wpisz(QStringLiteral("dokument"));
                return true;
            }
            KarRefresh(false);
            return true;
        }
        // Limited to the list: in the text fields Delete has to go on erasing characters.
        if (watched == grid() && (key->key() == Qt::Key_Insert || key->key() == Qt::Key_Delete))
            return true;  // a picker adds and deletes nothing
    }
    return ListWindow::eventFilter(watched, event);
}

// Handles the keys that the focused control left unused, among them those of controls without the
// event filter, such as the lower grid.
void DocumentPicker::keyPressEvent(QKeyEvent *event)
{
    // Keys of the numeric keypad carry an extra modifier that would spoil the exact comparisons
    // below: Alt with the keypad's Right arrives as Alt and Keypad together and counts as Alt once
    // this is masked out.
    const Qt::KeyboardModifiers mods = event->modifiers() & ~Qt::KeypadModifier;
    if ((mods == Qt::AltModifier && event->key() == Qt::Key_Right)
        || (mods == (Qt::ControlModifier | Qt::AltModifier) && event->key() == Qt::Key_Down)) {
        grid()->setFocus();
        return;
    }
    if (mods == Qt::AltModifier && event->key() == Qt::Key_Left) {
        m_register->setFocus();
        return;
    }
    if (isEnter(event)) {
        // Ctrl+Enter is used up in both pickers, but in the purchase picker it does nothing here:
        // there the document is handed over from the list, in eventFilter.
        if (mods.testFlag(Qt::ControlModifier)) {
            if (!purchase())
                Wpisz(QStringLiteral("dokument"));
        } else {
            KarRefresh(false);
        }
        return;
    }
    if (event->key() == Qt::Key_F5 && mods == Qt::NoModifier) {
        // From the lists and from the filter bar's fields, which leave the key to the window.
        refreshWithRights();
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    ListWindow::keyPressEvent(event);
}

// The base class may refuse to close, and then the search window and the focus are left alone.
// Otherwise the focus goes back to the asking window; the cast gives null when that window has
// been deleted or is not a widget, and the step is skipped.
void DocumentPicker::closeEvent(QCloseEvent *event)
{
    ListWindow::closeEvent(event);
    if (!event->isAccepted())
        return;
    closeSearch();
    if (auto *asking = qobject_cast<QWidget *>(m_receiverAlive.data())) {
        asking->activateWindow();
        asking->setFocus();
    }
}

// ---- dajZADOK, dajFADOK ----

dajZADOK::dajZADOK(DocumentPickerServices services, QWidget *parent)
    : DocumentPicker(DocumentPickerKind::Purchase, std::move(services), parent)
{
}

dajFADOK::dajFADOK(DocumentPickerServices services, QWidget *parent)
    : DocumentPicker(DocumentPickerKind::Sales, std::move(services), parent)
{
}

// ---- registration ----

namespace {

DocumentPickerServices pickerServices(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session)
{
    DocumentPickerServices s;
    s.list = lists::mainWindowEnvironment(main, session.database());
    s.windows = &windows;
    // The frame is measured at each call, so a picker opened after the main window was moved or
    // resized is placed by its present position.
    s.mainGeometry = [&main] { return main.frameGeometry(); };
    return s;
}

// One picker while it is loaded, owned by the main window (it outlives the window that asked).
template <class P>
shell::WindowFactory picker(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session, const QString &name)
{
    // The factory is kept and called later, so the name is captured by value, while the main
    // window, the registry and the session are held by reference and must outlive it. The offered
    // owner is ignored. A picker already in the registry, a hidden one included, is returned with
    // its filters; a new one is added under the name by which the next call will look for it.
    return [&main, &windows, &session, name](QWidget *) -> QWidget * {
        if (QWidget *loaded = windows.find(name))
            return loaded;
        auto *made = new P(pickerServices(main, windows, session), &main);
        windows.add(name, made, QString::fromUtf16(shell::kTagListWindow));
        return made;
    };
}

}  // namespace

// The name is given twice: the first is the one callers ask the registry for, the second the one
// under which the factory finds and adds the picker. The two have to agree for the picker to be
// reused.
void registerDocumentPickers(shell::mdiMenu &main, shell::WindowRegistry &windows, core::Session &session)
{
    windows.registerWindow(QStringLiteral("dajZADOK"), picker<dajZADOK>(main, windows, session, QStringLiteral("dajZADOK")));
    windows.registerWindow(QStringLiteral("dajFADOK"), picker<dajFADOK>(main, windows, session, QStringLiteral("dajFADOK")));
}

}  // namespace kv::registers
