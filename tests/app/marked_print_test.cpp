// The printout of the rows marked in the correspondence list ("Wskazany wiersz/wiersze"), and of the
// current row where none is marked or the printout is of one document, through the main window's
// "Drukuj..." and the print dialog's preview, with another desk writing between the marking, the
// dialog's opening and the printout.
#include "program_fixture.h"

#include "platform/controls/drvlist.h"
#include "platform/controls/drvparam.h"
#include "platform/reportview/report_viewer.h"
#include "registers/correspondence/karkvkor.h"
#include "registers/other/karkvupo.h"
#include "reports/rapprint.h"
#include "reports/rapview.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <optional>

namespace kv::app {
namespace {

using namespace test;

class MarkedPrintTest : public ProgramTest {
protected:
    // Five letters in the correspondence register and five other documents, each numbered 1 to 5,
    // before the program starts.
    void SetUp() override
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        const std::array<qint32, 3> registers = createDocumentRegisters(d, dialogs);
        registerId = registers[0];
        otherRegisterId = registers[2];
        d.execute(QStringLiteral("INSERT INTO swszu (Nazwa) VALUES ('Umowa')"));
        for (int n = 1; n <= 5; ++n) {
            store(d, QString::number(n), QStringLiteral("List %1").arg(n));
            storeOther(d, QString::number(n), QStringLiteral("Umowa %1").arg(n));
        }
        start();
        window().runCommand(QStringLiteral("mnuKarKores"));
        list = dynamic_cast<registers::karKVKOR *>(window().windows().find(QStringLiteral("karKVKOR")));
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->model()->rowCount(), 5);
    }

    void store(db::Database &d, const QString &number, const QString &subject)
    {
        const QDate today = QDate::currentDate();
        d.execute(QStringLiteral("INSERT INTO kvkor (Indrko, Numer, Data, Rok, Miesiac, Dotyczy, Nazkon, Adrkon, Indoso, wskzam, "
                                 "Indkom, Datazap) VALUES (?, ?, ?, ?, ?, ?, ?, 'ul. Polna 3', 'XY', 0, "
                                 "(SELECT MIN(Indkom) FROM swkom), datetime('now'))"),
                  {registerId, number, today, today.year(), today.month(), subject, QString(QStringLiteral("Adresat ") + number)});
    }

    void storeOther(db::Database &d, const QString &number, const QString &subject)
    {
        const QDate today = QDate::currentDate();
        d.execute(QStringLiteral("INSERT INTO kvupo (Indrup, Numer, Data, Rok, Miesiac, Dotyczy, Indoso, wskzam, Indszu, Datazap) "
                                 "VALUES (?, ?, ?, ?, ?, ?, 'XY', 0, (SELECT MAX(Indszu) FROM swszu), datetime('now'))"),
                  {otherRegisterId, number, today, today.year(), today.month(), subject});
    }

    // The other desk deletes letter `number` (other document `number`) and stores another under
    // its number.
    void replace(const QString &number, bool otherDocument = false)
    {
        db::Database other;
        other.open(path);
        other.setCatalog(&schema::catalog());
        if (otherDocument) {
            other.execute(QStringLiteral("DELETE FROM kvupo WHERE Indrup = ? AND Numer = ?"), {otherRegisterId, number});
            storeOther(other, number, QStringLiteral("Inna umowa"));
        } else {
            other.execute(QStringLiteral("DELETE FROM kvkor WHERE Indrko = ? AND Numer = ?"), {registerId, number});
            store(other, number, QStringLiteral("Inny list"));
        }
    }

    // Marks the letters of those numbers one by one, as clicks with Ctrl do.
    void mark(const QStringList &numbers)
    {
        QItemSelectionModel *marks = list->grid()->selectionModel();
        marks->clearSelection();
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (numbers.contains(list->model()->value(row, registers::KorNumer).toString()))
                marks->select(list->model()->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }

    // Ctrl+P over the active list: the print dialog, the template at `index` of the document
    // templates (`option` 0) or the list's (2) chosen, with "Zakres drukowania" set to `scope`
    // where given; null where no dialog opened.
    reports::rapPrint *printDialog(int option, int index, const char *scope)
    {
        if (!pressShortcut(window(), QKeySequence(QStringLiteral("Ctrl+P"))))
            return nullptr;
        reports::rapPrint *print = nullptr;
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *found = dynamic_cast<reports::rapPrint *>(w); found && w->isVisible())
                print = found;
        }
        if (print == nullptr)
            return nullptr;
        print->toolRap[option]->click();
        print->lstSzablon->setListIndex(index);
        for (int row = 1; scope != nullptr && row < print->parParam->Rows(); ++row) {
            if (print->parParam->RowTitle(row) == u"Zakres drukowania")
                print->parParam->setValue(row, QString::fromLatin1(scope));
        }
        return print;
    }
    // The dialog over the correspondence list with its envelope chosen.
    reports::rapPrint *printEnvelopes(const char *scope) { return printDialog(0, 1, scope); }

    // "Podgląd": the number of envelopes the preview shows once laid out whole; nothing where
    // no preview opened.
    std::optional<int> previewed(reports::rapPrint &print)
    {
        std::optional<int> pages;
        QTimer poll;
        poll.setInterval(5);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto *view = dynamic_cast<reports::rapView *>(QApplication::activeModalWidget());
            if (view == nullptr)
                return;
            poll.stop();
            waitFor([view] { return view->CRView->pageCountKnown() || !view->CRView->lastError().isEmpty(); });
            pages = view->CRView->pageCount();
            view->reject();
        });
        poll.start();
        print.cmdPodglad->click();
        return pages;
    }

    // "Podgląd" once another desk replaced document 4: the preview does not open, and the user is
    // told what became of it in the editors' words.
    void expectFourToldAtPreview(reports::rapPrint &print)
    {
        dialogs.clear();
        EXPECT_EQ(previewed(print), std::nullopt);
        EXPECT_EQ(dialogs.messages(),
                  QStringList{QStringLiteral("Dokument nr 4 został usunięty (przez innego użytkownika lub w innym oknie) po "
                                             "odczytaniu listy, a pod jego numerem zapisano inny dokument. Podgląd wydruku "
                                             "nie został otwarty. Lista pokazuje teraz dokumenty takie, jakie są zapisane.")});
    }

    // The subject the list shows for the letter of that number.
    QString subjectOf(const QString &number) const { return subjectIn(*list, registers::KorNumer, registers::KorDotyczy, number); }
    static QString subjectIn(lists::ListWindow &shown, int numberColumn, int subjectColumn, const QString &number)
    {
        for (int row = 0; row < shown.model()->rowCount(); ++row) {
            if (shown.model()->value(row, numberColumn).toString() == number)
                return shown.model()->value(row, subjectColumn).toString();
        }
        return {};
    }
    static int rowOf(lists::ListWindow &shown, int numberColumn, const QString &number)
    {
        for (int row = 0; row < shown.model()->rowCount(); ++row) {
            if (shown.model()->value(row, numberColumn).toString() == number)
                return row;
        }
        return -1;
    }

    qint32 registerId = 0;
    qint32 otherRegisterId = 0;
    registers::karKVKOR *list = nullptr;
};

// Every row marked, by "Zaznacz wiersze" (Ctrl+A) or by the pop-up's "Zaznacz wszystkie wiersze":
// "Wskazany wiersz/wiersze" prints an envelope for each, where it printed the current row's alone.
TEST_F(MarkedPrintTest, EveryRowMarkedPrintsEveryEnvelope)
{
    for (const char *command : {"mnuEdycjaZaznaczWiersze", "mnuRSZaznacz"}) {
        SCOPED_TRACE(command);
        list->markCurrent(2);
        window().runCommand(QString::fromLatin1(command));
        reports::rapPrint *print = printEnvelopes("Z");
        ASSERT_NE(print, nullptr) << dialogs.messages().join(u'|').toStdString();
        EXPECT_EQ(previewed(*print), 5);
        print->close();
    }
    EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// Another desk replaces a marked letter between the dialog's opening and the preview: the
// printout finds it gone, says so in the editors' words and shows nothing, where it showed the
// other marked letter alone ("z 1" for "z 2"); the list shows the letters as stored.
TEST_F(MarkedPrintTest, AMarkedRowReplacedAfterTheDialogOpenedIsToldAtThePrintout)
{
    mark({QStringLiteral("2"), QStringLiteral("4")});
    reports::rapPrint *print = printEnvelopes("Z");
    ASSERT_NE(print, nullptr);
    replace(QStringLiteral("4"));
    expectFourToldAtPreview(*print);
    EXPECT_EQ(subjectOf(QStringLiteral("4")), QStringLiteral("Inny list"));
    print->close();
    EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
}

// The same replace before "Drukuj...": the dialog opens, the whole list ("Z kartoteki") prints
// with the letter stored now, and the marked letters' printout tells what became of letter 4.
TEST_F(MarkedPrintTest, AMarkedRowsFateRefusesOnlyTheMarkedRowsPrintout)
{
    mark({QStringLiteral("2"), QStringLiteral("4")});
    replace(QStringLiteral("4"));
    dialogs.clear();
    reports::rapPrint *print = printEnvelopes("W");
    ASSERT_NE(print, nullptr) << dialogs.messages().join(u'|').toStdString();
    EXPECT_TRUE(dialogs.messages().isEmpty()) << dialogs.messages().join(u'|').toStdString();
    EXPECT_EQ(previewed(*print), 5);
    for (int row = 1; row < print->parParam->Rows(); ++row) {
        if (print->parParam->RowTitle(row) == u"Zakres drukowania")
            print->parParam->setValue(row, QStringLiteral("Z"));
    }
    EXPECT_EQ(previewed(*print), std::nullopt);
    ASSERT_EQ(dialogs.messages().size(), 1);
    EXPECT_TRUE(dialogs.messages().constFirst().startsWith(u"Dokument nr 4 został usunięty")) << dialogs.messages().join(u'|').toStdString();
    print->close();
}

// The printout of the current row alone: the correspondence list's "Wskazany wiersz/wiersze" and its
// envelope with no row marked (as a copy to the clipboard leaves the list), and the other
// document's form. Another desk replaces the document under the current row's number after the
// dialog opened: the printout finds it gone, says so in the editors' words and shows nothing, where
// it showed the other desk's document under the user's eyes; the list shows the documents as
// stored.
TEST_F(MarkedPrintTest, TheCurrentRowReplacedAfterTheDialogOpenedIsToldAtThePrintout)
{
    const struct {
        const char *name;
        const char *command;
        const char *window;
        int numberColumn, subjectColumn;
        int option, index;
        const char *scope;
        bool unmarked;
        bool otherDocuments;
        const char *stored;
    } cases[] = {
        {"the list of letters", "mnuKarKores", "karKVKOR", registers::KorNumer, registers::KorDotyczy, 2, 0, "Z", true, false,
         "Inny list"},
        {"the envelope", "mnuKarKores", "karKVKOR", registers::KorNumer, registers::KorDotyczy, 0, 1, "Z", true, false,
         "Inny list"},
        {"the other document", "mnuKarUpowaz", "karKVUPO", registers::UpoNumer, registers::UpoDotyczy, 0, 0, nullptr, false,
         true, "Inna umowa"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        window().runCommand(QString::fromLatin1(c.command));
        auto *shown = dynamic_cast<lists::ListWindow *>(window().windows().find(QString::fromLatin1(c.window)));
        ASSERT_NE(shown, nullptr);
        shown->KarRefresh(true);
        shown->markCurrent(rowOf(*shown, c.numberColumn, QStringLiteral("4")));
        if (c.unmarked)
            shown->grid()->selectionModel()->clearSelection();
        reports::rapPrint *print = printDialog(c.option, c.index, c.scope);
        ASSERT_NE(print, nullptr) << dialogs.messages().join(u'|').toStdString();
        EXPECT_EQ(previewed(*print), 1);
        replace(QStringLiteral("4"), c.otherDocuments);
        expectFourToldAtPreview(*print);
        EXPECT_EQ(subjectIn(*shown, c.numberColumn, c.subjectColumn, QStringLiteral("4")), QString::fromUtf8(c.stored));
        print->close();
    }
    EXPECT_TRUE(errors.procedures().isEmpty()) << errors.procedures().join(u'|').toStdString();
}

}  // namespace
}  // namespace kv::app
