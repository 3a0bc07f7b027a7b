// The printout of the rows marked in the correspondence list ("Wskazany wiersz/wiersze"), through
// the main window's "Drukuj..." and the print dialog's preview, with another desk writing between
// the marking, the dialog's opening and the printout.
#include "program_fixture.h"

#include "platform/controls/drvlist.h"
#include "platform/controls/drvparam.h"
#include "platform/reportview/report_viewer.h"
#include "registers/correspondence/karkvkor.h"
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
    // Five letters in the correspondence register, numbered 1 to 5, before the program starts.
    void SetUp() override
    {
        db::Database d;
        d.open(path);
        d.setCatalog(&schema::catalog());
        registerId = createDocumentRegisters(d, dialogs)[0];
        for (int n = 1; n <= 5; ++n)
            store(d, QString::number(n), QStringLiteral("List %1").arg(n));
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

    // The other desk deletes letter `number` and stores another under its number.
    void replace(const QString &number)
    {
        db::Database other;
        other.open(path);
        other.setCatalog(&schema::catalog());
        other.execute(QStringLiteral("DELETE FROM kvkor WHERE Indrko = ? AND Numer = ?"), {registerId, number});
        store(other, number, QStringLiteral("Inny list"));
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

    // Ctrl+P over the list: the print dialog, its envelope chosen with "Zakres drukowania" set to
    // `scope`; null where no dialog opened.
    reports::rapPrint *printEnvelopes(const char *scope)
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
        print->toolRap[0]->click();
        print->lstSzablon->setListIndex(1);
        for (int row = 1; row < print->parParam->Rows(); ++row) {
            if (print->parParam->RowTitle(row) == u"Zakres drukowania")
                print->parParam->setValue(row, QString::fromLatin1(scope));
        }
        return print;
    }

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

    // The subject the list shows for the letter of that number.
    QString subjectOf(const QString &number) const
    {
        for (int row = 0; row < list->model()->rowCount(); ++row) {
            if (list->model()->value(row, registers::KorNumer).toString() == number)
                return list->model()->value(row, registers::KorDotyczy).toString();
        }
        return {};
    }

    qint32 registerId = 0;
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
    dialogs.clear();
    EXPECT_EQ(previewed(*print), std::nullopt);
    EXPECT_EQ(dialogs.messages(),
              QStringList{QStringLiteral("Dokument nr 4 został usunięty (przez innego użytkownika lub w innym oknie) po "
                                         "odczytaniu listy, a pod jego numerem zapisano inny dokument. Podgląd wydruku nie "
                                         "został otwarty. Lista pokazuje teraz dokumenty takie, jakie są zapisane.")});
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

}  // namespace
}  // namespace kv::app
