/*
 * Exercises the purchase register's parameter dialog against a fixture database: what it reads,
 * which controls it locks, and what a save writes or refuses. Each test gets its dialog from one
 * helper that loads a register at once, then drives the real controls and calls Zapisz() where
 * saving matters. Outcomes are read from the widgets, from the swrza row and from what the helper
 * wires in, namely the recorded messages and a counter of completed writes. A refused save must
 * leave both the row and the counter untouched.
 */
#include "registers/purchase/dlgparrejzak.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/ui/colours.h"
#include "registers/numberform/number_form.h"
#include "registers/purchase/register_row.h"

#include "purchase_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

namespace kv::registers::test {
namespace {

class DlgParRejZakTest : public ZakFixture {
protected:
    // The services hold pointers to the fixture's members and the lambdas capture this, so the
    // dialog must not outlive the fixture. Rows a test needs have to be in the database before
    // this call, because the register is read here.
    std::unique_ptr<dlgParRejZak> dialog(qint32 id)
    {
        RegisterDialogServices s;
        s.database = &d;
        s.dialogs = &dialogs;
        s.registersWritten = [this] { ++written; };
        s.errorShow = [this](const QString &procedure) { errors << procedure; };
        s.title = QStringLiteral("Korvelin");
        s.readOnlyBackground = kReadOnly;
        auto w = std::make_unique<dlgParRejZak>(s);
        // The unique_ptr owns the dialog; with this attribute on, closing it would delete it a
        // first time and the pointer a second.
        w->setAttribute(Qt::WA_DeleteOnClose, false);
        // The number has to be set first, since RejestrChange() loads the register it names.
        w->setNumRejestr(id);
        w->RejestrChange();
        return w;
    }
    void pressCtrlQ(dlgParRejZak &w)
    {
        // sendEvent delivers synchronously and does not take ownership, so the event can live on
        // the stack and its effect is visible on return.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Q, Qt::ControlModifier, QStringLiteral("q"));
        QCoreApplication::sendEvent(w.tabs()->tabBar(), &press);
    }

    // The read-only colour of locked fields: the system's tooltip background.
    const QString kReadOnly = QStringLiteral("-2147483624");
    int written = 0;
    QStringList errors;
};

TEST_F(DlgParRejZakTest, ReadsTheRegisterWithItsKindsAndStartDocument)
{
    d.execute(QStringLiteral("UPDATE swrza SET Dokumenty = 'FV;', StartDok = 'FV', Indwal = 'PLN' WHERE Indrza = 1"));
    d.execute(QStringLiteral("INSERT INTO swwal (Indwal, nazwa) VALUES ('PLN', 'złoty'), ('EUR', 'euro')"));
    auto w = dialog(1);
    EXPECT_EQ(str(w->nameField()->text()), "Zakupy VAT");
    EXPECT_EQ(str(w->kindField()->Value().toString()), "V");
    EXPECT_EQ(w->kindsList()->count(), 2);  // the VAT kinds only
    EXPECT_EQ(str(w->kindsList()->Value()), "FV;");
    EXPECT_EQ(str(w->startDocumentField()->Value().toString()), "FV");
    EXPECT_EQ(str(w->currencyField()->Value().toString()), "PLN");
    // Filling the controls from the row must not count as an edit.
    EXPECT_FALSE(w->applyButton()->isEnabled());
    EXPECT_TRUE(w->okButton()->isDefault());
}

// The pages turn from the register's name above them, with the keys as the keyboard gives them.
TEST_F(DlgParRejZakTest, CtrlTabTurnsThePagesFromTheName)
{
    auto w = dialog(1);
    w->show();
    w->activateWindow();
    // Focus and key handling need an active window, so the test stops here if it never becomes
    // one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(w.get()));
    w->nameField()->setFocus();
    QTest::keyClick(w->nameField(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(w->tabs()->currentIndex(), 1);
    // Qt reports Shift+Tab as Key_Backtab. It goes to whichever widget holds the focus now, as
    // turning the page can move it away from the name.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(w->tabs()->currentIndex(), 0);
}

TEST_F(DlgParRejZakTest, MonthlyNumberingWithoutTheMonthIsRefusedOnTheNumberingPage)
{
    auto w = dialog(1);
    w->monthlyButton()->setChecked(true);
    // The template now has a number and a year but no month, which monthly numbering does not
    // accept.
    w->numberForm()->part2()->setValue(QStringLiteral("/Rok[4]"));
    EXPECT_TRUE(w->applyButton()->isEnabled());
    EXPECT_FALSE(w->Zapisz());
    EXPECT_EQ(str(dialogs.last().text), "Jeżeli ustawiona jest miesięczna numeracja dokumentów wymagane jest aby w numerze "
                                        "dokumentu zawarty był numer miesiąca. Zmień sposób numeracji i spróbuj ponownie.");
    EXPECT_EQ(w->tabs()->currentIndex(), 1);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(d.scalar(QStringLiteral("SELECT NumMiesieczna FROM swrza WHERE Indrza = 1")).toInt(), 0);

    // The same dialog can be saved after a refusal. The parts are joined in order: "Numer" +
    // "/Rok[4]" + "/Miesiąc".
    w->numberForm()->part3()->setValue(QStringLiteral("/Miesiąc"));
    EXPECT_TRUE(w->Zapisz());
    EXPECT_EQ(str(d.scalar(QStringLiteral("SELECT NumSzablon FROM swrza WHERE Indrza = 1")).toString()), "Numer/Rok[4]/Miesiąc");
    EXPECT_EQ(written, 1);
}

TEST_F(DlgParRejZakTest, ARegisterWithDocumentsLocksItsNumberingUntilCtrlQ)
{
    addDocument(1, QStringLiteral("1/2024"));
    auto w = dialog(1);
    EXPECT_FALSE(w->kindField()->isEnabled());
    EXPECT_FALSE(w->continuityFrame()->isEnabled());
    EXPECT_FALSE(w->numberForm()->part2()->isEnabled());
    EXPECT_FALSE(w->workingBox()->isEnabled());
    EXPECT_TRUE(w->currencyField()->isEnabled());
    // "Składnik 1" shows the read-only colour as the parts locked beside it do, and keeps it when
    // they are unlocked.
    const QColor readOnly = ui::colourFromSetting(kReadOnly, QApplication::palette());
    // Names the Disabled group explicitly, so the colour compared is the one used while a part is
    // locked.
    const auto fill = [](const QWidget *part) { return part->palette().color(QPalette::Disabled, QPalette::Button); };
    EXPECT_EQ(fill(w->numberForm()->part2()), readOnly);
    EXPECT_EQ(fill(w->numberForm()->part1()), readOnly);

    pressCtrlQ(*w);  // not on the numbering page: nothing
    EXPECT_FALSE(w->kindField()->isEnabled());
    w->tabs()->setCurrentIndex(1);
    pressCtrlQ(*w);
    EXPECT_TRUE(w->kindField()->isEnabled());
    EXPECT_TRUE(w->continuityFrame()->isEnabled());
    EXPECT_TRUE(w->numberForm()->part2()->isEnabled());
    // Ctrl+Q lifts only part of the lock: this box and the first number part stay disabled.
    EXPECT_FALSE(w->workingBox()->isEnabled());
    EXPECT_FALSE(w->numberForm()->part1()->isEnabled());
    EXPECT_EQ(fill(w->numberForm()->part1()), readOnly);

    w->RejestrChange();  // the next read locks them again
    EXPECT_FALSE(w->kindField()->isEnabled());
    EXPECT_TRUE(dialog(2)->kindField()->isEnabled());
}

TEST_F(DlgParRejZakTest, KindRuleAndEmptyCurrencyAreSaved)
{
    auto w = dialog(1);
    // The tick must be there to begin with, or "O" keeping it below would prove nothing.
    ASSERT_TRUE(w->ratesBox()->isChecked());
    // Both kinds disable the rates box, but "O" keeps its tick while "R" clears it.
    w->kindField()->setValue(QStringLiteral("O"));
    EXPECT_FALSE(w->ratesBox()->isEnabled());
    EXPECT_TRUE(w->ratesBox()->isChecked());
    w->kindField()->setValue(QStringLiteral("R"));
    EXPECT_FALSE(w->ratesBox()->isEnabled());
    EXPECT_FALSE(w->ratesBox()->isChecked());
    EXPECT_EQ(w->kindsList()->count(), 1);  // the bills only
    // Ticking the only kind also picks the start document, which the test never sets itself.
    w->kindsList()->setValue(QStringLiteral("RA;"));
    EXPECT_EQ(str(w->startDocumentField()->Value().toString()), "RA");
    // An invalid QVariant stands for no currency and is expected back as NULL, not as an empty
    // text.
    w->currencyField()->setValue(QVariant());
    ASSERT_TRUE(w->Zapisz());
    const ZakRegisterRow row = *readZakRegister(d, 1);
    EXPECT_EQ(str(row.rodzaj), "R");
    EXPECT_FALSE(row.StawkiVAT);
    EXPECT_EQ(str(row.Dokumenty), "RA;");
    EXPECT_EQ(str(row.StartDok.toString()), "RA");
    EXPECT_TRUE(row.Indwal.isNull());
}

TEST_F(DlgParRejZakTest, AnotherRegistersNameIsRefusedWithTheWizardsMessage)
{
    auto w = dialog(1);
    w->nameField()->setText(QStringLiteral("RACHUNKI"));
    EXPECT_FALSE(w->applyButton()->isEnabled());  // the name alone leaves "Zastosuj" as it is
    // Saving is called directly even though "Zastosuj" is disabled, so the name check has to
    // happen inside Zapisz().
    EXPECT_FALSE(w->Zapisz());
    EXPECT_EQ(str(dialogs.last().text), "Rejestr o nazwie: RACHUNKI istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie.");
    EXPECT_EQ(str(d.scalar(QStringLiteral("SELECT nazwa FROM swrza WHERE Indrza = 1")).toString()), "Zakupy VAT");
    EXPECT_EQ(written, 0);
}

}  // namespace
}  // namespace kv::registers::test
