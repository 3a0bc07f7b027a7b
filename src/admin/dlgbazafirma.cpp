/*
 * Shows the company's data, logo and parameters on five tabs and writes them back to the database.
 * The constructor builds the pages, connects the controls, then fills them with OdczytFirma and
 * OdczytPar, which also keep in m_shown the state the user was shown. Edits go through changed(),
 * which turns "Zastosuj" on. Zapisz gathers the controls through company() and parameters() and
 * passes them with the pending logo choice and m_shown to saveCompany, asking the user before
 * another person's save is written over. Logo buttons only change the preview and m_logo; the
 * stored logo waits for the next save.
 */
#include "admin/dlgbazafirma.h"

#include "core/error_report.h"
#include "core/locked_retry.h"
#include "core/program_info.h"
#include "core/rights.h"
#include "lists/form_helpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "platform/db/file_reads.h"
#include "platform/db/open_files.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"
#include "shell/logo_read.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace kv::admin {

namespace {

const QString kCaption = QStringLiteral("Dane firmy");
// Shared by both parameter rows added in OdczytPar, so the two offer the same answers.
const QString kYesNo = QStringLiteral("LIST N;Nie|T;Tak");

// The picture of the logo file the database's logo was written to; none when there is no such file.
QPixmap logoPicture(const QString &file)
{
    // Stays a null pixmap for an empty path, a file that can't be read and bytes that are no
    // picture; the preview is then simply blank, with no message.
    QPixmap picture;
    if (const std::optional<QByteArray> bytes = file.isEmpty() ? std::nullopt : db::readFile(file, db::kPictureLimit))
        picture.loadFromData(*bytes);
    return picture;
}

}  // namespace

// The pages must be built before the connections: the builders create the controls and fill
// m_texts, which the connections below go through. The database reads come last, when every
// control exists.
dlgBazaFirma::dlgBazaFirma(AdminEnvironment env, QWidget *parent) : QDialog(parent), m_env(std::move(env))
{
    setWindowTitle(kCaption);
    // The dialog deletes itself once closed, by "OK" and "Anuluj" as well, so it has to be created
    // with new, and a caller must not touch the pointer or its controls afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    // The order of the tabs matters: UstawOsoba renames the address tab by its index, 1. A page
    // put before it would get the wrong title.
    tabDane = new QTabWidget(this);
    tabDane->addTab(buildIdentification(), QStringLiteral("Dane &identyfikacyjne"));
    tabDane->addTab(buildAddress(), QStringLiteral("A&dres"));
    tabDane->addTab(buildContact(), QStringLiteral("&Kontakt"));
    tabDane->addTab(buildHeader(), QStringLiteral("&Nagłówek, logo"));
    tabDane->addTab(buildOther(), QStringLiteral("&Inne"));

    cmdZapisz = new QPushButton(QStringLiteral("OK"), this);
    cmdZamknij = new QPushButton(QStringLiteral("Anuluj"), this);
    cmdZastosuj = new QPushButton(QStringLiteral("&Zastosuj"), this);
    cmdZapisz->setDefault(true);
    // An auto-default button takes over Enter while it has the focus. With that off here, Enter in
    // the dialog stays with "OK".
    cmdZamknij->setAutoDefault(false);
    cmdZastosuj->setAutoDefault(false);
    cmdZastosuj->setEnabled(false);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdZapisz);
    buttons->addWidget(cmdZamknij);
    buttons->addWidget(cmdZastosuj);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tabDane, 1);
    layout->addLayout(buttons);

    // The window closes only after a successful save; a failed or refused one leaves it open with
    // everything typed still in place.
    connect(cmdZapisz, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            accept();
    });
    connect(cmdZamknij, &QPushButton::clicked, this, &QDialog::reject);
    // Same save as "OK", but the window stays open and the result is not looked at, since Zapisz
    // gives its own messages.
    connect(cmdZastosuj, &QPushButton::clicked, this, &dlgBazaFirma::Zapisz);
    connect(cmdWczytaj, &QPushButton::clicked, this, &dlgBazaFirma::WczytajLogo);
    connect(cmdUsun, &QPushButton::clicked, this, &dlgBazaFirma::removeLogo);
    // textEdited comes from the user's typing alone, not from setText, so filling the boxes in
    // OdczytFirma doesn't count as a change.
    for (QLineEdit *box : m_texts)
        connect(box, &QLineEdit::textEdited, this, &dlgBazaFirma::changed);
    // Unlike textEdited, this signal also comes when the program sets the text, as OdczytPar does.
    connect(txtSygnatura, &QPlainTextEdit::textChanged, this, &dlgBazaFirma::changed);
    connect(txtDataur, &controls::DrvDate::valueChanged, this, &dlgBazaFirma::changed);
    connect(cmbDokRodzaj, &controls::DrvCombo::valueChanged, this, &dlgBazaFirma::changed);
    connect(cmbIndusk, &controls::DrvCombo::valueChanged, this, &dlgBazaFirma::changed);
    connect(parParam, &controls::DrvParam::valueChanged, this, &dlgBazaFirma::changed);
    // clicked, not toggled: setChecked in OdczytFirma doesn't raise it, and that method calls
    // UstawOsoba itself once all the fields are filled.
    for (QRadioButton *option : {obOsoba, obFirma}) {
        connect(option, &QRadioButton::clicked, this, [this] {
            UstawOsoba();
            changed();
        });
    }

    // The state of "OK" set here is what changed(), eventFilter and Zapisz later take as the
    // rights at opening. With "OK" off, changed() never turns "Zastosuj" on, so a window opened
    // for viewing stays that way even if rights are granted meanwhile.
    if (readOnly()) {
        cmdWczytaj->setEnabled(false);
        cmdUsun->setEnabled(false);
        cmdZapisz->setEnabled(false);
    }
    {
        ui::BusyCursor busy;
        if (m_env.database) {
            cmbIndusk->setDatabase(m_env.database);
            cmbIndusk->setSql(QStringLiteral("SELECT indusk, nazwa FROM swusk ORDER BY nazwa"));
            // A tax office list that can't be read is only reported as skipped; the window still
            // opens with the other data. The list is loaded before OdczytFirma sets the company's
            // own office in it.
            try {
                cmbIndusk->Refresh();
            } catch (const std::exception &) {
                core::ErrorSkipped(kCaption + QStringLiteral(":cmbIndusk"));
            }
        }
        OdczytFirma();
    }
    OdczytPar();
    // Needed after OdczytPar: setting the signature there raises textChanged, which runs changed()
    // and would leave "Zastosuj" on in a window nobody has edited.
    cmdZastosuj->setEnabled(false);
}

QWidget *dlgBazaFirma::buildIdentification()
{
    auto *page = new QWidget;
    obOsoba = new QRadioButton(QStringLiteral("&Osoba fizyczna"), page);
    obFirma = new QRadioButton(QStringLiteral("Płatnik nie będący osobą &fizyczną"), page);
    obFirma->setChecked(true);
    // Boxes made here join m_texts, and that alone makes typing in them count as a change. A text
    // box created in another way would have to be appended too.
    auto make = [this, page](int length) {
        auto *box = new QLineEdit(page);
        box->setMaxLength(length);
        m_texts.append(box);
        return box;
    };
    txtNazwa = make(255);
    txtSkrot = make(60);
    txtNIP = make(13);
    txtNIPU = make(13);
    txtRegon = make(20);
    txtPESEL = make(11);
    txtDataur = new controls::DrvDate(page);
    txtDataur->setEnabledclick(false);
    cmbDokRodzaj = new controls::DrvCombo(page);
    cmbDokRodzaj->setCanbenull(true);
    cmbDokRodzaj->setNullstring(QStringLiteral("(brak)"));
    cmbDokRodzaj->AddEntry(QStringLiteral("Dowód"), QStringLiteral("Dowód osobisty"));
    cmbDokRodzaj->AddEntry(QStringLiteral("Paszport"), QStringLiteral("Paszport"));
    txtDokNumer = make(20);

    auto *kind = new QHBoxLayout;
    kind->addWidget(obOsoba);
    kind->addWidget(obFirma);
    kind->addStretch();
    auto *ids = new QGridLayout;
    m_nameLabel = new QLabel(QStringLiteral("Pełna nazwa firmy"), page);
    m_nameLabel->setBuddy(txtNazwa);
    ids->addWidget(m_nameLabel, 0, 0);
    ids->addWidget(txtNazwa, 0, 1, 1, 3);
    auto *shortNameLabel = new QLabel(QStringLiteral("Nazwa &skrócona"), page);
    shortNameLabel->setBuddy(txtSkrot);
    ids->addWidget(shortNameLabel, 1, 0);
    ids->addWidget(txtSkrot, 1, 1, 1, 3);
    // Laid out two to a row, from left to right. The null entry is a deliberate gap: it keeps the
    // right half beside the birth date empty, so that the document's kind and number start a row
    // together.
    const QList<std::pair<QWidget *, const char *>> pairs = {
        {txtNIP, "NIP"},           {txtNIPU, "NIP unijny"},
        {txtRegon, "Regon"},       {txtPESEL, "PESEL"},
        {txtDataur, "Data urodzenia"}, {nullptr, ""},
        {cmbDokRodzaj, "Rodzaj dokumentu"}, {txtDokNumer, "Seria i numer"}};
    for (int i = 0; i < pairs.size(); ++i) {
        if (!pairs[i].first)
            continue;
        auto *label = new QLabel(QString::fromUtf8(pairs[i].second), page);
        label->setBuddy(pairs[i].first);
        // Rows 0 and 1 hold the names, so these start at row 2. For the PESEL, i = 3: row 2 + 3 /
        // 2 = 3, label in column 2, box in column 3. For the document kind, i = 6: row 5, columns
        // 0 and 1.
        ids->addWidget(label, 2 + i / 2, (i % 2) * 2);
        ids->addWidget(pairs[i].first, 2 + i / 2, (i % 2) * 2 + 1);
    }
    auto *layout = new QVBoxLayout(page);
    layout->addLayout(kind);
    layout->addLayout(ids);
    layout->addStretch();
    return page;
}

QWidget *dlgBazaFirma::buildAddress()
{
    auto *page = new QWidget;
    auto *form = new QGridLayout(page);
    // Holds the address of the member pointer, not the pointer, because the box doesn't exist yet:
    // the loop creates it and stores it in the member through this address.
    struct Field {
        QLineEdit **box;
        const char *label;
        int length;
    };
    const Field fields[] = {{&txtKraj, "K&raj", 20},         {&txtWojewodztwo, "Województwo", 40},
                            {&txtPowiat, "Powiat", 40},      {&txtGmina, "Gmina", 40},
                            {&txtUlica, "Ulica", 40},        {&txtNrdomu, "Nr domu", 10},
                            {&txtNrlokalu, "Nr lokalu", 10}, {&txtKod, "Kod pocztowy", 10},
                            {&txtMiejscowosc, "Miejscowość", 40}, {&txtPoczta, "Poczta", 40}};
    int i = 0;
    for (const Field &f : fields) {
        *f.box = new QLineEdit(page);
        (*f.box)->setMaxLength(f.length);
        m_texts.append(*f.box);
        auto *label = new QLabel(QString::fromUtf8(f.label), page);
        label->setBuddy(*f.box);
        form->addWidget(label, i / 2, (i % 2) * 2);
        form->addWidget(*f.box, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    cmbIndusk = new controls::DrvCombo(page);
    cmbIndusk->setCanbenull(true);
    cmbIndusk->setNullstring(QStringLiteral("(brak)"));
    auto *label = new QLabel(QStringLiteral("Urząd skarbowy"), page);
    label->setBuddy(cmbIndusk);
    // After ten fields i is 10, so the combo goes to row 5, under rows 0 to 4. This relies on an
    // even number of fields: with eleven, the last one (i = 10) would be in row 5 and 11 / 2 would
    // also give 5, putting the combo on top of it.
    form->addWidget(label, i / 2, 0);
    form->addWidget(cmbIndusk, i / 2, 1, 1, 3);
    // The empty row below the combo takes all the spare height, which keeps the fields together at
    // the top of the page.
    form->setRowStretch(i / 2 + 1, 1);
    return page;
}

QWidget *dlgBazaFirma::buildContact()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    struct Field {
        QLineEdit **box;
        const char *label;
        int length;
    };
    const Field fields[] = {{&txtTelefon, "&Telefon", 150},
                            {&txtFaks, "Faks", 50},
                            {&txtWww, "Strona internetowa firmy (www...)", 255},
                            {&txtEmail, "Adres poczty elektronicznej firmy", 255}};
    for (const Field &f : fields) {
        *f.box = new QLineEdit(page);
        (*f.box)->setMaxLength(f.length);
        m_texts.append(*f.box);
        auto *label = new QLabel(QString::fromUtf8(f.label), page);
        label->setBuddy(*f.box);
        layout->addWidget(label);
        layout->addWidget(*f.box);
    }
    layout->addStretch();
    return page;
}

QWidget *dlgBazaFirma::buildHeader()
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    struct Field {
        QLineEdit **box;
        const char *label;
    };
    const Field fields[] = {{&txtNaglowek1, "Linia &1 (Nazwa firmy)"},
                            {&txtNaglowek2, "Linia &2 (Adres siedziby)"},
                            {&txtNaglowek3, "Linia &3 (Telefon, faks, inne)"}};
    for (const Field &f : fields) {
        *f.box = new QLineEdit(page);
        (*f.box)->setMaxLength(255);
        m_texts.append(*f.box);
        auto *label = new QLabel(QString::fromUtf8(f.label), page);
        label->setBuddy(*f.box);
        layout->addWidget(label);
        layout->addWidget(*f.box);
    }
    picLogo = new QLabel(page);
    // 2:1, the proportion the hint asks for. The picture is stretched to fill this box, so one of
    // another shape looks distorted: a square 100 x 100 logo is drawn twice as wide as high.
    picLogo->setFixedSize(240, 120);
    picLogo->setFrameShape(QFrame::StyledPanel);
    picLogo->setScaledContents(true);
    cmdWczytaj = new QPushButton(QStringLiteral("&Wczytaj..."), page);
    cmdUsun = new QPushButton(QStringLiteral("&Usuń"), page);
    cmdWczytaj->setAutoDefault(false);
    cmdUsun->setAutoDefault(false);
    auto *hint = new QLabel(QStringLiteral("Logo firmy. Pliki: *.bmp, *.jpg, *.gif, *.png. Dla zachowania kształtu logo "
                                           "powinno być w formacie 2:1 (Szer.:Wys.)."),
                            page);
    hint->setWordWrap(true);
    auto *logoButtons = new QVBoxLayout;
    logoButtons->addWidget(cmdWczytaj);
    logoButtons->addWidget(cmdUsun);
    logoButtons->addStretch();
    auto *logo = new QHBoxLayout;
    logo->addWidget(picLogo);
    logo->addLayout(logoButtons);
    logo->addWidget(hint, 1);
    layout->addLayout(logo);
    layout->addStretch();
    return page;
}

QWidget *dlgBazaFirma::buildOther()
{
    auto *page = new QWidget;
    txtSygnatura = new QPlainTextEdit(page);
    // Tab moves to the next control instead of putting a tab character in the signature.
    txtSygnatura->setTabChangesFocus(true);
    // The editor would take Enter for itself; eventFilter sees the key first.
    txtSygnatura->installEventFilter(this);
    auto *label = new QLabel(QStringLiteral("&Sygnatura opłaty za przesyłkę - nadruk na kopercie"), page);
    label->setBuddy(txtSygnatura);
    parParam = new controls::DrvParam(page);
    parParam->setDatabase(m_env.database);
    parParam->setCaptions(QStringLiteral("Parametr"), QStringLiteral("Wartość"));
    parParam->setColumnWidth(0, 380);
    parParam->horizontalHeader()->setStretchLastSection(true);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(label);
    layout->addWidget(txtSygnatura);
    layout->addWidget(new QLabel(QStringLiteral("Nowa linia: Ctrl + Enter"), page));
    layout->addWidget(parParam, 1);
    return page;
}

// Runs before the editor handles the key. Other keys and other objects go on to the base class.
bool dlgBazaFirma::eventFilter(QObject *watched, QEvent *event)
{
    // In the signature Enter is the dialog's; Ctrl+Enter starts a new line.
    if (watched == txtSygnatura && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            if (key->modifiers() & Qt::ControlModifier) {
                // Inserting the text raises textChanged, so a new line counts as a change like any
                // typing.
                txtSygnatura->insertPlainText(QStringLiteral("\n"));
            } else if (cmdZapisz->isEnabled()) {
                cmdZapisz->click();
            }
            // Both cases end here, also when "OK" is off and Enter does nothing; otherwise the
            // editor would add a line of its own.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Asks the environment anew at each call, so the answer can change while the window is open. With
// no function set, the window is writable.
bool dlgBazaFirma::readOnly() const { return m_env.readOnly && m_env.readOnly(); }

void dlgBazaFirma::changed()
{
    // "OK" holds the rights read when the window opened: a keystroke reads no database, the save
    // judges the rights again.
    if (cmdZapisz->isEnabled())
        cmdZastosuj->setEnabled(true);
}

void dlgBazaFirma::OdczytFirma()
{
    // Stays empty when there is no database or a read fails. The fields then keep what they hold,
    // while the form and the logo are still set up below.
    std::optional<CompanyData> c;
    try {
        // The version first: a save between the two reads is asked about once too often, never missed.
        if (m_env.database) {
            m_shown.readRow(*m_env.database);
            c = readCompany(*m_env.database);
        }
    } catch (const std::exception &) {
        core::ErrorSkipped(kCaption + QStringLiteral(":OdczytFirma"));
    }
    if (c) {
        (c->OsobaFizyczna ? obOsoba : obFirma)->setChecked(true);
        const QList<std::pair<QLineEdit *, QString>> texts = {
            {txtNazwa, c->nazwa},       {txtSkrot, c->Skrot},           {txtNIP, c->NIP},
            {txtNIPU, c->NIPU},         {txtRegon, c->Regon},           {txtPESEL, c->PESEL},
            {txtDokNumer, c->DokNumer}, {txtKraj, c->Kraj},             {txtWojewodztwo, c->Wojewodztwo},
            {txtPowiat, c->Powiat},     {txtGmina, c->Gmina},           {txtUlica, c->Ulica},
            {txtNrdomu, c->Nrdomu},     {txtNrlokalu, c->Nrlokalu},     {txtKod, c->Kod},
            {txtMiejscowosc, c->Miejscowosc}, {txtPoczta, c->Poczta},   {txtTelefon, c->Telefon},
            {txtFaks, c->Faks},         {txtWww, c->Www},               {txtEmail, c->Email},
            {txtNaglowek1, c->Naglowek1}, {txtNaglowek2, c->Naglowek2}, {txtNaglowek3, c->Naglowek3}};
        for (const auto &[box, text] : texts)
            box->setText(text);
        // An invalid date is passed as a null value, so that the field shows no date rather than a
        // wrong one.
        txtDataur->setValue(c->Dataur.isValid() ? QVariant(c->Dataur) : QVariant());
        cmbDokRodzaj->setValue(c->DokRodzaj);
        cmbIndusk->setValue(c->Indusk);
    }
    // Outside the condition on purpose: without company data the form must still match the option
    // checked by buildIdentification, a firm.
    UstawOsoba();
    // LogoRead hands back the path of the file it wrote the logo to. Without a database the path
    // stays empty and logoPicture gives a blank preview.
    QString logo;
    if (m_env.database)
        shell::LogoRead(*m_env.database, m_env.workingFolder, logo, m_env.dialogs);
    picLogo->setPixmap(logoPicture(logo));
    cmdZastosuj->setEnabled(false);
}

void dlgBazaFirma::OdczytPar()
{
    if (!m_env.database)
        return;
    // The parameters not stored yet are stored with their defaults, in one write.
    const CompanyParameters p = companyParameters(core::BaseParReadToShow(*m_env.database, companyParameterDefaults()));
    // Kept for the save, which can then tell whether someone else changed the parameters since
    // they were shown.
    m_shown.parameters = p;
    txtSygnatura->setPlainText(p.SYGOPLATY);
    parParam->setRows(1);
    // parameters() reads these two by row number, 1 for KVOTRZYM and 2 for KVPRZEKAZ. Adding or
    // moving a row here means changing the numbers there, or one value is saved under the other's
    // name.
    parParam->RowAdd(QStringLiteral("Otrzymywanie dokumentów tylko z działu pracownika"), QStringLiteral("KVOTRZYM"),
                     QStringLiteral("COMBO"), p.KVOTRZYM, QStringLiteral("TEXT"), 0, QStringLiteral("KVOTRZYM"), kYesNo,
                     QString());
    parParam->RowAdd(QStringLiteral("Przekazywanie dokumentów tylko do działu pracownika"), QStringLiteral("KVPRZEKAZ"),
                     QStringLiteral("COMBO"), p.KVPRZEKAZ, QStringLiteral("TEXT"), 0, QStringLiteral("KVPRZEKAZ"), kYesNo,
                     QString());
}

// Works from the checked option alone, so it can be called at any time. It disables the fields
// meant for a person but doesn't clear them: after switching to a firm, a PESEL typed earlier is
// still returned by company().
void dlgBazaFirma::UstawOsoba()
{
    const bool person = obOsoba->isChecked();
    m_nameLabel->setText(person ? QStringLiteral("Nazwisko, pierwsze imię") : QStringLiteral("Pełna nazwa firmy"));
    tabDane->setTabText(1, person ? QStringLiteral("A&dres zamieszkania") : QStringLiteral("A&dres siedziby"));
    for (QWidget *control : std::initializer_list<QWidget *>{txtDataur, cmbDokRodzaj, txtDokNumer, txtPESEL}) {
        lists::ControlEnable(*control, person, m_env.readOnlyBackground);
        control->setEnabled(person);
    }
}

// Only shows the picture and notes the path; nothing is written to the database until the save,
// which works from that path. A file moved or deleted in between is therefore reported by Zapisz.
void dlgBazaFirma::WczytajLogo()
{
    const std::optional<QString> file = m_env.dialogs->openFileName(
        QStringLiteral("Wskaż plik logo ") + core::programTitle(), m_env.programFolder, QString(),
        QStringLiteral("Pliki grafiki (*.bmp;*.ico;*.jpg;*.jpeg;*.gif;*.png)|*.bmp;*.ico;*.jpg;*.jpeg;*.gif;*.png|"
                       "Wszystkie pliki (*.*)|*.*"));
    // Cancelling leaves the preview and any earlier logo choice as they were.
    if (!file || file->isEmpty())
        return;
    db::ReadStatus status;
    const std::optional<QByteArray> bytes = db::readFile(*file, db::kPictureLimit, &status);
    // For these failures the cause is named and the method ends early, so the current logo and the
    // pending choice are kept. Other failures go on to the picture check below.
    if (status == db::ReadStatus::Refused || status == db::ReadStatus::NotAFile || status == db::ReadStatus::TooLarge) {
        m_env.dialogs->message(db::readFailureMessage(*file, status, db::kPictureLimit), QString(), ui::Buttons::Ok,
                               ui::Icon::Warning);
        return;
    }
    QPixmap picture;
    // Covers both a file that gave no bytes and one that was read but is no picture, such as a
    // text file renamed to .png. Unlike the failures above, this one drops the logo shown.
    if (!bytes || !picture.loadFromData(*bytes)) {
        picLogo->setPixmap(QPixmap());
        m_env.dialogs->message(QStringLiteral("Błąd wczytywania grafiki."), QString(), ui::Buttons::Ok);
        // An empty picture box clears the stored logo at the next save.
        m_logo = {LogoChange::Kind::Remove, QString()};
    } else {
        picLogo->setPixmap(picture);
        m_logo = {LogoChange::Kind::File, *file};
    }
    changed();
}

void dlgBazaFirma::removeLogo()
{
    picLogo->setPixmap(QPixmap());
    // Replaces a file chosen earlier but not saved yet, so that file is never stored.
    m_logo = {LogoChange::Kind::Remove, QString()};
    changed();
}

CompanyData dlgBazaFirma::company() const
{
    CompanyData c;
    c.OsobaFizyczna = obOsoba->isChecked();
    c.nazwa = txtNazwa->text();
    c.Skrot = txtSkrot->text();
    c.NIP = txtNIP->text();
    c.NIPU = txtNIPU->text();
    c.Regon = txtRegon->text();
    c.PESEL = txtPESEL->text();
    c.Dataur = txtDataur->date();
    // A null value, with no document chosen, becomes an empty string here, while the tax office
    // below is passed on without conversion.
    c.DokRodzaj = cmbDokRodzaj->Value().toString();
    c.DokNumer = txtDokNumer->text();
    c.Kraj = txtKraj->text();
    c.Wojewodztwo = txtWojewodztwo->text();
    c.Powiat = txtPowiat->text();
    c.Gmina = txtGmina->text();
    c.Ulica = txtUlica->text();
    c.Nrdomu = txtNrdomu->text();
    c.Nrlokalu = txtNrlokalu->text();
    c.Kod = txtKod->text();
    c.Miejscowosc = txtMiejscowosc->text();
    c.Poczta = txtPoczta->text();
    c.Indusk = cmbIndusk->Value();
    c.Telefon = txtTelefon->text();
    c.Faks = txtFaks->text();
    c.Www = txtWww->text();
    c.Email = txtEmail->text();
    c.Naglowek1 = txtNaglowek1->text();
    c.Naglowek2 = txtNaglowek2->text();
    c.Naglowek3 = txtNaglowek3->text();
    return c;
}

CompanyParameters dlgBazaFirma::parameters() const
{
    CompanyParameters p;
    // The editor has no length limit like the text boxes, so the limit is applied here: of 300
    // characters typed, the first 255 are saved. The editor itself goes on showing all 300.
    p.SYGOPLATY = txtSygnatura->toPlainText().left(255);
    p.KVOTRZYM = parParam->Value(1).toString();
    p.KVPRZEKAZ = parParam->Value(2).toString();
    return p;
}

// Returns true only when the data was stored. Every way out with false leaves the controls
// untouched, so the user can correct something or try again.
bool dlgBazaFirma::Zapisz()
{
    if (!m_env.database)
        return false;
    if (readOnly()) {
        // "OK" still on: the rights were taken since the window opened, and the user is told.
        if (cmdZapisz->isEnabled())
            m_env.dialogs->message(core::viewOnlySaveMessage(), QString(), ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    CompanySave saved;
    // Consent given during an earlier save must not carry over to this one: each call starts with
    // nothing agreed.
    m_shown.row.agreed = {};
    m_shown.agreedParameters.reset();
    // Each pass tries the whole save. If someone saved since the data was shown, the user is
    // asked; "Tak" records what was agreed to and goes round again, "Nie" ends with nothing
    // stored. Consent covers only the versions just asked about: if version 6 was agreed to and a
    // version 7 appears before the next pass, that is a new question.
    for (;;) {
        try {
            // Another user's write lock offers "Ponów"; giving up keeps what was typed.
            if (!core::retryWhileLocked(*m_env.dialogs, kCaption,
                                        [&] { saved = saveCompany(*m_env.database, company(), parameters(), m_logo, &m_shown); }))
                return false;
        } catch (const std::exception &) {
            if (m_env.errorShow)
                m_env.errorShow(kCaption + QStringLiteral(":Zapisz"));
            return false;
        }
        if (!saved.savedSince)
            break;
        // "Nie" is the default button, so pressing Enter without reading doesn't overwrite the
        // other user's data.
        if (m_env.dialogs->message(companySavedQuestion(), kCaption, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No)
            != ui::Button::Yes)
            return false;
        // The versions asked about are the ones written over; a row deleted since is saved anew.
        if (m_shown.row.gone())
            m_shown.row.shown.reset();
        else if (m_shown.row.notAsShown)
            m_shown.row.agreed = m_shown.row.notAsShown->version;
        // The parameters have no version number here; the agreed state is the stored values
        // themselves, as the failed pass found them.
        m_shown.agreedParameters = saved.storedParameters;
    }
    // Reached only after a pass that stored the data, so a refused or failed save leaves the shown
    // state as it was.
    m_shown.committed();
    if (saved.logoUnreadable && m_env.errorShow) {
        // The row and the parameters are saved; the logo stayed as it was.
        try {
            // Thrown only to be caught at once: errorShow is then called from a catch block with a
            // current exception, as for a failed save above.
            throw std::runtime_error(QStringLiteral("Nie można odczytać pliku: %1").arg(m_logo.path).toStdString());
        } catch (const std::exception &) {
            m_env.errorShow(kCaption + QStringLiteral(":ZapiszLogo"));
        }
    }
    cmdZastosuj->setEnabled(false);
    // True even when the logo file couldn't be read: the rest is stored, so "OK" closes the window
    // after the report.
    return true;
}

}  // namespace kv::admin
