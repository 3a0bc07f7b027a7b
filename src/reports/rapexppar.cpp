/*
 * Builds the export options window and turns its controls into one ExportParameters record. The
 * constructor creates the four tabs with their starting values and links the fields that depend on
 * a radio button. UstawOkno is called with a format code to show the tabs that format uses and to
 * offer its separator, and values() then reads the controls of every tab, hidden ones included.
 * The separator passes through two helpers, because a tab character is shown as a word and has to
 * be turned back when read.
 */
#include "reports/rapexppar.h"

#include "platform/controls/drvnumber.h"
#include "platform/controls/drvupdown.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv::reports {

namespace {

// Both boxes start disabled because "Wszystkie" is checked first; the toggled handler in the
// constructor enables them. The range 1 to 99999 matches the five characters allowed.
controls::DrvUpDown *pageBox()
{
    auto *box = new controls::DrvUpDown;
    box->setRange(1, 99999);
    box->setMaxlength(5);
    box->setValue(1);
    box->setEnabled(false);
    return box;
}

// The tab as "Separator danych" shows it, and reads it back: a tab character alone shows nothing.
const QString kTabName = QStringLiteral("Tabulator");

QString shownSeparator(const QString &separator) { return separator == u"\t" ? kTabName : separator; }

// Spaces around the word and its letter case don't matter, so " tabulator " gives a tab. Other
// text is returned untrimmed, which lets a single space serve as a separator.
QString typedSeparator(const QString &text)
{
    return text.trimmed().compare(kTabName, Qt::CaseInsensitive) == 0 ? QStringLiteral("\t") : text;
}

// The buddy link makes the "&" letter of a caption move the focus to its control.
QLabel *buddy(const QString &caption, QWidget *control)
{
    auto *label = new QLabel(caption);
    label->setBuddy(control);
    return label;
}

}  // namespace

rapExppar::rapExppar(QWidget *owner) : QDialog(owner)
{
    setWindowTitle(QStringLiteral("Parametry"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    tabParam = new QTabWidget;

    // "Strony"
    auto *pages = new QWidget;
    // Each pair of radio buttons sits in its own group box, since Qt makes buttons exclusive among
    // those with the same parent.
    auto *fraStrony = new QGroupBox(QStringLiteral("Zakres stron"));
    obWszystkie = new QRadioButton(QStringLiteral("&Wszystkie"));
    obZakres = new QRadioButton(QStringLiteral("&Zakres"));
    obWszystkie->setChecked(true);
    txtOdStrony = pageBox();
    txtDostrony = pageBox();
    auto *range = new QGridLayout(fraStrony);
    range->addWidget(obWszystkie, 0, 0, 1, 5);
    range->addWidget(obZakres, 1, 0);
    range->addWidget(buddy(QStringLiteral("od"), txtOdStrony), 1, 1);
    range->addWidget(txtOdStrony, 1, 2);
    range->addWidget(buddy(QStringLiteral("do"), txtDostrony), 1, 3);
    range->addWidget(txtDostrony, 1, 4);
    range->setColumnStretch(5, 1);
    auto *pagesBox = new QVBoxLayout(pages);
    pagesBox->addWidget(fraStrony);
    pagesBox->addStretch(1);
    // The handler runs on later changes only, so the disabled state set in pageBox() has to agree
    // with the button checked above.
    connect(obZakres, &QRadioButton::toggled, this, [this](bool on) {
        txtOdStrony->setEnabled(on);
        txtDostrony->setEnabled(on);
    });

    // "Format"
    auto *format = new QWidget;
    txtSeparator = new QLineEdit(QStringLiteral(","));
    txtDelimiter = new QLineEdit(QStringLiteral("\""));
    cbFormatLiczbe = new QCheckBox(QStringLiteral("Formatuj &liczby jak w raporcie"));
    cbFormatDate = new QCheckBox(QStringLiteral("Formatuj &daty jak w raporcie"));
    cbNaglowkiFormat = new QCheckBox(QStringLiteral("Nagłówki &kolumn"));
    auto *formatGrid = new QGridLayout(format);
    formatGrid->addWidget(buddy(QStringLiteral("&Separator danych"), txtSeparator), 0, 0);
    formatGrid->addWidget(txtSeparator, 0, 1);
    formatGrid->addWidget(buddy(QStringLiteral("&Ogranicznik tekstu"), txtDelimiter), 1, 0);
    formatGrid->addWidget(txtDelimiter, 1, 1);
    formatGrid->addWidget(cbFormatLiczbe, 2, 0, 1, 2);
    formatGrid->addWidget(cbFormatDate, 3, 0, 1, 2);
    formatGrid->addWidget(cbNaglowkiFormat, 4, 0, 1, 2);
    formatGrid->setRowStretch(5, 1);
    formatGrid->setColumnStretch(1, 1);

    // "Excel"
    auto *excel = new QWidget;
    cbNaglowki = new QCheckBox(QStringLiteral("&Nagłówki kolumn"));
    cbFunkcje = new QCheckBox(QStringLiteral("Użyj &funkcji arkusza dla obliczania sum częściowych"));
    auto *fraSzerKolumn = new QGroupBox(QStringLiteral("Szerokośc kolumn"));
    obSzerRaport = new QRadioButton(QStringLiteral("Jak w &raporcie"));
    obSzerStala = new QRadioButton(QStringLiteral("S&tała"));
    obSzerRaport->setChecked(true);
    txtSzerKolumn = new controls::DrvNumber;
    txtSzerKolumn->setValue(10);
    // Disabled to match "Jak w raporcie", checked above; the connection below enables it once
    // "Stała" is chosen.
    txtSzerKolumn->setEnabled(false);
    auto *width = new QGridLayout(fraSzerKolumn);
    width->addWidget(obSzerRaport, 0, 0, 1, 2);
    width->addWidget(obSzerStala, 1, 0);
    width->addWidget(txtSzerKolumn, 1, 1);
    connect(obSzerStala, &QRadioButton::toggled, txtSzerKolumn, &QWidget::setEnabled);
    auto *fraWiersz = new QGroupBox(QStringLiteral("Format wiersza"));
    obWierszRaport = new QRadioButton(QStringLiteral("Jak w r&aporcie"));
    obWierszTabular = new QRadioButton(QStringLiteral("Tab&ularyczny (wszystkie kolumny w jednym wierszu)"));
    obWierszTabular->setChecked(true);
    auto *rows = new QVBoxLayout(fraWiersz);
    rows->addWidget(obWierszRaport);
    rows->addWidget(obWierszTabular);
    auto *excelBox = new QVBoxLayout(excel);
    excelBox->addWidget(cbNaglowki);
    excelBox->addWidget(cbFunkcje);
    auto *frames = new QHBoxLayout;
    frames->addWidget(fraSzerKolumn);
    frames->addWidget(fraWiersz, 1);
    excelBox->addLayout(frames);
    excelBox->addStretch(1);

    // "HTML"
    auto *html = new QWidget;
    cbHLMLStrony = new QCheckBox(QStringLiteral("Podziel tekst na &strony"));
    cbHTMLNawigator = new QCheckBox(QStringLiteral("Na końcu strony dodaj &nawigator stron"));
    auto *htmlBox = new QVBoxLayout(html);
    htmlBox->addWidget(cbHLMLStrony);
    htmlBox->addWidget(cbHTMLNawigator);
    htmlBox->addStretch(1);

    // The order of these calls must stay that of the enum Tab, because UstawOkno uses the enum
    // values as tab indexes: Pages is 0, Html is 3.
    tabParam->addTab(pages, QStringLiteral("Strony"));
    tabParam->addTab(format, QStringLiteral("Format"));
    tabParam->addTab(excel, QStringLiteral("Excel"));
    tabParam->addTab(html, QStringLiteral("HTML"));

    cmdOK = new QPushButton(QStringLiteral("OK"));
    cmdOK->setDefault(true);
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"));
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdAnuluj);
    buttons->addStretch(1);
    auto *box = new QHBoxLayout(this);
    box->addWidget(tabParam, 1);
    box->addLayout(buttons);
    // 7515 x 3915 twips as designed.
    resize(560, 260);
}

// Formats 2, 5, 6 and 7 also carry a separator of their own; format 9 shows the same tab but
// leaves the separator alone.
void rapExppar::UstawOkno(int par_index)
{
    QList<Tab> shown;
    switch (par_index) {
    case 2:
    case 5:
    case 6:
    case 7:
        // The text counts as untouched while it still means the separator put there last. With ","
        // in the box and "," remembered, a format whose own separator is a tab changes the text to
        // "Tabulator"; a typed ";" differs from "," and stays.
        if (typedSeparator(txtSeparator->text()) == m_shownSeparator)
            txtSeparator->setText(shownSeparator(ownSeparator(par_index)));
        // Remembered even when a typed separator was kept, so the next call compares with this
        // format's separator and not with an older one.
        m_shownSeparator = ownSeparator(par_index);
        shown = {Format};
        break;
    case 9:
        shown = {Format};
        break;
    case 22:
    case 28:
    case 30:
        shown = {Excel};
        break;
    case 31:
    case 35:
        shown = {Pages};
        break;
    case 24:
    case 25:
    case 32:
        shown = {Pages, Html};
        break;
    default:
        // Leaving here also keeps shown.front() below from being called on an empty list.
        return;
    }
    for (int tab = Pages; tab <= Html; ++tab)
        tabParam->setTabVisible(tab, shown.contains(Tab(tab)));
    // Selected after the visibility is set, so the current tab is one that the format shows.
    tabParam->setCurrentIndex(shown.front());
}

// Nothing is checked here: the page numbers are returned even when allPages is set, and the width
// even when constantWidth is not, so the flags must be read first.
ExportParameters rapExppar::values() const
{
    ExportParameters v;
    v.allPages = obWszystkie->isChecked();
    v.firstPage = txtOdStrony->Value();
    v.lastPage = txtDostrony->Value();
    v.separator = typedSeparator(txtSeparator->text());
    // Passed beside the separator so that the receiver can compare the two.
    v.shownSeparator = m_shownSeparator;
    v.delimiter = txtDelimiter->text();
    v.formatNumbers = cbFormatLiczbe->isChecked();
    v.formatDates = cbFormatDate->isChecked();
    v.textHeadings = cbNaglowkiFormat->isChecked();
    v.columnHeadings = cbNaglowki->isChecked();
    v.worksheetFunctions = cbFunkcje->isChecked();
    v.constantWidth = obSzerStala->isChecked();
    // An empty optional, when the box yields no number, becomes a width of 0.
    const std::optional<Money> width = txtSzerKolumn->number();
    v.columnWidth = width ? width->toDouble() : 0;
    v.tabularRows = obWierszTabular->isChecked();
    v.htmlPages = cbHLMLStrony->isChecked();
    v.htmlNavigator = cbHTMLNawigator->isChecked();
    return v;
}

}  // namespace kv::reports
