/*
 * Drives the list and picker windows for representatives against a real database file in a
 * temporary folder. The fixture fills the tables and an environment whose callbacks lead back into
 * its own members, so errors, options and dialog answers can be checked or set from a test. A test
 * builds a window from that environment, works it through filter boxes, keys or direct calls, and
 * then compares the rows of its model, the dialog texts or the ids handed over. Windows and SQL
 * statements share one connection, and a second one plays another desk. Dialog answers have to be
 * queued before the action that asks.
 */
#include "contractors/representative_windows.h"

#include "core/core_fixture.h"
#include "platform/controls/drvcombo.h"
#include "platform/db/database.h"
#include "platform/ui/scripted_dialogs.h"
#include "platform/ui/twips.h"
#include "schema/schema.h"
#include "support/test_dirs.h"
#include "support/keys.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace kv::contractors {
namespace {

// Keeps the ids in the order they arrive, so a test can check both which representative was handed
// over and that nothing was handed over a second time.
class RepresentativeReceiver : public shell::PickerReceiver {
public:
    void WpiszSWPKO(qint32 indpko) override { received << indpko; }
    QList<qint32> received;
};

// Contractors Acme (1) and Beta (2); representatives Nowak Jan (Acme, group "Handel", notes
// "VIP klient"), Nowak Anna (Beta), Kowal Ewa (no contractor, a group since deleted).
class RepresentativeWindowsTest : public ::testing::Test {
protected:
    // The file has to exist before it is opened. The environment gets pointers to members and
    // lambdas that capture this, so it must not be used after the fixture is gone; the windows are
    // locals of the tests and end earlier.
    RepresentativeWindowsTest()
    {
        schema::createDatabase(dir.file("firma.kvb"));
        d.open(dir.file("firma.kvb"));
        d.setCatalog(&schema::catalog());
        // Both contractors below carry Indgko = 1, which is this row.
        d.execute("INSERT INTO swgko (Indgko, Nazwa) VALUES (1, 'Stali')");
        d.execute("INSERT INTO swgpk (Indgpk, Nazwa) VALUES (1, 'Handel'), (2, 'Serwis')");
        d.execute("INSERT INTO swkon (indkon, nazwa, Miejscowosc, Ulica, Nrdomu, Kod, Aktywny, Indgko, Indoso, Datazap) VALUES "
                  "(1, 'Acme', 'Gdańsk', 'Długa', '5', '80-001', -1, 1, 'AD', '2026-01-01 10:00:00'), "
                  "(2, 'Beta', 'Kraków', 'Rynek', '1', '30-001', -1, 1, 'AD', '2026-01-01 10:00:00')");
        // Row 3 points to contractor 0 and group 9, which are not inserted here. The setting
        // belongs to the connection and nothing in these tests turns it back on, so later
        // statements through d run without the check too.
        d.execute("PRAGMA foreign_keys = OFF");  // Kowal's group is gone
        d.execute("INSERT INTO swpko (Indpko, Indkon, Indgpk, nazwisko, Imie, Stanowisko, Uwagi, Indoso, Datazap) VALUES "
                  "(1, 1, 1, 'Nowak', 'Jan', 'Kierownik', 'VIP klient', 'AD', '2026-01-01 10:00:00'), "
                  "(2, 2, NULL, 'Nowak', 'Anna', 'Dyrektor', NULL, 'AD', '2026-01-01 10:00:00'), "
                  "(3, 0, 9, 'Kowal', 'Ewa', NULL, 'Serwis', 'AD', '2026-01-01 10:00:00')");
        env.list.database = &d;
        env.list.errorShow = [this](const QString &procedure) { errors << procedure; };
        // An option that was not saved gives the caller's fallback, so each test starts with the
        // windows' defaults.
        env.list.readOption = [this](const QString &name, const QString &fallback) { return options.value(name, fallback); };
        env.list.saveOption = [this](const QString &name, const QString &value) { options[name] = value; };
        env.dialogs = &dialogs;
        env.list.dialogs = &dialogs;
        // Reads the flag at the time of the call, so a test can change viewOnly after the
        // environment is built.
        env.readOnly = [this] { return viewOnly; };
        // The picker's expected size and position are worked out from this rectangle.
        env.mainGeometry = [] { return QRect(0, 0, 1600, 1000); };
    }

    // Column 3 holds surname and first name joined by a space. A missing surname leaves the space
    // in front, as in " Nowak".
    static QStringList names(const lists::ListWindow &window)
    {
        QStringList out;
        for (int r = 0; r < window.model()->rowCount(); ++r)
            out << window.model()->value(r, 3).toString();
        return out;
    }

    // Members are destroyed in reverse order, so the connection d goes before the folder that
    // holds its file.
    test::TempDir dir;
    db::Database d;
    ui::ScriptedDialogs dialogs;
    test::RecordingPresenter reports;
    // Declared after reports, which it refers to, and therefore destroyed before it.
    core::ErrorPresenterOverride presenter{reports};
    ContractorEnvironment env;
    QStringList errors;
    QMap<QString, QString> options;
    bool viewOnly = false;
};

TEST_F(RepresentativeWindowsTest, ListFiltersAndShowsRepresentativesWithoutContractor)
{
    karSWPKO list(env);
    list.resize(900, 300);
    list.show();
    // Kowal, without a contractor and with a missing group, is listed with empty columns.
    ASSERT_EQ(names(list), QStringList({"Nowak Jan", "Nowak Anna", "Kowal Ewa"}));
    EXPECT_EQ(list.model()->value(2, 1).toString(), QString());
    EXPECT_EQ(list.model()->value(2, 6).toString(), QString());
    EXPECT_EQ(list.model()->value(2, 8).toString(), QString());
    // One without a surname, whose first name is a surname of others.
    d.execute("INSERT INTO swpko (Indpko, Indkon, nazwisko, Imie, Indoso, Datazap) VALUES (4, 2, NULL, 'Nowak', 'AD', '2026-01-01 10:00:00')");

    // A typed text matches from the start of the column and ignores case, "*" stands for any
    // characters and "%" is an ordinary character. The surname box looks at the joined name:
    // "Nowak A" finds only Nowak Anna, and "Nowak" misses " Nowak" because of its leading space,
    // while "*wak" finds it.
    const struct {
        // Index for list.box(): 0 is the position, 1 the surname, 2 the contractor's name.
        int box;  // -1: the group
        QString typed;
        QStringList found;
        QString description;
    } cases[] = {
        {1, "Nowak", {"Nowak Jan", "Nowak Anna"}, "Nazwisko = Nowak; "},
        {1, "nowak", {"Nowak Jan", "Nowak Anna"}, "Nazwisko = nowak; "},
        {1, "Nowak A", {"Nowak Anna"}, "Nazwisko = Nowak A; "},
        {1, "Kow", {"Kowal Ewa"}, "Nazwisko = Kow; "},
        {1, "*wak", {"Nowak Jan", "Nowak Anna", " Nowak"}, "Nazwisko = *wak; "},
        {0, "Dyr", {"Nowak Anna"}, "Tytuł/Stanowisko = Dyr; "},
        {2, "Ac", {"Nowak Jan"}, "Nazwa kontrahenta = Ac; "},  // without a contractor: left out
        {2, "%", {}, "Nazwa kontrahenta = %; "},
        {-1, "1", {"Nowak Jan"}, "grupa = Handel; "},
    };
    for (const auto &c : cases) {
        // Filters left from the previous case would narrow this one as well.
        for (int i = 0; i < 3; ++i)
            list.box(i)->clear();
        // A null value takes the group filter off.
        list.groupCombo()->setValue(QVariant());
        if (c.box < 0)
            list.groupCombo()->setValue(c.typed.toInt());
        else
            list.box(c.box)->setText(c.typed);
        // The filter is applied here; rows and description are compared only afterwards.
        list.Wybierz();
        EXPECT_EQ(names(list), c.found) << c.typed.toStdString();
        // The description repeats the text as typed, but for the group it gives the name: value 1
        // becomes "Handel".
        EXPECT_EQ(list.FiltrOpis(), c.description);
    }
}

TEST_F(RepresentativeWindowsTest, ColumnCaptionsAndTheContractorBoxCanBeRead)
{
    karSWPKO list(env);
    list.resize(1200, 300);
    list.show();
    dajSWPKO picker(env);
    picker.show();
    // The casts give both pointers one type, without which the braced list could not be deduced.
    for (RepresentativeListBase *window : {static_cast<RepresentativeListBase *>(&list), static_cast<RepresentativeListBase *>(&picker)}) {
        const QHeaderView *header = window->grid()->horizontalHeader();
        // The size hint is the width the header needs for its caption, so a narrower section would
        // cut the text.
        for (int column = 0; column < header->count(); ++column)
            EXPECT_GE(header->sectionSize(column), header->sectionSizeHint(column))
                << window->windowTitle().toStdString() << ": " << window->model()->query().columns.at(column).caption.toStdString();
        QLineEdit *box = window->contractorBox();
        // Measured in the box's own font, so the check holds whatever font the test machine uses.
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(QStringLiteral("Nazwa kontrahenta")))
            << window->windowTitle().toStdString();
    }
}

TEST_F(RepresentativeWindowsTest, DeleteAsksWithTheNameAndMovesOn)
{
    karSWPKO list(env);
    list.show();
    list.setCurrentRow(0);
    // The answer is queued first because the question is asked and answered inside the key press.
    dialogs.queue(ui::Button::No);
    key(list.grid(), Qt::Key_Delete);
    EXPECT_EQ(dialogs.last().text, "Przedstawiciel: Nowak Jan  zostanie usunięty. Usunąć przedstawiciela?");
    EXPECT_EQ(dialogs.last().defaultButton, ui::Button::No);
    EXPECT_EQ(names(list).size(), 3);
    dialogs.queue(ui::Button::Yes);
    // The same deletion through the button's handler instead of the Delete key.
    list.cmdUsun_Click();
    EXPECT_EQ(names(list), QStringList({"Nowak Anna", "Kowal Ewa"}));
    // The row after the deleted one becomes current.
    EXPECT_EQ(list.model()->value(list.currentRow(), 3).toString(), "Nowak Anna");

    // A view-only user deletes nothing.
    viewOnly = true;
    // Built after the flag is set, so the window sees a view-only user from the start.
    karSWPKO viewer(env);
    viewer.show();
    EXPECT_FALSE(viewer.deleteButton()->isEnabled());
    key(viewer.grid(), Qt::Key_Delete);
    // Two rows are what the confirmed deletion above left; the key press removed none of them.
    EXPECT_EQ(names(viewer).size(), 2);
    EXPECT_TRUE(errors.isEmpty());
}

// The question names the representative as stored when another desk renamed it, and another
// desk's write lock offers "Ponów", which deletes once the lock is free, where it was a program
// error.
TEST_F(RepresentativeWindowsTest, DeleteNamesTheStoredRepresentativeAndOffersRetryUnderALock)
{
    db::Database desk;
    desk.open(dir.file("firma.kvb"));
    karSWPKO list(env);
    list.show();
    list.setCurrentRow(0);
    // Renamed after the list was loaded with "Nowak Jan", so the new name in the question can only
    // come from a fresh read.
    desk.execute("UPDATE swpko SET nazwisko = 'Nowakowski' WHERE Indpko = 1");
    // Keeps the wait for the lock short, as the deletion is meant to run into it.
    d.setBusyTimeout(50);
    // The lock is taken while the question is on screen, after the name was read and before the
    // deletion. The deletion then fails after 50 ms, the retry prompt appears, and showing it
    // releases the lock, so the queued Retry succeeds.
    dialogs.onShown([&desk](const ui::ScriptedDialogs::Shown &shown) {
        if (shown.buttons == ui::Buttons::YesNo)
            desk.execute("BEGIN IMMEDIATE");
        else if (shown.buttons == ui::Buttons::RetryCancel)
            desk.execute("ROLLBACK");
    });
    dialogs.queue(ui::Button::Yes);
    dialogs.queue(ui::Button::Retry);
    list.cmdUsun_Click();
    // Must hold before the dialogs at index 0 and 1 are looked at.
    ASSERT_GE(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().at(0).text, "Przedstawiciel: Nowakowski Jan  zostanie usunięty. Usunąć przedstawiciela?");
    EXPECT_TRUE(dialogs.shown().at(1).text.startsWith(u"Dane są zablokowane przez innego użytkownika."));
    EXPECT_EQ(names(list), QStringList({"Nowak Anna", "Kowal Ewa"}));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_TRUE(reports.procedures().isEmpty());
}

TEST_F(RepresentativeWindowsTest, PickerHandsOverAnyRepresentative)
{
    dajSWPKO picker(env);
    RepresentativeReceiver receiver;
    picker.setParentWindow(&receiver);
    picker.show();
    // Sized from the main window: half of its width, 90 % of its height, at its right edge.
    EXPECT_EQ(picker.width(), 800);
    EXPECT_EQ(picker.height(), 900);
    // Gives 760: the picker ends 40 pixels before the right edge of the main window.
    EXPECT_EQ(picker.x(), 1600 - 800 - 40);
    // The filter boxes share its width: none is squeezed to a sliver.
    QApplication::processEvents();
    for (QLineEdit *box : picker.findChild<FilterBands *>()->findChildren<QLineEdit *>())
        EXPECT_GE(box->width(), 120) << box->width();

    // Matches the notes "Serwis" of Kowal. The group of the same name belongs to no
    // representative, so it adds no row.
    picker.notesBox()->setText("Serw");
    picker.Wybierz();
    ASSERT_EQ(names(picker), QStringList{"Kowal Ewa"});
    // Ctrl+Enter hands over the current row and closes the picker.
    key(picker.grid(), Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(receiver.received, QList<qint32>{3});  // no contractor: still handed over
    EXPECT_FALSE(picker.isVisible());

    // A representative deleted meanwhile is not handed over.
    picker.show();
    // Deleted behind the picker's back, after it was shown again.
    d.execute("DELETE FROM swpko WHERE Indpko = 3");
    picker.Wpisz();
    EXPECT_EQ(receiver.received.size(), 1);
    // The refused handover also rereads the list, and with the filter "Serw" still set no row is
    // left.
    EXPECT_TRUE(names(picker).isEmpty());
    picker.Wpisz();  // an empty list hands nothing over
    EXPECT_EQ(receiver.received.size(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

}  // namespace
}  // namespace kv::contractors
