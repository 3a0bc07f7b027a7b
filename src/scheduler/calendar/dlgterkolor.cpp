/*
 * Builds a settings dialog of five tabs and carries its values between the shared settings object
 * and the controls. The constructor creates and wires the controls first and fills them from the
 * settings afterwards. Edits then gather in the controls and in member copies (column colours,
 * status looks, kind colours), and nothing reaches the shared settings before Zapisz. A single
 * flag, m_loading, tells changes made by the program from changes made by the user, so that
 * filling a control neither stores a look nor enables the apply button. Zapisz copies the values
 * back, saves them through a callback and redraws the calendar window if one is open.
 */
#include "scheduler/calendar/dlgterkolor.h"

#include "platform/controls/drvclick.h"
#include "platform/controls/drvcolor.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/colours.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/twips.h"
#include "platform/ui/updates_frozen.h"
#include "scheduler/notes/reminder_sound.h"
#include "scheduler/notes/scheduler_settings.h"
#include "scheduler/notes/sound_player.h"
#include "shell/kartoteka.h"
#include "shell/window_registry.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::scheduler {

namespace {

const QString kTitle = QStringLiteral("Parametry terminarza");
const QString kStatuses = QStringLiteral("SELECT indstt, nazwa FROM swstt ORDER BY nazwa");
// Load also embeds this text in a larger query as a subquery, so it must stay one complete SELECT
// without a closing semicolon.
const QString kKinds = QStringLiteral("SELECT indrnt, nazwa FROM swrnt ORDER BY nazwa");

// The returned container has no parent yet; the layout the caller adds it to takes it over. The
// control gets the stretch, so spare height goes to it and not to the label.
QWidget *labelled(const QString &text, QWidget *control)
{
    auto *w = new QWidget;
    auto *v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    auto *l = new QLabel(text);
    l->setBuddy(control);
    l->setWordWrap(true);
    v->addWidget(l);
    v->addWidget(control, 1);
    return w;
}

// The settings keep switches as text. Load reads them back with toInt() != 0, so "1" and "0"
// survive the round trip.
QString flag(const QCheckBox *c) { return c->isChecked() ? QStringLiteral("1") : QStringLiteral("0"); }

// Empty, "0" and "1" stand for no colour of one's own, and the previews then fall back to the
// dialog's palette. For example " 1 " gives true and "255" gives false.
bool noColour(const QString &code) { return code.trimmed().isEmpty() || code.trimmed() == u"0" || code.trimmed() == u"1"; }

}  // namespace

// The environment is copied, but its settings member is a pointer, so Zapisz writes into the
// object the creator owns and that object must outlive the dialog.
dlgTerKolor::dlgTerKolor(const CalendarEnvironment &environment, QWidget *parent) : QDialog(parent), m_e(environment)
{
    setObjectName(QStringLiteral("dlgTerKolor"));
    setWindowTitle(kTitle);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Loaded afresh for every showing and released when it closes.
    setAttribute(Qt::WA_DeleteOnClose);
    // Must run before the resize, which measures the tab bar and the layout, and before Load,
    // which writes into the controls created here.
    build();
    // The stored size, or what the five tabs need side by side in the screen's font.
    resize(qMax(ui::twipsToPixels(6525), tabTer->tabBar()->sizeHint().width() + 40),
           qMax(ui::twipsToPixels(5025, Qt::Vertical), sizeHint().height()));
    // An exception leaving the constructor would stop the dialog from opening, so it ends here and
    // is passed on as a report when a reporter is set.
    try {
        Load();
    } catch (const std::exception &) {
        if (m_e.s.reportError)
            m_e.s.reportError(QStringLiteral("Form Load"));
    }
    // Load refreshes its lists with m_loading off, so a selection signal from them can reach
    // zmiana and enable this button. Nothing has been edited yet, hence the reset after Load.
    cmdZastosuj->setEnabled(false);
}

void dlgTerKolor::build()
{
    tabTer = new QTabWidget;
    tabTer->setObjectName(QStringLiteral("tabTer"));

    auto *generalPage = new QWidget;
    cbAktdzien = new QCheckBox(QStringLiteral("Pokaż aktualny dzień"));
    cbAktgodz = new QCheckBox(QStringLiteral("Pokaż aktualną godzinę"));
    cbGodzina = new QCheckBox(QStringLiteral("Zawsze wyświetlaj godzinę przed treścią notatki"));
    kolSobota = new controls::DrvColor;
    kolNiedziela = new controls::DrvColor;
    kolObcy = new controls::DrvColor;
    auto *go = new QGridLayout(generalPage);
    go->addWidget(cbAktdzien, 0, 0, 1, 2);
    go->addWidget(cbAktgodz, 1, 0, 1, 2);
    go->addWidget(cbGodzina, 2, 0, 1, 2);
    const std::pair<QString, controls::DrvColor *> colours[] = {{QStringLiteral("Kolor kolumny Sobota"), kolSobota},
                                                               {QStringLiteral("Kolor kolumny Niedziela"), kolNiedziela},
                                                               {QStringLiteral("Kolor tła notatek innego użytkownika"), kolObcy}};
    // Rows 0 to 2 hold the check boxes, so the colours take rows 3 to 5. The loop leaves w at 6,
    // and that empty row gets the stretch, which keeps the others together at the top.
    int w = 3;
    for (const auto &[text, colour] : colours) {
        auto *l = new QLabel(text);
        l->setBuddy(colour);
        go->addWidget(l, w, 0);
        go->addWidget(colour, w++, 1);
    }
    go->setRowStretch(w, 1);
    tabTer->addTab(generalPage, QStringLiteral("&Ogólne"));

    auto *rodzaj = new QWidget;
    lstRodzaj = new controls::DrvList;
    lstRodzaj->setObjectName(QStringLiteral("lstRodzaj"));
    txtRodzaj = new QTextEdit;
    txtRodzaj->setReadOnly(true);
    kolRodzaj = new controls::DrvColor;
    auto *frameR = new QGroupBox(QStringLiteral("Wygląd notatki terminarza"));
    auto *vr = new QVBoxLayout(frameR);
    vr->addWidget(txtRodzaj, 1);
    vr->addWidget(labelled(QStringLiteral("Kolor tła"), kolRodzaj));
    auto *hr = new QHBoxLayout(rodzaj);
    hr->addWidget(labelled(QStringLiteral("Rodzaje notatek"), lstRodzaj), 1);
    hr->addWidget(frameR, 1);
    tabTer->addTab(rodzaj, QStringLiteral("&Rodzaj notatki"));

    auto *status = new QWidget;
    lstStatus = new controls::DrvList;
    lstStatus->setObjectName(QStringLiteral("lstStatus"));
    txtStatus = new QTextEdit;
    txtStatus->setReadOnly(true);
    kolStatus = new controls::DrvColor;
    kolStatus->setForeground(true);  // the colour of the letters
    auto *style = new QHBoxLayout;
    // The table holds the addresses of the member pointers, so the loop can create each button and
    // store it in its member in one pass.
    const std::pair<QToolButton **, std::pair<const char *, const char *>> buttons[] = {
        {&cbStatBold, {"B", "Tekst pogrubiony"}},
        {&cbStatItalic, {"I", "Kursywa"}},
        {&cbStatUnder, {"U", "Tekst podkreślony"}},
        {&cbStatStrike, {"S", "Tekst przekreślony"}}};
    for (const auto &[button, opis] : buttons) {
        *button = new QToolButton;
        (*button)->setText(QString::fromUtf8(opis.first));
        (*button)->setToolTip(QString::fromUtf8(opis.second));
        (*button)->setCheckable(true);
        (*button)->setFocusPolicy(Qt::StrongFocus);
        style->addWidget(*button);
    }
    // Each letter is drawn in the style its button switches. The font is taken afresh from the
    // next button every time, otherwise bold would carry over to the italic one and so on.
    QFont f = cbStatBold->font();
    f.setBold(true);
    cbStatBold->setFont(f);
    f = cbStatItalic->font();
    f.setItalic(true);
    cbStatItalic->setFont(f);
    f = cbStatUnder->font();
    f.setUnderline(true);
    cbStatUnder->setFont(f);
    f = cbStatStrike->font();
    f.setStrikeOut(true);
    cbStatStrike->setFont(f);
    style->addStretch(1);
    auto *frameS = new QGroupBox(QStringLiteral("Wygląd notatki terminarza"));
    auto *vs = new QVBoxLayout(frameS);
    vs->addWidget(txtStatus, 1);
    vs->addLayout(style);
    vs->addWidget(labelled(QStringLiteral("Kolor liter"), kolStatus));
    auto *hs = new QHBoxLayout(status);
    hs->addWidget(labelled(QStringLiteral("Statusy notatek"), lstStatus), 1);
    hs->addWidget(frameS, 1);
    tabTer->addTab(status, QStringLiteral("&Status notatki"));

    auto *overdue = new QWidget;
    chkStatus = new controls::DrvListCheck;
    chkRodzaj = new controls::DrvListCheck;
    auto *gz = new QGridLayout(overdue);
    auto *opis = new QLabel(QStringLiteral("Przenieś notatki terminarza do tablicy Zaległe sprawy jeżeli data notatki jest mniejsza "
                                           "od aktualnej daty oraz"));
    opis->setWordWrap(true);
    gz->addWidget(opis, 0, 0, 1, 2);
    gz->addWidget(labelled(QStringLiteral("notatka posiada status:"), chkStatus), 1, 0);
    gz->addWidget(labelled(QStringLiteral("notatka należy do rodzaju:"), chkRodzaj), 1, 1);
    tabTer->addTab(overdue, QStringLiteral("&Zaległe sprawy"));

    auto *remind = new QWidget;
    // Kept so that soundKept can bring this tab to the front when it refuses the sound file.
    m_reminderPage = remind;
    cbTray = new QCheckBox(QStringLiteral("Minimalizuj program do ikony w pasku zadań"));
    cbPrzypo = new QCheckBox(QStringLiteral("Przypominaj o terminach gdy:"));
    chkPrzyStatus = new controls::DrvListCheck;
    chkPrzyRodzaj = new controls::DrvListCheck;
    txtPrzypoplik = new controls::DrvClick;
    txtPrzypoplik->setToolbuttext(QStringLiteral("..."));
    cmdTest = new QPushButton(QStringLiteral("Odtwórz"));
    // Push buttons in a QDialog are auto-default, so without this the button would replace OK as
    // the default button while it has the focus.
    cmdTest->setAutoDefault(false);
    auto *gp = new QGridLayout(remind);
    gp->addWidget(cbTray, 0, 0, 1, 2);
    gp->addWidget(cbPrzypo, 1, 0, 1, 2);
    gp->addWidget(labelled(QStringLiteral("notatka posiada status:"), chkPrzyStatus), 2, 0);
    gp->addWidget(labelled(QStringLiteral("notatka należy do rodzaju:"), chkPrzyRodzaj), 2, 1);
    auto *sound = new QHBoxLayout;
    sound->addWidget(txtPrzypoplik, 1);
    sound->addWidget(cmdTest);
    gp->addWidget(new QLabel(QStringLiteral("Sygnalizuj dźwiękiem")), 3, 0, 1, 2);
    gp->addLayout(sound, 4, 0, 1, 2);
    tabTer->addTab(remind, QStringLiteral("&Przypominanie"));

    cmdOk = new QPushButton(QStringLiteral("OK"));
    cmdZamknij = new QPushButton(QStringLiteral("Anuluj"));
    cmdZastosuj = new QPushButton(QStringLiteral("&Zastosuj"));
    cmdOk->setDefault(true);
    auto *bottomButtons = new QHBoxLayout;
    bottomButtons->addStretch(1);
    for (QPushButton *b : {cmdOk, cmdZamknij, cmdZastosuj})
        bottomButtons->addWidget(b);
    auto *v = new QVBoxLayout(this);
    v->addWidget(tabTer, 1);
    v->addLayout(bottomButtons);

    // The dialog closes only after a successful save; when Zapisz returns false it stays open with
    // the edits still in the controls.
    connect(cmdOk, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            accept();
    });
    connect(cmdZamknij, &QPushButton::clicked, this, &QDialog::reject);
    // After a successful save nothing is pending, so the button greys out until zmiana enables it
    // again. A failed save leaves it enabled for another try.
    connect(cmdZastosuj, &QPushButton::clicked, this, [this] {
        if (Zapisz())
            cmdZastosuj->setEnabled(false);
    });

    // Zapisz stores the member copy, not the chooser's value, because Load hands the chooser a
    // translated code ("0" is shown as "1").
    connect(kolSobota, &controls::DrvColor::valueChanged, this, [this] {
        m_saturday = kolSobota->Value();
        zmiana();
    });
    connect(kolNiedziela, &controls::DrvColor::valueChanged, this, [this] {
        m_sunday = kolNiedziela->Value();
        zmiana();
    });
    connect(kolObcy, &controls::DrvColor::valueChanged, this, [this] {
        m_foreign = kolObcy->Value();
        zmiana();
    });
    for (QCheckBox *c : {cbAktdzien, cbAktgodz, cbGodzina, cbTray})
        connect(c, &QCheckBox::toggled, this, [this] { zmiana(); });
    for (controls::DrvListCheck *c : {chkStatus, chkRodzaj, chkPrzyStatus, chkPrzyRodzaj})
        connect(c, &controls::DrvListCheck::valueChanged, this, [this] { zmiana(); });
    connect(txtPrzypoplik, &controls::DrvClick::textChanged, this, [this] { zmiana(); });
    connect(txtPrzypoplik, &controls::DrvClick::buttonClicked, this, [this] { browse(); });
    connect(cmdTest, &QPushButton::clicked, this, [this] { play(); });
    // Switching reminders off merely disables the two lists. Zapisz still stores what they hold.
    connect(cbPrzypo, &QCheckBox::toggled, this, [this](bool on) {
        chkPrzyStatus->setEnabled(on);
        chkPrzyRodzaj->setEnabled(on);
        zmiana();
    });

    connect(lstStatus, &controls::DrvList::valueChanged, this, [this] { chosenStatus(); });
    // Every change of the look is kept at once, so "OK" from the keyboard keeps the last one too.
    connect(kolStatus, &controls::DrvColor::valueChanged, this, [this] {
        saveStatusLook();
        statusPreview();
    });
    // chosenStatus sets these buttons too and so triggers this handler. saveStatusLook then
    // returns at once because m_loading is set, while the preview is simply drawn again.
    for (QToolButton *b : {cbStatBold, cbStatItalic, cbStatUnder, cbStatStrike}) {
        connect(b, &QToolButton::toggled, this, [this] {
            saveStatusLook();
            statusPreview();
        });
    }
    connect(lstRodzaj, &controls::DrvList::valueChanged, this, [this] { chosenKind(); });
    connect(kolRodzaj, &controls::DrvColor::valueChanged, this, [this] {
        // chosenKind sets the chooser while m_loading is on. Without this test, just selecting a
        // kind that has no entry would write the automatic code "1" into m_kinds.
        if (m_loading)
            return;
        m_kinds.insert(kindId(), kolRodzaj->Value());
        QPalette p = txtRodzaj->palette();
        // The fallback comes from the dialog's palette, since the preview's own palette may still
        // hold the colour chosen before.
        p.setColor(QPalette::Base, noColour(kolRodzaj->Value()) ? palette().color(QPalette::Base) : kolRodzaj->colour());
        txtRodzaj->setPalette(p);
        zmiana();
    });
}

// Gate for the apply button: changes made while m_loading is set do not count as edits.
void dlgTerKolor::zmiana()
{
    if (!m_loading)
        cmdZastosuj->setEnabled(true);
}

namespace {

// A column colour as its chooser shows it: "0", the stored default, is no colour of the column's
// own (the calendar paints such a column as any other day), so it is the automatic colour.
QString shownColour(const QString &stored)
{
    const QString code = stored.trimmed();
    return code.isEmpty() || code == u"0" ? QStringLiteral("1") : code;
}

}  // namespace

// Works in three stages: simple values and list queries with m_loading on, the refresh of the
// lists with it off, then the values that refer to list rows with it on again.
void dlgTerKolor::Load()
{
    m_loading = true;
    // A value copy, so later edits do not touch the shared object. Without a settings object the
    // dialog shows default values, and Zapisz will refuse to save.
    const TerminarzUstawienia u = m_e.settings ? *m_e.settings : TerminarzUstawienia{};
    m_saturday = u.KolorSobota;
    m_sunday = u.KolorNiedziela;
    m_foreign = u.KolorObcy;
    kolSobota->setValue(shownColour(m_saturday));
    kolNiedziela->setValue(shownColour(m_sunday));
    kolObcy->setValue(shownColour(m_foreign));
    cbAktdzien->setChecked(u.AktualnyDzien.toInt() != 0);
    cbAktgodz->setChecked(u.AktualnaGodzina.toInt() != 0);
    cbGodzina->setChecked(u.ZawszeGodzina.toInt() != 0);
    // Both maps are copied whole. Entries whose id is not in the lists therefore return unchanged
    // when Zapisz writes the maps back.
    m_statuses = u.StatusWyglad;
    m_kinds = u.RodzajWyglad;
    db::Database *database = m_e.s.database;
    lstStatus->setDatabase(database);
    lstStatus->setSql(kStatuses);
    lstStatus->setSlownik(QStringLiteral("SWSTT"));
    lstRodzaj->setDatabase(database);
    // Puts a "(brak)" row with a NULL id in front of the kinds. The kinds stay in a subquery
    // because a bare ORDER BY at the end would apply to the whole union and sort "(brak)" in among
    // the names.
    lstRodzaj->setSql(QStringLiteral("SELECT NULL, '(brak)' UNION ALL SELECT * FROM (") + kKinds + u')');
    lstRodzaj->setSlownik(QStringLiteral("SWRNT"));
    for (controls::DrvListCheck *c : {chkStatus, chkPrzyStatus}) {
        c->setDatabase(database);
        c->setSql(kStatuses);
        c->setSlownik(QStringLiteral("SWSTT"));
    }
    for (controls::DrvListCheck *c : {chkRodzaj, chkPrzyRodzaj}) {
        c->setDatabase(database);
        c->setSql(kKinds);
        c->setSlownik(QStringLiteral("SWRNT"));
    }
    m_loading = false;
    // Without a database the lists are not refreshed, but the remaining settings are still shown.
    if (database) {
        lstStatus->Refresh();
        lstRodzaj->Refresh();
        for (controls::DrvListCheck *c : {chkStatus, chkRodzaj, chkPrzyStatus, chkPrzyRodzaj})
            c->Refresh();
    }
    m_loading = true;
    // Called directly so that the look controls and previews match the current rows even if the
    // refresh raised no selection signal. Both methods put m_loading back to true, as they found
    // it.
    chosenKind();
    chosenStatus();
    chkStatus->setValue(u.ZalegleStatus);
    chkRodzaj->setValue(u.ZalegleRodzaj);
    cbTray->setChecked(u.MinimalizujDoIkony.toInt() != 0);
    cbPrzypo->setChecked(u.Przypominaj.toInt() != 0);
    chkPrzyRodzaj->setValue(u.PrzypominajRodzaj);
    chkPrzyStatus->setValue(u.PrzypominajStatus);
    txtPrzypoplik->setText(u.PrzypominajPlik);
    // Needed besides the toggled handler: a check box that starts unchecked and is set to
    // unchecked emits no signal, and the lists would then stay enabled.
    chkPrzyStatus->setEnabled(cbPrzypo->isChecked());
    chkPrzyRodzaj->setEnabled(cbPrzypo->isChecked());
    m_loading = false;
}

// Takes the stored look of the selected status apart with statusLook and spreads it over the
// chooser and the four buttons; saveStatusLook does the reverse.
void dlgTerKolor::chosenStatus()
{
    const QVariant id = lstStatus->Value();
    // The earlier value is restored, not simply false, because Load calls this with the flag
    // already on and relies on it staying on.
    const bool loading = m_loading;
    m_loading = true;
    // A NULL id and a status without an entry both give an empty string, so both show the look
    // statusLook returns for empty text.
    const StatusLook w = statusLook(id.isNull() ? QString() : m_statuses.value(id.toInt()));
    txtStatus->setPlainText(QStringLiteral("Notatka terminarza o statusie: ") + lstStatus->ItemText());
    kolStatus->setValue(w.hasColour() ? QString::number(w.colour) : QStringLiteral("1"));
    cbStatBold->setChecked(w.bold);
    cbStatItalic->setChecked(w.italic);
    cbStatUnder->setChecked(w.underline);
    cbStatStrike->setChecked(w.strikeOut);
    m_loading = loading;
    statusPreview();
    // The flag is back to its earlier value here, so outside Load choosing another status is
    // enough to enable the apply button.
    zmiana();
}

// Encodes the look as the colour code followed by the letters B, I, U and S in that order. Colour
// 255 with bold and underline becomes "255BU"; the automatic colour with italic becomes "1I".
void dlgTerKolor::saveStatusLook()
{
    // chosenStatus sets the controls one after another. Without this test, the signal of the first
    // would store the new colour with the previous status's styles under the new id.
    if (m_loading)
        return;
    const QVariant id = lstStatus->Value();
    if (id.isNull())
        return;
    QString look = kolStatus->Value();
    if (cbStatBold->isChecked())
        look += u'B';
    if (cbStatItalic->isChecked())
        look += u'I';
    if (cbStatUnder->isChecked())
        look += u'U';
    if (cbStatStrike->isChecked())
        look += u'S';
    m_statuses.insert(id.toInt(), look);
    zmiana();
}

void dlgTerKolor::statusPreview()
{
    QFont f = txtStatus->font();
    f.setBold(cbStatBold->isChecked());
    f.setItalic(cbStatItalic->isChecked());
    f.setUnderline(cbStatUnder->isChecked());
    f.setStrikeOut(cbStatStrike->isChecked());
    txtStatus->setFont(f);
    QPalette p = txtStatus->palette();
    // The fallback is the dialog's text colour, because the preview's palette may still hold the
    // colour of the status shown before.
    p.setColor(QPalette::Text, noColour(kolStatus->Value()) ? palette().color(QPalette::Text) : kolStatus->colour());
    txtStatus->setPalette(p);
}

// The "(brak)" row has a NULL id and maps to key 0, so notes without a kind have their own entry
// in m_kinds. Statuses differ: saveStatusLook stores nothing for a NULL id.
qint32 dlgTerKolor::kindId() const
{
    const QVariant id = lstRodzaj->Value();
    return id.isNull() ? 0 : id.toInt();
}

void dlgTerKolor::chosenKind()
{
    const bool loading = m_loading;
    m_loading = true;
    txtRodzaj->setPlainText(QStringLiteral("Notatka terminarza rodzaju: ") + lstRodzaj->ItemText());
    // Kinds are parsed by the same function as statuses, but just the colour is used, here as the
    // background of the preview.
    const StatusLook w = statusLook(m_kinds.value(kindId()));
    kolRodzaj->setValue(w.hasColour() ? QString::number(w.colour) : QStringLiteral("1"));
    QPalette p = txtRodzaj->palette();
    // The chooser must be set before this line, as the background is read back from it.
    p.setColor(QPalette::Base, w.hasColour() ? kolRodzaj->colour() : palette().color(QPalette::Base));
    txtRodzaj->setPalette(p);
    m_loading = loading;
    zmiana();
}

void dlgTerKolor::browse()
{
    if (!m_e.s.dialogs)
        return;
    const std::optional<QString> file =
        m_e.s.dialogs->openFileName(QStringLiteral("Odtwórz plik dźwiękowy"), QCoreApplication::applicationDirPath(), QString(),
                                    QStringLiteral("Pliki dźwiękowe (*.wav)|*.wav"));
    // An empty result leaves the path as it was. Qt returns paths with forward slashes, so on
    // Windows "C:/a.wav" is shown as "C:\a.wav".
    if (file)
        txtPrzypoplik->setText(QDir::toNativeSeparators(*file));
}

// Plays the path now in the box, saved or not. The file is checked first so that the message can
// give the particular reason; a file that passes but fails to play is reported as holding no
// sound.
void dlgTerKolor::play()
{
    const QString file = txtPrzypoplik->Text();
    if (file.isEmpty())
        return;
    const ReminderSound sound = checkReminderSound(file);
    if (sound != ReminderSound::Playable) {
        tell(reminderSoundMessage(file, sound));
        return;
    }
    ui::BusyCursor busy;
    if (!playSound(file)) {
        // The normal cursor must return before the message opens, or the user would answer it
        // under the busy cursor.
        busy.restore();
        tell(reminderSoundMessage(file, ReminderSound::NotSound));
    }
}

void dlgTerKolor::tell(const QString &text)
{
    if (m_e.s.dialogs)
        m_e.s.dialogs->message(text, QString(), ui::Buttons::Ok, ui::Icon::Warning);
}

// A file of the open database, a pipe, a device, a file too large or one that holds no sound is
// not kept as the reminder sound: the dialog stays on it. A file missing now is kept (a folder not
// reached at the moment).
bool dlgTerKolor::soundKept()
{
    const QString file = txtPrzypoplik->Text();
    // An empty path means no sound is wanted and passes without a check.
    const ReminderSound sound = file.isEmpty() ? ReminderSound::Playable : checkReminderSound(file);
    if (sound == ReminderSound::Playable || sound == ReminderSound::Missing)
        return true;
    // The user may be on another tab when saving, so the page with the path is shown before the
    // message, and the focus goes to the field afterwards.
    tabTer->setCurrentWidget(m_reminderPage);
    tell(reminderSoundMessage(file, sound));
    txtPrzypoplik->setFocus();
    return false;
}

// Returns false when there is no settings object, when the sound file is refused or when the store
// reports failure; both callers then leave the dialog as it is.
bool dlgTerKolor::Zapisz()
{
    // Tested before the first assignment, so a refused sound file leaves the shared settings
    // untouched.
    if (!m_e.settings || !soundKept())
        return false;
    ui::BusyCursor busy;
    TerminarzUstawienia &u = *m_e.settings;
    u.KolorSobota = m_saturday;
    u.KolorNiedziela = m_sunday;
    u.KolorObcy = m_foreign;
    u.AktualnyDzien = flag(cbAktdzien);
    u.AktualnaGodzina = flag(cbAktgodz);
    u.ZawszeGodzina = flag(cbGodzina);
    u.StatusWyglad = m_statuses;
    u.RodzajWyglad = m_kinds;
    u.ZalegleStatus = chkStatus->Value();
    u.ZalegleRodzaj = chkRodzaj->Value();
    u.MinimalizujDoIkony = flag(cbTray);
    u.Przypominaj = flag(cbPrzypo);
    u.PrzypominajStatus = chkPrzyStatus->Value();
    u.PrzypominajRodzaj = chkPrzyRodzaj->Value();
    u.PrzypominajPlik = txtPrzypoplik->Text();
    // The callback takes no arguments, so the settings in memory have to be filled before it runs.
    // An unset callback counts as success.
    if (m_e.saveSettings && !m_e.saveSettings())
        return false;
    if (m_e.s.windows) {
        if (QWidget *window = m_e.s.windows->find(QStringLiteral("karTETER"))) {
            // The registry returns a plain QWidget, so the cast checks that the window really
            // offers the calendar interface.
            if (auto *calendar = dynamic_cast<shell::CalendarView *>(window)) {
                // Holds back repainting until the end of this block, so the rebuilt calendar
                // appears in one go.
                const ui::UpdatesFrozen frozen(*window);
                try {
                    calendar->KarRefreshCalendar(false, false);
                } catch (const std::exception &) {
                    // A failed redraw of the calendar is passed over.
                }
            }
        }
    }
    return true;
}

}  // namespace kv::scheduler
