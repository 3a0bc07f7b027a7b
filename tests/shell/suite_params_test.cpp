/*
 * Drives the suite parameters dialog through its own controls and checks where a save lands: the
 * stored registry values, the program settings in memory and the callbacks that put a change into
 * effect at once. The fixture's callbacks just count or record, so a test can tell both that one
 * ran and what it was given. Tests that need the dialog set up the stored values first, call
 * open(), edit controls, click a button and then read the results. Messages and folder choices go
 * to the fixture's dialog service, whose answers are queued beforehand.
 */
#include "shell/dlgparpakiet.h"

#include "core/sys_reg.h"
#include "platform/controls/drvclick.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvupdown.h"

#include "core/core_fixture.h"

#include <QCheckBox>
#include <QDir>
#include <QPushButton>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace kv::test {
namespace {

class SuiteParamsTest : public CoreTest {
protected:
    // The lambdas capture this, so the recorders must outlive any dialog that uses apply. Dialogs
    // are locals of a test body and are gone before the fixture.
    SuiteParamsTest()
    {
        apply.helpFileSet = [this] { ++helpSet; };
        apply.timerSet = [this](int minutes) { timer.append(minutes); };
        apply.mdiSizeSet = [this](const QString &size) { sizes.append(size); };
        apply.gridRefreshAll = [this] { ++gridRefreshes; };
    }
    std::unique_ptr<shell::dlgParPakiet> open()
    {
        auto dialog = std::make_unique<shell::dlgParPakiet>(nullptr, core::programSettings(), apply, dialogs);
        // With this attribute set, Qt would delete the dialog on close and the unique_ptr would
        // delete it again. Clearing it also keeps the controls readable after cmdOk is clicked.
        dialog->setAttribute(Qt::WA_DeleteOnClose, false);
        return dialog;
    }
    // The default "?" tells a value never written from one stored as an empty string, as "Rozmiar
    // MDI" is below.
    QString prog(const char *name) { return core::RegValueRead(core::ProgKey(), QString::fromUtf8(name), QStringLiteral("?")); }

    shell::SuiteParamsApply apply;
    int helpSet = 0;
    QList<int> timer;
    QStringList sizes;
    int gridRefreshes = 0;
};

TEST_F(SuiteParamsTest, FoldersPassWhenTheyExistEmptyOrWithAFinalSeparator)
{
    shell::SuiteParams v;
    // -1 means that no folder failed; folders left empty pass.
    EXPECT_EQ(shell::SuiteFolderCheck(v), -1);
    v.folders[3] = dir.path() + QStringLiteral("/");
    v.folders[4] = dir.path();
    EXPECT_EQ(shell::SuiteFolderCheck(v), -1);
    v.folders[5] = dir.file(QStringLiteral("brak"));
    v.folders[1] = dir.file(QStringLiteral("nie ma"));
    // Folders 5 and 1 are both missing now. The answer is the lower index, not the one set first.
    EXPECT_EQ(shell::SuiteFolderCheck(v), 1);
}

TEST_F(SuiteParamsTest, TheMailRoutesKeepTheirValuesAndNameNoProgramThatIsNotHere)
{
    auto dialog = open();
    QStringList codes;
    for (const auto &entry : dialog->cmbPoczta->entries()) {
        codes << entry.code.toString();
        EXPECT_FALSE(entry.text.contains(QStringLiteral("Outlook"))) << entry.text.toStdString();
    }
    // Codes are compared in order and as text, so neither a reordering nor a renumbering of the
    // routes passes.
    EXPECT_EQ(codes, (QStringList{"0", "1", "2", "3"}));
}

TEST_F(SuiteParamsTest, BadFolderWritesNothingAndShowsTheFoldersTab)
{
    // The mail route is moved from "0" to "2", a valid change. That it is still "0" afterwards
    // shows that one bad folder stops the whole save, not just its own value.
    core::RegValueSave(core::ProgKey(), QStringLiteral("Bez MAPI"), QStringLiteral("0"));
    auto dialog = open();
    dialog->cmbPoczta->setValue(QStringLiteral("2"));
    dialog->folders[1]->setText(dir.file(QStringLiteral("nie ma")));
    EXPECT_TRUE(dialog->cmdZastosuj->isEnabled());
    dialog->cmdOk->click();

    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.last().text, QStringLiteral("Błędny folder bazy. Wprowadź istniejący folder i spróbuj ponownie."));
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Błąd zapisu folderu"));
    EXPECT_EQ(dialog->tabPar->currentIndex(), 1);
    EXPECT_EQ(prog("Bez MAPI"), QStringLiteral("0"));
    EXPECT_EQ(core::programSettings().BezMAPI, QStringLiteral("0"));
    EXPECT_EQ(core::programSettings().FolderBaza, QString());
    EXPECT_TRUE(timer.isEmpty());
}

TEST_F(SuiteParamsTest, SaveStoresTheValuesAndAppliesThem)
{
    // Set before open(), since the dialog takes its first values from here: "5" checks the box and
    // puts 5 in the minutes field.
    core::programSettings().AutoRefresh = QStringLiteral("5");
    core::programSettings().RozmiarMDI = QStringLiteral("800x600");
    auto dialog = open();
    EXPECT_TRUE(dialog->cbAutoRefresh->isChecked());
    EXPECT_EQ(dialog->txtAutoRefresh->Value(), 5);
    EXPECT_FALSE(dialog->cmdZastosuj->isEnabled());

    // The refresh box changes the minutes alone; it does not count as a change.
    dialog->cbAutoRefresh->click();
    EXPECT_FALSE(dialog->txtAutoRefresh->isEnabled());
    EXPECT_EQ(dialog->txtAutoRefresh->Value(), 0);
    EXPECT_FALSE(dialog->cmdZastosuj->isEnabled());

    // An invalid QVariant is this entry's code. It is stored and passed to mdiSizeSet as an empty
    // string, and comes back as invalid when the dialog is opened again.
    dialog->cmbRozmiar->setValue(QVariant());  // "(rozmiar ekranu)"
    dialog->folders[5]->setText(dir.path());
    dialog->cmbOkno->setValue(QStringLiteral("Kalendarz"));
    ASSERT_TRUE(dialog->cmdZastosuj->isEnabled());
    dialog->cmdZastosuj->click();

    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_FALSE(dialog->cmdZastosuj->isEnabled());
    EXPECT_EQ(prog("Auto Refresh"), QStringLiteral("0"));
    EXPECT_EQ(prog("Rozmiar MDI"), QString());
    EXPECT_EQ(prog("Okno start"), QStringLiteral("Kalendarz"));
    EXPECT_EQ(prog("Folder pomoc"), dir.path());
    // The help folder is written under the suite key as well as the program key.
    EXPECT_EQ(core::RegValueRead(core::SuiteKey(), QStringLiteral("Folder pomoc"), QString()), dir.path());
    EXPECT_EQ(core::programSettings().FolderPomoc, dir.path());
    EXPECT_EQ(core::programSettings().AutoRefresh, QStringLiteral("0"));
    // Each callback ran once for the one save; the timer got 0 because the refresh box was
    // cleared.
    EXPECT_EQ(timer, QList<int>{0});
    EXPECT_EQ(sizes, QStringList{QString()});
    EXPECT_EQ(helpSet, 1);
    EXPECT_EQ(gridRefreshes, 1);

    // Opened again, the dialog shows what was saved.
    auto again = open();
    EXPECT_FALSE(again->cmbRozmiar->Value().isValid());
    EXPECT_EQ(again->cmbOkno->Value().toString(), QStringLiteral("Kalendarz"));
    EXPECT_EQ(again->folders[5]->Text(), dir.path());
    EXPECT_FALSE(again->cbAutoRefresh->isChecked());
}

TEST_F(SuiteParamsTest, StartWindowListAndCancelledFolderChoice)
{
    auto dialog = open();
    const auto &entries = dialog->cmbOkno->entries();
    ASSERT_EQ(entries.size(), 7);
    EXPECT_EQ(dialog->cmbOkno->itemText(0), QStringLiteral("(brak)"));
    EXPECT_EQ(entries.last().text, QStringLiteral("Przedstawiciele kontrahentów"));

    dialog->folders[0]->setText(QStringLiteral("/stary"));
    // Disabled by hand, so that the check below can succeed only if the click enables it: a
    // cancelled choice keeps "/stary" but still counts as a change.
    dialog->cmdZastosuj->setEnabled(false);
    // The answer has to be queued before the click, because the folder is asked for during it.
    dialogs.queueCancel();
    dialog->folders[0]->button()->click();
    EXPECT_EQ(dialog->folders[0]->Text(), QStringLiteral("/stary"));
    EXPECT_TRUE(dialog->cmdZastosuj->isEnabled());
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Wybierz folder"));
}

}  // namespace
}  // namespace kv::test
