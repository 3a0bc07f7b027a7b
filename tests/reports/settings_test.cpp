/*
 * Drives the windows for report identifiers, printer margins and report style by setting their
 * controls and pressing their buttons, then reads back what reached storage. SettingsDialogs gives
 * them a database file and a registry in a temporary folder, plus two made-up printers; margins
 * end up in the registry, identifiers and style in the dbpar table. StyleDialog adds the
 * ReportStyle record that the style window edits in place. The last two tests open a second
 * connection to the same file to play another desk, and queue the answer in ScriptedDialogs before
 * calling accept(), so no question waits for a user.
 */
#include "core/base_db.h"
#include "core/sys_reg.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvparam.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"
#include "platform/ui/scripted_dialogs.h"
#include "reports/rapparstyl.h"
#include "reports/report_dialogs.h"
#include "shell/window_registry.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/desk_lock.h"
#include "support/test_dirs.h"

#include <QCheckBox>
#include <QToolButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace kv;
using namespace kv::reports;

namespace {

// googletest builds a new fixture for each test, so the registry starts empty and the database
// newly created. Several tests depend on this to see what a first reading shows and stores.
class SettingsDialogs : public ::testing::Test {
protected:
    SettingsDialogs() : registry(dir.file(QStringLiteral("registry.json")))
    {
        const QString path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        db.open(path);
        db.setCatalog(&schema::catalog());
        env.database = &db;
        env.registry = &registry;
        env.report = &report;
        env.printers = [] { return QStringList{QStringLiteral("Biuro"), QStringLiteral("Magazyn")}; };
        // "Biuro" has a page taller than wide with a margin of 100 on the four sides; another name
        // gets the page turned, without margins.
        env.printerPage = [](const QString &printer) -> std::optional<PrinterPage> {
            if (printer == u"Biuro")
                return PrinterPage{11906, 16838, 100, 100, 100, 100};
            return PrinterPage{16838, 11906, 0, 0, 0, 0};
        };
    }
    QString stored(const char *printer, const char *width, const char *name)
    {
        return registry.value(core::PrintersKey() + u'\\' + QString::fromUtf8(printer) + u'\\' + QString::fromUtf8(width),
                              QString::fromUtf8(name), QStringLiteral("<none>"));
    }

    // Declaration order matters: dir has to exist before registry takes a path in it, registry
    // before the override that refers to it. Destruction runs backwards, so db is gone before its
    // folder.
    test::TempDir dir;
    db::Database db;
    settings::Registry registry;
    core::RegistryOverride useRegistry{registry};
    ReportState report;
    PrintEnvironment env;
};

TEST_F(SettingsDialogs, IdentifiersAreStoredOnlyOnOk)
{
    // rapKVKOR7 is deliberately left without a parameter, to see what reading it does.
    core::BaseParSave(db, QStringLiteral("rapKVKOR1"), QStringLiteral("KOR-1"));
    {
        rapIdent dialog(db);
        // Each call adds a grid row, and rows count from 1 in call order: rapKVKOR1 is row 1,
        // rapKVKOR7 row 2.
        dialog.OdczytIdent(QStringLiteral("Lp, Data rej."), QStringLiteral("rapKVKOR1"));
        dialog.OdczytIdent(QStringLiteral("Lp, Data"), QStringLiteral("rapKVKOR7"));
        EXPECT_EQ(dialog.gridIdent->Value(1).toString(), QStringLiteral("KOR-1"));
        EXPECT_FALSE(dialog.gridIdent->Value(2).isValid());
        // A template never given an identifier gets an empty parameter.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbpar WHERE Indpar = 'rapKVKOR7'")).toInt(), 1);
        dialog.gridIdent->setValue(1, QStringLiteral("ZMIANA"));
        dialog.cmdAnuluj->click();
    }
    EXPECT_EQ(core::BaseParRead(db, QStringLiteral("rapKVKOR1"), QString()), QStringLiteral("KOR-1"));

    rapIdent dialog(db);
    dialog.OdczytIdent(QStringLiteral("Lp, Data rej."), QStringLiteral("rapKVKOR1"));
    dialog.OdczytIdent(QStringLiteral("Lp, Data"), QStringLiteral("rapKVKOR7"));
    // Clearing an identifier is a change like another: it is stored as an empty value and the
    // parameter stays.
    dialog.gridIdent->setValue(1, QString());
    dialog.gridIdent->setValue(2, QStringLiteral("QA-57"));
    dialog.cmdZapisz->click();
    // The fallback "x" proves the point: a missing parameter would come back as "x", while an
    // empty one comes back empty.
    EXPECT_EQ(core::BaseParRead(db, QStringLiteral("rapKVKOR1"), QStringLiteral("x")), QString());
    EXPECT_EQ(core::BaseParRead(db, QStringLiteral("rapKVKOR7"), QString()), QStringLiteral("QA-57"));
}

TEST_F(SettingsDialogs, MarginsStartStandardAndStoreTheUsersChange)
{
    // Has to be set before the window is built, which picks its printer from the report state.
    report.printer = QStringLiteral("Biuro");
    rapParMargin dialog(env);
    EXPECT_EQ(dialog.cmbPrinter->currentText(), QStringLiteral("Biuro"));
    EXPECT_TRUE(dialog.cbStandard->isChecked());
    // With "Standard" ticked the boxes show the standard margins, not the registry's: the left one
    // reads 15 here although 20 is stored below.
    EXPECT_EQ(dialog.upGorny->Value(), 15);
    EXPECT_EQ(dialog.upDolny->Value(), 15);
    EXPECT_EQ(dialog.upLewy->Value(), 15);
    EXPECT_FALSE(dialog.cmdZapisz->isEnabled());
    // Nothing was saved yet, so these entries come from opening the window: a first reading writes
    // the defaults for the printer and width.
    for (const auto &[name, value] : {std::pair{"Standard", "1"}, std::pair{"Margines gorny", "15"},
                                      std::pair{"Margines dolny", "15"}, std::pair{"Margines lewy", "20"}}) {
        EXPECT_EQ(stored("Biuro", "A4", name), QString::fromUtf8(value)) << name;
    }

    // The right margin follows from the left one: 20 on the left gives 4. Changing a margin by
    // hand also unticks "Standard", which makes the margins the user's own.
    dialog.upLewy->setValue(20);
    EXPECT_EQ(dialog.upPrawy->Value(), 4);
    EXPECT_FALSE(dialog.cbStandard->isChecked());
    dialog.upGorny->setValue(12);
    EXPECT_TRUE(dialog.cmdZapisz->isEnabled());
    dialog.cmdZapisz->click();
    // OK writes the cleared flag with the margins, so the next reading uses 12 and 20 instead of
    // the standard ones.
    EXPECT_EQ(stored("Biuro", "A4", "Standard"), QStringLiteral("0"));
    EXPECT_EQ(stored("Biuro", "A4", "Margines gorny"), QStringLiteral("12"));
    EXPECT_EQ(stored("Biuro", "A4", "Margines lewy"), QStringLiteral("20"));
}

TEST_F(SettingsDialogs, MarginsOfAnotherPrinterAndWidth)
{
    // The order is standard flag, top, bottom, left. Flag 0 makes the window show 5, 6 and 7
    // rather than the standard margins.
    core::RegPrintKeySave(QStringLiteral("Magazyn"), QStringLiteral("15"), {0, 5, 6, 7});
    rapParMargin dialog(env);
    dialog.cmbPrinter->setCurrentIndex(1);
    // Qt emits activated() for a user's choice but not for setCurrentIndex(), so the signal is
    // sent by hand.
    Q_EMIT dialog.cmbPrinter->activated(1);
    // The chosen printer reaches the report state at once, without waiting for OK.
    EXPECT_EQ(report.printer, QStringLiteral("Magazyn"));
    // Margins are kept per printer and width, so a new width makes the window read another key.
    dialog.cmbSzerSzab->setValue(QStringLiteral("15"));
    EXPECT_FALSE(dialog.cbStandard->isChecked());
    EXPECT_EQ(dialog.upGorny->Value(), 5);
    EXPECT_EQ(dialog.upDolny->Value(), 6);
    EXPECT_EQ(dialog.upLewy->Value(), 7);
    // Ticking "Standard" puts the standard margins back.
    dialog.cbStandard->click();
    EXPECT_TRUE(dialog.cbStandard->isChecked());
    EXPECT_EQ(dialog.upLewy->Value(), 15);
    dialog.cmdAnuluj->click();
    // Anuluj drops the tick: the flag saved at the start of the test is still 0.
    EXPECT_EQ(stored("Magazyn", "15", "Standard"), QStringLiteral("0"));
}

}  // namespace

namespace {

// Here stored() and value() look in dbpar. The one-argument stored() hides the registry version of
// the base class, which needs a qualified name to be called from these tests.
class StyleDialog : public SettingsDialogs {
protected:
    int stored(const char *name)
    {
        return db.scalar(QStringLiteral("SELECT COUNT(*) FROM dbpar WHERE Indpar = ?"), {QString::fromUtf8(name)}).toInt();
    }
    // A missing parameter and an empty one both give an empty string; stored() tells them apart by
    // counting rows.
    QString value(const char *name)
    {
        return db.scalar(QStringLiteral("SELECT wartosc FROM dbpar WHERE Indpar = ?"), {QString::fromUtf8(name)}).toString();
    }
    // The window works on this very record, so edits show here before OK.
    ReportStyle style;
};

TEST_F(StyleDialog, EditsReachTheRecordAndOkStoresThem)
{
    rapParStyl dialog(db, style, QString());
    EXPECT_TRUE(dialog.cbStandard->isChecked());
    // Opening the window has already added the style parameters to the table.
    EXPECT_EQ(stored("RapRamGrub"), 1);

    // One edit does two things: it writes the number into the record and unticks "Standard", as
    // the style is no longer the standard one.
    dialog.cmbObraBrubLini->setValue(QStringLiteral("70"));
    EXPECT_EQ(style.RamGrub, 70);
    EXPECT_FALSE(dialog.cbStandard->isChecked());
    dialog.cmbLogoMiejsce->setValue(QString(QLatin1String("")));
    EXPECT_EQ(style.LogoMiejsce, QString());
    EXPECT_EQ(dialog.companyTextLeft(), 150);
    // With the logo on the left the company text starts further right, at 1020 instead of 150, to
    // leave it room.
    dialog.cmbLogoMiejsce->setValue(QStringLiteral("Lewy"));
    EXPECT_EQ(dialog.companyTextLeft(), 1020);

    // An element's properties: "1,0,1" is bold alone.
    style.EleTytulRap = QStringLiteral("1,0,1");
    // Selecting an element fills the boxes without writing back, so the three-part text stays as
    // it was. The first click rewrites it in four parts: "1,0,1" becomes "1,1,0,0".
    dialog.listElementy->setValue(QStringLiteral("RapEleTytulRap"));
    EXPECT_TRUE(dialog.cbWlasBold->isChecked());
    EXPECT_FALSE(dialog.cbWlasItalic->isChecked());
    EXPECT_FALSE(dialog.cbWlasUnder->isChecked());
    EXPECT_EQ(style.EleTytulRap, QStringLiteral("1,0,1"));
    dialog.cbWlasItalic->click();
    EXPECT_EQ(style.EleTytulRap, QStringLiteral("1,1,0,0"));

    dialog.cmdZapisz->click();
    EXPECT_EQ(value("RapStandard"), QStringLiteral("0"));
    EXPECT_EQ(value("RapRamGrub"), QStringLiteral("70"));
    EXPECT_EQ(value("RapEleTytulRap"), QStringLiteral("1,1,0,0"));
}

TEST_F(StyleDialog, StandardBringsBackTheLastOwnStyleAndAnulujKeepsEverything)
{
    // Three line styles are in play: 4 in the database, 3 in the program's record and 1 in the
    // standard style. Each check below shows which source was used.
    ReportStyle saved;
    RepStyleRead(db, saved);
    saved.Standard = QStringLiteral("0");
    saved.LinieStyl = 4;
    RepStyleSave(db, saved);

    style.Standard = QStringLiteral("0");
    style.LinieStyl = 3;  // what the program held before the dialog
    const ReportStyle before = style;
    {
        rapParStyl dialog(db, style, QString());
        EXPECT_FALSE(dialog.cbStandard->isChecked());
        // The window opens with the stored style, 4, and not with the 3 the program held.
        EXPECT_EQ(dialog.cmbLinieStyl->Value().toString(), QStringLiteral("4"));
        // Ticking: the standard style; clearing: the style last saved with "Standard" clear.
        dialog.standardPressed();
        dialog.cbStandard->setChecked(true);
        EXPECT_EQ(style.LinieStyl, 1);
        EXPECT_EQ(style.EleNagKolum, QStringLiteral("1,0,0,0"));
        // setChecked() emits toggled() but not pressed(), so the press that comes first with a
        // real click is called by hand.
        dialog.standardPressed();
        dialog.cbStandard->setChecked(false);
        EXPECT_EQ(style.LinieStyl, 4);
        EXPECT_EQ(dialog.cmbLinieStyl->Value().toString(), QStringLiteral("4"));

        dialog.cmbLinieStyl->setValue(QStringLiteral("0"));
        dialog.cmdAnuluj->click();
    }
    // The edits went straight into the record, so Anuluj has to put back the whole of it,
    // including the 3 that was never in the database.
    EXPECT_EQ(style, before);
    EXPECT_EQ(value("RapLinieStyl"), QStringLiteral("4"));
}

// Another desk saves a parameter of "Styl raportów" or "Identyfikatory raportów" after the window
// read them: OK asks before writing over it; "Nie" writes nothing and keeps the window open with
// the choices, "Tak" writes them.
TEST_F(StyleDialog, TheSettingsWindowsAskBeforeWritingOverAnotherDesksSave)
{
    ui::ScriptedDialogs dialogs;
    core::BaseParSave(db, QStringLiteral("rapKVKOR1"), QStringLiteral("KOR-1"));
    // Both windows read their parameters here, before the other desk saves. The order is
    // essential: a save made earlier would be part of what they read and raise no question.
    rapParStyl styles(db, style, QString(), nullptr, &dialogs);
    rapIdent identifiers(db, nullptr, &dialogs);
    identifiers.OdczytIdent(QStringLiteral("Lp, Data rej."), QStringLiteral("rapKVKOR1"));
    identifiers.OdczytIdent(QStringLiteral("Lp, Data"), QStringLiteral("rapKVKOR7"));
    db::Database desk;
    desk.open(db.path());
    // `other` and `chosen` are different parameters on purpose: the question concerns the window's
    // whole set, so it comes even when the other desk changed something this user did not touch.
    const struct {
        const char *name;
        QDialog *window;
        std::function<void()> choose;
        const char *other;  // the parameter the other desk saves, to "3"
        const char *chosen;
        const char *written;  // what the window writes of `chosen`, and over `other`
        const char *over;
        const char *question;
    } cases[] = {
        {"Styl raportów", &styles, [&] { styles.cmbObraBrubLini->setValue(QStringLiteral("70")); }, "RapRamStyl", "RapRamGrub",
         "70", "1",
         "Styl raportów został zapisany przez innego użytkownika (lub w innym oknie) po otwarciu go w tym oknie. Zapisać "
         "zmiany z tego okna i zastąpić zmiany tego użytkownika?"},
        {"Identyfikatory raportów", &identifiers, [&] { identifiers.gridIdent->setValue(1, QStringLiteral("QA-57")); }, "rapKVKOR7",
         "rapKVKOR1", "QA-57", "",
         "Identyfikatory raportów zostały zapisane przez innego użytkownika (lub w innym oknie) po otwarciu ich w tym oknie. "
         "Zapisać zmiany z tego okna i zastąpić zmiany tego użytkownika?"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.window->show();
        c.choose();
        // Taken from the database, not the window, so it is still the old value after choose().
        const QString before = value(c.chosen);
        core::BaseParSave(desk, QString::fromUtf8(c.other), QStringLiteral("3"));
        // "Nie" goes first because it leaves the window open and the conflict unsettled; the same
        // window can then be asked again and answered "Tak".
        for (const ui::Button answer : {ui::Button::No, ui::Button::Yes}) {
            dialogs.clear();
            dialogs.queue(answer);
            c.window->accept();
            EXPECT_EQ(dialogs.messages(), QStringList{QString::fromUtf8(c.question)});
            const bool written = answer == ui::Button::Yes;
            EXPECT_EQ(value(c.chosen), written ? QString::fromUtf8(c.written) : before);
            // "Tak" writes the full set: the other desk's "3" gives way to the value this window
            // had read, "1" for the style and an empty text for the identifier.
            EXPECT_EQ(value(c.other), written ? QString::fromUtf8(c.over) : QStringLiteral("3"));
            EXPECT_EQ(c.window->isVisible(), !written);
        }
    }
}

// Another desk's write lock held past the wait while "Styl raportów" or "Identyfikatory
// raportów" store: the style's first reading shows the defaults at once and stores nothing; OK
// offers "Ponów": "Anuluj" keeps the window open with the choices and stores nothing, "Ponów" once
// the other save is done stores them. No "Błąd programu".
TEST_F(StyleDialog, TheSettingsWindowsOfferRetryUnderAnotherDesksLock)
{
    ui::ScriptedDialogs dialogs;
    shell::WindowRegistry windows;
    // The environment is completed before registerReportWindows() takes it, so that windows made
    // by name use the scripted dialogs.
    env.dialogs = &dialogs;
    env.windows = &windows;
    registerReportWindows(env);
    // A short wait makes a store under the lock fail quickly instead of holding up the test.
    db.setBusyTimeout(50);
    db::Database desk;
    desk.open(db.path());
    core::BaseParSave(db, QStringLiteral("rapKVKOR1"), QStringLiteral("KOR-1"));

    // The style, read for the first time under the lock: the defaults, nothing stored, no wait.
    std::unique_ptr<rapParStyl> styles;
    {
        const test::DeskLock lock(desk, dialogs);
        // create() is asked by name, and static_cast checks nothing: the name and the type must
        // agree. With no parent given, the unique_ptr is the sole owner.
        styles.reset(static_cast<rapParStyl *>(windows.create(QStringLiteral("rapParStyl"), nullptr)));
    }
    EXPECT_TRUE(dialogs.messages().isEmpty());
    EXPECT_EQ(stored("RapRamGrub"), 0);
    EXPECT_TRUE(styles->cbStandard->isChecked());

    std::unique_ptr<rapIdent> identifiers(static_cast<rapIdent *>(windows.create(QStringLiteral("rapIdent"), nullptr)));
    identifiers->OdczytIdent(QStringLiteral("Lp, Data rej."), QStringLiteral("rapKVKOR1"));
    const struct {
        const char *name;
        QDialog *window;
        std::function<void()> choose;
        // A function rather than a value, because the database must be read after each answer.
        std::function<QString()> stored;
        const char *before;
        const char *after;
    } cases[] = {
        {"Styl raportów", styles.get(), [&] { styles->cmbObraBrubLini->setValue(QStringLiteral("70")); },
         [&] { return value("RapRamGrub"); }, "", "70"},
        {"Identyfikatory raportów", identifiers.get(), [&] { identifiers->gridIdent->setValue(1, QStringLiteral("QA-57")); },
         [&] { return value("rapKVKOR1"); }, "KOR-1", "QA-57"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        c.window->show();
        c.choose();
        // Anuluj keeps the window and its choices, so Ponów can follow on the same window. For the
        // style the value before is empty, as the first reading stored nothing.
        for (const ui::Button answer : {ui::Button::Cancel, ui::Button::Retry}) {
            dialogs.clear();
            {
                // A new lock for each answer. With Ponów the store succeeds while this object is
                // still in scope, so the lock is given up during the question, not at the closing
                // brace.
                const test::DeskLock lock(desk, dialogs);
                dialogs.queue(answer);
                c.window->accept();
            }
            EXPECT_EQ(dialogs.messages().size(), 1);
            EXPECT_EQ(dialogs.last().buttons, ui::Buttons::RetryCancel);
            const bool stored = answer == ui::Button::Retry;
            EXPECT_EQ(c.stored(), QString::fromUtf8(stored ? c.after : c.before));
            EXPECT_EQ(c.window->isVisible(), !stored);
        }
    }
}

}  // namespace
