/*
 * Builds the identifier and margin dialogs of printing, reads a printer's page size from Qt, and
 * registers the factories that open the settings windows by name. The identifier dialog gets its
 * rows one at a time after construction, and its OK writes them all in one database transaction,
 * unless another save has come between. The margin dialog works on one pair of printer and
 * template width: choosing either reloads the stored margins, redraws the sketch and recomputes
 * the right margin. Page measures are in twips and margins in whole millimetres, converted at 56.7
 * twips to the millimetre.
 */
#include "reports/report_dialogs.h"

#include "core/base_db.h"
#include "core/sys_reg.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvparam.h"
#include "platform/controls/drvupdown.h"
#include "platform/settings/registry.h"
#include "platform/ui/busy_cursor.h"
#include "reports/rapparstyl.h"
#include "shell/mdi_menu_commands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <cmath>
#include <exception>

namespace kv::reports {

// What is left of the page beside the template and the left margin, rounded down. A page of 11906
// twips with a template of 10490 and a left margin of 15 gives 24.97 - 15, so 9. A template wider
// than the page gives a negative result: 18144 on the same page gives -126.
int rightMarginMm(double pageWidthTwips, double templateWidthTwips, int leftMm)
{
    return int(std::floor((pageWidthTwips - templateWidthTwips) / 56.7 - leftMm));
}

namespace {

// Hands the two buttons back through the references, so that the caller can enable or disable them
// later. The box has no parent until the caller adds it to a layout. accept is virtual, so OK
// reaches the dialog's own override, where the saving is done.
QDialogButtonBox *okCancel(QDialog *dialog, QPushButton *&ok, QPushButton *&cancel)
{
    auto *box = new QDialogButtonBox;
    ok = box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    cancel = box->addButton(QStringLiteral("Anuluj"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return box;
}

constexpr Qt::WindowFlags kFixedDialog =
    Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

}  // namespace

// ---- rapIdent ----

rapIdent::rapIdent(db::Database &database, QWidget *parent, ui::DialogService *dialogs)
    : QDialog(parent, kFixedDialog), m_database(database), m_dialogs(dialogs)
{
    setWindowTitle(QStringLiteral("Identyfikatory raportów"));
    gridIdent = new controls::DrvParam;
    gridIdent->setCaptions(QStringLiteral("Nazwa raportu"), QStringLiteral("Identyfikator"));
    gridIdent->horizontalHeader()->resizeSection(0, 270);
    auto *line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(gridIdent, 1);
    layout->addWidget(line);
    layout->addWidget(okCancel(this, cmdZapisz, cmdAnuluj));
    resize(460, 260);
}

// Call once for each template before the window is shown. The template name becomes the row's key,
// under which accept stores the identifier.
void rapIdent::OdczytIdent(const QString &description, const QString &templateName)
{
    // A template never given one gets its empty identifier stored, where nobody holds the write lock.
    const QString identifier = m_shown.readToShow(m_database, {{templateName, QString()}}).constFirst();
    gridIdent->RowAdd(description, templateName, QStringLiteral("TEXT"), identifier, QString(), 20, QString(), QString(),
                      QString());
}

QString rapIdentSavedQuestion()
{
    return QStringLiteral("Identyfikatory raportów zostały zapisane przez innego użytkownika (lub w innym oknie) po otwarciu "
                          "ich w tym oknie. Zapisać zmiany z tego okna i zastąpić zmiany tego użytkownika?");
}

void rapIdent::accept()
{
    QList<std::pair<QString, QString>> identifiers;
    QStringList written;
    for (int row = 1; row < gridIdent->Rows(); ++row) {
        // RowKey and RowText take no row number but read the current row, so the row has to be
        // moved first.
        gridIdent->setRow(row);
        identifiers.append({gridIdent->RowKey().toString(), gridIdent->RowText()});
        written << gridIdent->RowText();
    }
    // Another user's write lock offers "Ponów", another user's save since is asked about; given up
    // or declined, the window stays with what was typed.
    if (!core::BaseParStoreShown(m_dialogs, windowTitle(), rapIdentSavedQuestion(), m_shown, [&] {
            // Opened inside the callback, so each attempt has its own transaction. The check and
            // the writes share it, and commit is reached only after every identifier has been
            // stored.
            db::Transaction transaction(m_database);
            // The identifiers as the window read them, or as the user agreed to write over.
            if (!m_shown.holds(m_database))
                return false;
            for (const auto &[name, identifier] : identifiers)
                core::storeParameter(m_database, name, identifier);
            transaction.commit();
            return true;
        }))
        return;
    // Reached only after a successful store. The texts go without their names, in the order of the
    // grid's rows, so that order has to match the one in which OdczytIdent read them.
    m_shown.committed(written);
    QDialog::accept();
}

// ---- rapParMargin ----

// The sheet of the printer's page with its unprintable strips and the printed template, drawn
// to fit the box while keeping the page's proportions.
class MarginSketch : public QWidget {
public:
    // The four extra pixels leave room for the sheet's shadow, which is drawn two pixels to the
    // right and down.
    MarginSketch()
    {
        setFixedSize(kBoxWidth + 4, kBoxHeight + 4);
    }
    // In twips, as is templateWidth; while it is missing, nothing is drawn.
    std::optional<PrinterPage> page;
    double templateWidth = 10490;
    // In millimetres, unlike the page and the template width.
    int top = 15, bottom = 15, left = 20;

protected:
    // The sheet takes the box's full height first, and its full width only if that came out too
    // wide. A page of 11906 x 16838 twips becomes 85 x 121 pixels; turned on its side it would be
    // 171 wide, so it becomes 141 x 99.
    void paintEvent(QPaintEvent *) override
    {
        if (!page || page->width <= 0 || page->height <= 0)
            return;
        QPainter p(this);
        // The sheet fitted into the box.
        double w = std::floor(kBoxHeight * page->width / page->height);
        double h = kBoxHeight;
        if (w > kBoxWidth) {
            w = kBoxWidth;
            h = std::floor(kBoxWidth * page->height / page->width);
        }
        const QRectF sheet((kBoxWidth - w) / 2, (kBoxHeight - h) / 2, w, h);
        p.fillRect(sheet.translated(2, 2), Qt::black);
        p.fillRect(sheet, palette().color(QPalette::Base));
        // Twips per pixel, kept apart for the two directions because rounding the sheet to whole
        // pixels makes them differ slightly: 11906 / 85 is about 140.1, 16838 / 121 about 139.2.
        const double hs = page->width / w;
        const double vs = page->height / h;
        p.setPen(Qt::gray);
        p.drawLine(QPointF(sheet.left() + page->left / hs, sheet.top()), QPointF(sheet.left() + page->left / hs, sheet.bottom()));
        p.drawLine(QPointF(sheet.right() - page->right / hs, sheet.top()), QPointF(sheet.right() - page->right / hs, sheet.bottom()));
        p.drawLine(QPointF(sheet.left(), sheet.top() + page->top / vs), QPointF(sheet.right(), sheet.top() + page->top / vs));
        p.drawLine(QPointF(sheet.left(), sheet.bottom() - page->bottom / vs), QPointF(sheet.right(), sheet.bottom() - page->bottom / vs));
        // The width comes from the template, not from a right margin, so a template too wide for
        // the page is seen running over the sheet's edge. The height is what the top and bottom
        // margins leave.
        const QRectF printed(sheet.left() + left * 56.7 / hs, sheet.top() + top * 56.7 / vs, templateWidth / hs,
                             h - (top + bottom) * 56.7 / vs);
        p.setPen(Qt::black);
        p.setBrush(QBrush(Qt::black, Qt::BDiagPattern));
        p.drawRect(printed);
    }

private:
    static constexpr double kBoxWidth = 141;   // 2115 twips
    static constexpr double kBoxHeight = 121;  // 1815 twips
};

// Fills the controls before connecting their signals, so that loading the stored margins does not
// count as a change by the user and OK starts disabled.
rapParMargin::rapParMargin(PrintEnvironment env, QWidget *parent) : QDialog(parent, kFixedDialog), m_env(std::move(env))
{
    setWindowTitle(QStringLiteral("Marginesy"));
    cmbPrinter = new QComboBox;
    cmbSzerSzab = new controls::DrvCombo;
    const auto box = [](int maxLength) {
        auto *b = new controls::DrvUpDown;
        b->setRange(0, 999);
        b->setMaxlength(maxLength);
        return b;
    };
    upGorny = box(4);
    upDolny = box(4);
    upLewy = box(4);
    upPrawy = box(3);
    upPrawy->setEnabled(false);
    // The right margin is only shown, never typed, and falls below zero when the template does not
    // fit the page.
    upPrawy->setRange(-999, 999);
    cbStandard = new QCheckBox(QStringLiteral("Standard"));
    m_sketch = new MarginSketch;

    auto *grid = new QGridLayout;
    const auto addRow = [&](int row, const char *caption, controls::DrvUpDown *edit) {
        auto *label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(edit);
        grid->addWidget(label, row, 0);
        grid->addWidget(edit, row, 1);
        grid->addWidget(new QLabel(QStringLiteral("mm")), row, 2);
    };
    addRow(0, "&Górny", upGorny);
    addRow(1, "&Dolny", upDolny);
    addRow(2, "&Lewy", upLewy);
    addRow(3, "Prawy", upPrawy);
    grid->addWidget(cbStandard, 4, 0, 1, 3);
    auto *middle = new QHBoxLayout;
    middle->addLayout(grid);
    middle->addSpacing(20);
    middle->addWidget(m_sketch);
    middle->addStretch(1);

    auto *labPrinter = new QLabel(QStringLiteral("Drukarka"));
    labPrinter->setBuddy(cmbPrinter);
    auto *labWidth = new QLabel(QStringLiteral("Szerokość szablonu raporu"));
    labWidth->setBuddy(cmbSzerSzab);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(labPrinter);
    layout->addWidget(cmbPrinter);
    layout->addWidget(labWidth);
    layout->addWidget(cmbSzerSzab);
    layout->addLayout(middle);
    layout->addWidget(okCancel(this, cmdZapisz, cmdAnuluj));

    // The entry values are more than labels: they form the last part of the settings key and
    // decide templateWidth.
    cmbSzerSzab->AddEntry(QStringLiteral("A4"), QStringLiteral("185 mm - papier A4"));
    cmbSzerSzab->AddEntry(QStringLiteral("15"), QStringLiteral("305 mm - papier 15'"));
    cmbSzerSzab->setValue(QStringLiteral("A4"));
    const QStringList printers = m_env.printers ? m_env.printers() : QStringList();
    for (const QString &printer : printers) {
        // When page sizes can be asked for, a printer that gives none is left out of the list.
        if (!m_env.printerPage || m_env.printerPage(printer))
            cmbPrinter->addItem(printer);
    }
    if (cmbPrinter->count() > 0) {
        // A current printer that is not in the list gives -1, which the next line turns into the
        // first entry. printerChosen then makes that entry the report's printer.
        const int current = m_env.report ? cmbPrinter->findText(m_env.report->currentPrinter()) : -1;
        cmbPrinter->setCurrentIndex(std::max(0, current));
        printerChosen();
    } else {
        for (controls::DrvUpDown *b : {upGorny, upDolny, upLewy, upPrawy})
            b->setEnabled(false);
    }
    cmdZapisz->setEnabled(false);

    connect(cmbPrinter, &QComboBox::activated, this, [this] {
        printerChosen();
        cmdZapisz->setEnabled(true);
    });
    connect(cmbSzerSzab, &controls::DrvCombo::valueChanged, this, [this] {
        UstawPapier();
        cmdZapisz->setEnabled(true);
    });
    for (controls::DrvUpDown *b : {upGorny, upDolny, upLewy}) {
        // valueChanged also fires when the program sets a value, so m_filling tells loading apart
        // from typing. The sketch and the right margin follow in both cases.
        connect(b, &QSpinBox::valueChanged, this, [this] {
            marginsChanged();
            if (!m_filling) {
                // The user's own margin is no longer the standard one.
                cbStandard->setChecked(false);
                cmdZapisz->setEnabled(true);
            }
        });
    }
    connect(cbStandard, &QCheckBox::clicked, this, [this](bool checked) {
        if (checked)
            MarginesyStandard();
        // MarginesyStandard changes the boxes while m_filling is false, so their handler clears
        // the tick just made. With 20 in the top box, setting 15 unticks Standard, and this line
        // ticks it again.
        cbStandard->setChecked(checked);
        cmdZapisz->setEnabled(true);
    });
}

double rapParMargin::templateWidth() const
{
    return cmbSzerSzab->Value().toString() == u"A4" ? 10490 : 18144;
}

void rapParMargin::printerChosen()
{
    if (cmbPrinter->count() == 0)
        return;
    ui::BusyCursor busy;
    // The choice reaches the report object at once, without waiting for OK.
    if (m_env.report)
        m_env.report->printer = cmbPrinter->currentText();
    UstawPapier();
}

// The right margin is left out because marginsChanged derives it from the left one.
void rapParMargin::MarginesyStandard()
{
    for (controls::DrvUpDown *b : {upGorny, upDolny, upLewy})
        b->setValue(15);
}

// Loads the margins stored for the chosen printer and width. With Standard set, the stored numbers
// are passed over and 15 mm is used for all three.
void rapParMargin::UstawPapier()
{
    if (cmbPrinter->count() == 0)
        return;
    try {
        m_page = m_env.printerPage ? m_env.printerPage(cmbPrinter->currentText()) : std::nullopt;
        m_sketch->page = m_page;
        m_sketch->templateWidth = templateWidth();
        const QString printer = cmbPrinter->currentText();
        const QString width = cmbSzerSzab->Value().toString();
        // A pair never set gets its defaults written when they are read.
        if (m_env.registry)
            m_env.registry->createKey(core::PrintersKey() + u'\\' + printer + u'\\' + width);
        core::PrintMargins margins;
        core::RegPrintKeyRead(printer, width, margins);
        {
            m_filling = true;
            cbStandard->setChecked(margins.standard == 1);
            if (margins.standard == 1) {
                MarginesyStandard();
            } else {
                upGorny->setValue(margins.top);
                upDolny->setValue(margins.bottom);
                upLewy->setValue(margins.left);
            }
            m_filling = false;
        }
        // Called directly because a box set to the value it already holds sends no signal, while a
        // new page or template width still changes the sketch and the right margin.
        marginsChanged();
    } catch (const std::exception &) {
        // A failure may come in the middle of filling; left true, the flag would keep later typing
        // from enabling OK.
        m_filling = false;
        if (m_env.errorShow)
            m_env.errorShow(QString());
    }
}

void rapParMargin::marginsChanged()
{
    m_sketch->top = upGorny->Value();
    m_sketch->bottom = upDolny->Value();
    m_sketch->left = upLewy->Value();
    m_sketch->update();
    // Without a known page the right margin keeps its last number.
    if (m_page && m_page->width > 0)
        upPrawy->setValue(rightMarginMm(m_page->width, templateWidth(), upLewy->Value()));
}

// Saves only the pair shown, in the order standard, top, bottom, left. The right margin is not
// stored, being derived. Without a printer there is no key to save under, and the window just
// closes.
void rapParMargin::accept()
{
    if (cmbPrinter->count() > 0) {
        core::RegPrintKeySave(cmbPrinter->currentText(), cmbSzerSzab->Value().toString(),
                              {qint16(cbStandard->isChecked() ? 1 : 0), qint16(upGorny->Value()),
                               qint16(upDolny->Value()), qint16(upLewy->Value())});
    }
    cmdZapisz->setEnabled(false);
    QDialog::accept();
}

// Gives nothing for a name the system does not know. A point is 20 twips, so a page 595 points
// wide gives 11900.
std::optional<PrinterPage> systemPrinterPage(const QString &printer)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    if (info.isNull())
        return std::nullopt;
    QPrinter device(info, QPrinter::HighResolution);
    const QPageLayout layout = device.pageLayout();
    const QRectF full = layout.fullRect(QPageLayout::Point);
    const QMarginsF strips = layout.minimumMargins();
    const double toTwips = 20;  // points to twips; the layout's margins are in points here
    PrinterPage page;
    page.width = full.width() * toTwips;
    page.height = full.height() * toTwips;
    // The strips come in the layout's own units, so they are converted only when those are points;
    // otherwise page keeps the values it was created with.
    if (layout.units() == QPageLayout::Point) {
        page.left = std::nearbyint(strips.left() * toTwips);
        page.top = std::nearbyint(strips.top() * toTwips);
        page.right = std::nearbyint(strips.right() * toTwips);
        page.bottom = std::nearbyint(strips.bottom() * toTwips);
    }
    return page;
}

// env.windows must be set before the call. Each factory keeps its own copy of env, so the caller's
// may go away, and returns null when something its window needs is absent.
void registerReportWindows(const PrintEnvironment &env)
{
    shell::WindowRegistry &windows = *env.windows;
    windows.registerWindow(QStringLiteral("rapIdent"), [env](QWidget *owner) -> QWidget * {
        return env.database ? new rapIdent(*env.database, owner, env.dialogs) : nullptr;
    });
    windows.registerWindow(QStringLiteral("rapParMargin"),
                           [env](QWidget *owner) -> QWidget * { return new rapParMargin(env, owner); });
    windows.registerWindow(QStringLiteral("rapParStyl"), [env](QWidget *owner) -> QWidget * {
        if (env.database == nullptr || env.report == nullptr)
            return nullptr;
        return new rapParStyl(*env.database, env.report->style, env.logoPath ? env.logoPath() : QString(), owner,
                              env.dialogs);
    });
}

}  // namespace kv::reports
