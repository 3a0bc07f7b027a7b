/*
 * Shows the program's settings on four tabs and writes them back on a save. The constructor builds
 * the pages, fills them with load() and only then connects the change signals that enable the
 * apply button. OK and apply both go through Zapisz(), which collects the controls with values(),
 * checks the folders, writes the settings and then runs the callbacks it was given. One index ties
 * together a folder's description, its control and its stored value, so their order must stay the
 * same.
 */
#include "shell/dlgparpakiet.h"

#include "core/button_row.h"
#include "core/db_users.h"
#include "core/error_report.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcolor.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvupdown.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/colours.h"
#include "platform/ui/dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace kv::shell {

namespace {

// A label that explains the control above it, in smaller grey-free text that wraps.
QLabel *note(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setIndent(20);
    return label;
}

// For combos filled from a ready list rather than a query: setSql() receives the list text and no
// database is set.
controls::DrvCombo *listCombo(const QString &list, QWidget *parent)
{
    auto *combo = new controls::DrvCombo(parent);
    combo->setSql(list);
    combo->Refresh();
    return combo;
}

// Flags are stored as the texts 1 and 0; load() ticks a box only for exactly 1, so an empty or
// other text reads as off.
QString flagOf(const QCheckBox *box) { return box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

// No choice is an invalid value in the combo and an empty text in the settings. load() makes the
// opposite step for the user, the window size and the start window.
QString codeOf(const controls::DrvCombo *combo)
{
    return combo->Value().isValid() ? combo->Value().toString() : QString();
}

}  // namespace

void WypelnijOknoStart(controls::DrvCombo &combo)
{
    combo.Clear();
    for (const auto &[code, text] : startWindowEntries()) {
        // The entry without a code becomes the combo's null entry, not an ordinary row, to match
        // load(), which sets an invalid value when no start window is stored.
        if (code.isEmpty()) {
            combo.setCanbenull(true);
            combo.setNullstring(text);
        } else {
            combo.AddEntry(code, text);
        }
    }
}

// `settings` and `dialogs` are kept as references, so both must outlive the dialog.
dlgParPakiet::dlgParPakiet(db::Database *database, core::ProgramSettings &settings, SuiteParamsApply apply,
                           ui::DialogService &dialogs, QWidget *parent)
    : QDialog(parent), m_settings(settings), m_apply(std::move(apply)), m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("dlgParPakiet"));
    setWindowTitle(QStringLiteral("Parametry programu"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The dialog deletes itself once closed, by OK as well as by cancel, so it must be created
    // with new and its pointer not used after that.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *layout = new QVBoxLayout(this);
    tabPar = new QTabWidget(this);
    tabPar->addTab(buildGeneralPage(database), QStringLiteral("&Ogólne"));
    tabPar->addTab(buildFoldersPage(), QStringLiteral("&Foldery"));
    tabPar->addTab(buildLookPage(), QStringLiteral("&Wygląd"));
    tabPar->addTab(buildApplicationPage(), QStringLiteral("&Aplikacja"));
    layout->addWidget(tabPar);
    // The row fills in the three button members through their addresses, so the connections below
    // have to come after it.
    layout->addLayout(core::buttonRow(this, {{&cmdOk, QStringLiteral("OK")},
                                             {&cmdZamknij, QStringLiteral("Anuluj")},
                                             {&cmdZastosuj, QStringLiteral("&Zastosuj")}}));
    // OK closes the dialog only after a successful save; on a failure it stays open with the
    // user's entries.
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            accept();
    });
    connect(cmdZamknij, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdZastosuj, &QPushButton::clicked, this, [this] { Zapisz(); });

    // Runs before the change signals are connected, so filling the controls does not count as an
    // edit by the user.
    load();

    // Every change but the automatic refresh's enables "&Zastosuj".
    for (QCheckBox *box : {cbZapiszWyjscie, cbInstancje, cbPopraw, cbNieZamykaj})
        connect(box, &QCheckBox::clicked, this, &dlgParPakiet::changed);
    for (controls::DrvCombo *combo : {cmbUzyt, cmbOkno, cmbKarFontSize, cmbSloFontSize, cmbRozmiar, cmbPoczta})
        connect(combo, &controls::DrvCombo::valueChanged, this, &dlgParPakiet::changed);
    for (controls::DrvClick *box : folders)
        connect(box, &controls::DrvClick::textChanged, this, &dlgParPakiet::changed);
    connect(kolTlo, &controls::DrvColor::valueChanged, this, [this] {
        paintPreview();
        changed();
    });
    connect(cbAutoRefresh, &QCheckBox::clicked, this, &dlgParPakiet::autoRefreshClicked);
    // Starts disabled, since the controls now show what is stored; changed() enables it and a save
    // disables it again.
    cmdZastosuj->setEnabled(false);
}

QWidget *dlgParPakiet::buildGeneralPage(db::Database *database)
{
    // Created without a parent, like the other pages; addTab() in the constructor hands it to the
    // tab widget, which then owns it.
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    cbZapiszWyjscie = new QCheckBox(QStringLiteral("Zapisz ostatnie ustawienia przy wyjściu z programu"), page);
    v->addWidget(cbZapiszWyjscie);
    v->addWidget(note(QStringLiteral("(takie jak: nazwa bazy, rejestr, miesiąc)"), page));
    v->addSpacing(8);
    auto *label = new QLabel(QStringLiteral("Domyślny użytkownik programu"), page);
    cmbUzyt = new controls::DrvCombo(page);
    cmbUzyt->setObjectName(QStringLiteral("cmbUzyt"));
    cmbUzyt->setSlownik(QStringLiteral("DBOSO"));
    cmbUzyt->setCanbenull(true);
    cmbUzyt->setNullstring(QStringLiteral("(brak)"));
    label->setBuddy(cmbUzyt);
    v->addWidget(label);
    v->addWidget(cmbUzyt);
    // Without an open database the combo offers only its null entry, and the rest of the dialog
    // works as usual.
    if (database && database->isOpen()) {
        cmbUzyt->setDatabase(database);
        cmbUzyt->setSql(core::programUsersSql(false), {QStringLiteral("KV")});
        try {
            cmbUzyt->Refresh();
        } catch (const std::exception &) {
            // The list stays empty; the user can still choose "(brak)".
            core::ErrorSkipped(QStringLiteral("dlgParPakiet:cmbUzyt"));
        }
    }
    v->addSpacing(8);
    auto *noteLabel = new QLabel(QStringLiteral("Uwaga"), page);
    QFont bold = noteLabel->font();
    bold.setBold(true);
    noteLabel->setFont(bold);
    v->addWidget(noteLabel);
    v->addWidget(note(QStringLiteral("1. Jeżeli użytkownik nie posiada hasła nastąpi otwarcie bazy bez wyświetlania okna "
                                     "logowania użytkowników."),
                      page));
    v->addWidget(note(QStringLiteral("2. Aby umożliwić podłączenie bez logowania do wszystkich baz z listy podręcznej, "
                                     "należy w każdej bazie zdefiniować użytkownika o takim samym symbolu i ustawić go "
                                     "jako użytkownika domyślnego."),
                      page));
    v->addStretch();
    return page;
}

QWidget *dlgParPakiet::buildFoldersPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    const QList<SuiteFolder> list = suiteFolders();
    // `folders` has six slots, and load() and values() go through all six, so the list must have
    // exactly six entries: more would write past the array, fewer would leave null pointers to be
    // used.
    for (qsizetype i = 0; i < list.size(); ++i) {
        auto *box = new controls::DrvClick(page);
        box->setToolbuttext(QStringLiteral("Przeglądaj..."));
        box->setMinimumWidth(330);
        folders[i] = box;
        auto *label = new QLabel(list.at(i).label, page);
        label->setBuddy(box->lineEdit());
        form->addRow(label, box);
        // The index is captured by value, so each button keeps its own folder after the loop has
        // moved on.
        connect(box, &controls::DrvClick::buttonClicked, this, [this, i] { browse(int(i)); });
    }
    return page;
}

QWidget *dlgParPakiet::buildLookPage()
{
    auto *page = new QWidget;
    auto *form = new QFormLayout(page);
    kolTlo = new controls::DrvColor(page);
    form->addRow(QStringLiteral("Kolor &tła nieaktywnego pola"), kolTlo);
    // A sample of an inactive field, there only to show the chosen colour: it cannot be edited or
    // take the focus, and paintPreview() recolours it.
    txtPole = new QPlainTextEdit(page);
    txtPole->setReadOnly(true);
    txtPole->setFocusPolicy(Qt::NoFocus);
    txtPole->setPlainText(QStringLiteral("Nieaktywne pola służą do wyświetlania tekstu. Tekst w polu nieatywnym nie "
                                         "może być edytowany."));
    txtPole->setFixedHeight(txtPole->fontMetrics().lineSpacing() * 4);
    form->addRow(QStringLiteral("Podgląd"), txtPole);
    cmbKarFontSize = listCombo(fontSizeList(), page);
    form->addRow(QStringLiteral("Rozmiar czcionki tablicy kartoteki"), cmbKarFontSize);
    cmbSloFontSize = listCombo(fontSizeList(), page);
    form->addRow(QStringLiteral("Rozmiar czcionki tablicy słownika"), cmbSloFontSize);
    // Not built with listCombo(), because the null entry for the screen size is set up before
    // Refresh() fills the list.
    cmbRozmiar = new controls::DrvCombo(page);
    cmbRozmiar->setCanbenull(true);
    cmbRozmiar->setNullstring(QStringLiteral("(rozmiar ekranu)"));
    cmbRozmiar->setSql(mdiSizeList());
    cmbRozmiar->Refresh();
    form->addRow(QStringLiteral("Początkowy rozmiar okna programu"), cmbRozmiar);
    return page;
}

QWidget *dlgParPakiet::buildApplicationPage()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *startWindowLabel = new QLabel(QStringLiteral("Po uruchomieniu programu otwórz okno"), page);
    cmbOkno = new controls::DrvCombo(page);
    WypelnijOknoStart(*cmbOkno);
    startWindowLabel->setBuddy(cmbOkno);
    v->addWidget(startWindowLabel);
    v->addWidget(cmbOkno);
    v->addSpacing(6);
    cbInstancje = new QCheckBox(QStringLiteral("Zezwól na uruchomienie wielu kopii programu"), page);
    v->addWidget(cbInstancje);
    v->addWidget(note(QStringLiteral("(zaznaczenie opcji pozwoli uruchomić równocześnie na jednym komputerze wiele okien "
                                     "programu - ustawienie niezalecane)"),
                      page));
    cbPopraw = new QCheckBox(QStringLiteral("Otwórz okno dokumentu po dwukrotnym kliknięciu na wierszu kartoteki"), page);
    v->addWidget(cbPopraw);
    cbNieZamykaj = new QCheckBox(QStringLiteral("Nie zamykaj okna nowego dokumentu po kliknięciu na przycisk Zapisz"), page);
    v->addWidget(cbNieZamykaj);
    auto *refresh = new QHBoxLayout;
    cbAutoRefresh = new QCheckBox(QStringLiteral("Automatycznie odśwież dane kartotek i słowników co"), page);
    txtAutoRefresh = new controls::DrvUpDown(page);
    // Minutes, where 0 stands for no refresh; two characters are enough for the upper limit of 60.
    txtAutoRefresh->setRange(0, 60);
    txtAutoRefresh->setMaxlength(2);
    refresh->addWidget(cbAutoRefresh);
    refresh->addWidget(txtAutoRefresh);
    refresh->addWidget(new QLabel(QStringLiteral("min"), page));
    refresh->addStretch();
    v->addLayout(refresh);
    v->addSpacing(6);
    auto *mailLabel = new QLabel(QStringLiteral("Uruchom pocztę elektroniczną używając:"), page);
    cmbPoczta = listCombo(mailList(), page);
    mailLabel->setBuddy(cmbPoczta);
    v->addWidget(mailLabel);
    v->addWidget(cmbPoczta);
    v->addStretch();
    return page;
}

void dlgParPakiet::load()
{
    const SuiteParams v = SuiteParamsRead(m_settings);
    cbZapiszWyjscie->setChecked(v.saveOnExit == u"1");
    cbInstancje->setChecked(v.instances == u"1");
    cmbPoczta->setValue(v.mailRoute);
    // toInt() gives 0 for an empty or non-numeric text, which counts as off. A stored 15 ticks the
    // box and shows 15 in an enabled counter; 0, a negative number or no number leaves the box
    // unticked and the counter disabled at 0.
    const int minutes = v.autoRefresh.toInt();
    cbAutoRefresh->setChecked(minutes > 0);
    txtAutoRefresh->setValue(minutes > 0 ? minutes : 0);
    txtAutoRefresh->setEnabled(minutes > 0);
    // An empty text has to become an invalid value, which stands for the null entry; a valid but
    // empty value would be a code to look for in the list.
    cmbRozmiar->setValue(v.mdiSize.isEmpty() ? QVariant() : QVariant(v.mdiSize));
    cbPopraw->setChecked(v.doubleClickEdits == u"1");
    cbNieZamykaj->setChecked(v.keepEditorOpen == u"1");
    kolTlo->setValue(v.backgroundColour);
    // Called directly because the colour control's signal is not connected yet while the
    // constructor runs load().
    paintPreview();
    cmbKarFontSize->setValue(v.listFontSize);
    cmbSloFontSize->setValue(v.dictionaryFontSize);
    for (int i = 0; i < 6; ++i)
        folders[i]->setText(v.folders[i]);
    cmbUzyt->setValue(v.user.isEmpty() ? QVariant() : QVariant(v.user));
    cmbOkno->setValue(v.startWindow.isEmpty() ? QVariant() : QVariant(v.startWindow));
}

// The reverse of load(): a field added to one must be added to the other, or a save writes that
// field's default over the stored setting.
SuiteParams dlgParPakiet::values() const
{
    SuiteParams v;
    v.saveOnExit = flagOf(cbZapiszWyjscie);
    v.user = codeOf(cmbUzyt);
    for (int i = 0; i < 6; ++i)
        v.folders[i] = folders[i]->Text();
    v.backgroundColour = kolTlo->Value();
    v.listFontSize = codeOf(cmbKarFontSize);
    v.dictionaryFontSize = codeOf(cmbSloFontSize);
    v.mdiSize = codeOf(cmbRozmiar);
    v.startWindow = codeOf(cmbOkno);
    v.instances = flagOf(cbInstancje);
    v.doubleClickEdits = flagOf(cbPopraw);
    v.keepEditorOpen = flagOf(cbNieZamykaj);
    // An unticked box gives 0 whatever the counter shows. A ticked box with the counter at 0 also
    // gives 0, and so comes back unticked at the next load.
    v.autoRefresh = cbAutoRefresh->isChecked() ? QString::number(txtAutoRefresh->Value()) : QStringLiteral("0");
    v.mailRoute = codeOf(cmbPoczta);
    return v;
}

bool dlgParPakiet::Zapisz()
{
    ui::BusyCursor busy;
    try {
        const SuiteParams v = values();
        // A result of 0 or more is the index of the folder that failed; a negative one lets the
        // save go on. The check comes before the first write, so a bad folder leaves the stored
        // settings as they were.
        const int failed = SuiteFolderCheck(v);
        if (failed >= 0) {
            // The normal cursor must be back before the message waits for the user.
            busy.restore();
            m_dialogs.message(suiteFolders().at(failed).warning, QStringLiteral("Błąd zapisu folderu"),
                              ui::Buttons::Ok, ui::Icon::Warning);
            // Page 1 is the folders page, by the order of the addTab() calls in the constructor.
            // It is brought to the front first, as a control on a hidden page cannot take the
            // focus.
            tabPar->setCurrentIndex(1);
            folders[failed]->lineEdit()->setFocus();
            return false;
        }
        SuiteParamsWrite(v, m_settings);
        // Each callback is optional and is skipped when not set. They run after the write, so
        // those that read the settings find the new values.
        if (m_apply.helpFileSet)
            m_apply.helpFileSet();
        // Receives the minutes as a number, 0 when the automatic refresh is off.
        if (m_apply.timerSet)
            m_apply.timerSet(v.autoRefresh.toInt());
        cmdZastosuj->setEnabled(false);
        if (m_apply.mdiSizeSet)
            m_apply.mdiSizeSet(v.mdiSize);
        busy.restore();
        if (m_apply.gridRefreshAll)
            m_apply.gridRefreshAll();
        return true;
    } catch (const std::exception &) {
        // Exceptions from the callbacks end here too, so false does not prove that nothing was
        // written: the settings may already be stored by then.
        core::ErrorShow(windowTitle() + QStringLiteral(":Zapisz"));
        return false;
    }
}

void dlgParPakiet::changed() { cmdZastosuj->setEnabled(true); }

void dlgParPakiet::paintPreview()
{
    // Works on a copy of the field's own palette, so only the background changes and the text
    // colour stays.
    QPalette palette = txtPole->palette();
    const QColor colour = ui::colourFromSetting(kolTlo->Value(), QApplication::palette());
    // A setting that gives no valid colour falls back to the application's normal field
    // background, so the preview never keeps the colour of an earlier choice.
    palette.setColor(QPalette::Base, colour.isValid() ? colour : QApplication::palette().color(QPalette::Base));
    txtPole->setPalette(palette);
}

// Unticking resets the counter to 0 and locks it. Ticking only unlocks it, so after an untick it
// starts from 0 and the user has to pick the minutes.
void dlgParPakiet::autoRefreshClicked()
{
    const bool on = cbAutoRefresh->isChecked();
    txtAutoRefresh->setEnabled(on);
    if (!on)
        txtAutoRefresh->setValue(0);
}

void dlgParPakiet::browse(int folder)
{
    // The current directory belongs to the whole process and a system folder dialog may change it,
    // so it is remembered here and put back after the choice.
    const QString current = QDir::currentPath();
    const QList<SuiteFolder> list = suiteFolders();
    const std::optional<QString> chosen = m_dialogs.folder(list.at(folder).title, folders[folder]->Text());
    // No value means the user cancelled; then, as with an empty path, the folder's text stays as
    // it was.
    if (chosen && !chosen->isEmpty())
        folders[folder]->setText(*chosen);
    QDir::setCurrent(current);
    changed();
}

}  // namespace kv::shell
