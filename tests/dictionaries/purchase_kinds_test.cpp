/*
 * Checks the rules for saving a purchase kind in the swdza table: it needs a name, its flags are
 * stored as -1 or 0, and its code may occur once. One entry is carried through a refused save, a
 * corrected save and a later change, so each step relies on the state left by the one before.
 */
#include "dictionary_fixture.h"

namespace kv::dictionaries::test {
namespace {

// Places in the store's values(); place 0 holds the code.
constexpr int kKindName = 1;
constexpr int kDokVat = 2;
constexpr int kRejVat = 4;

TEST_F(DictionaryTest, PurchaseKindNeedsAName)
{
    DictionaryStore s = store(QStringLiteral("sloSWDZA"));
    s.load();
    s.Nowy();
    s.setValue(0, QStringLiteral("F'V"));
    s.setValue(kDokVat, 1);
    EXPECT_FALSE(s.Zapisz());
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("Wprowdź nazwę dokumentu i spróbuj ponownie.")});
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swdza")).toInt(), 0);
    EXPECT_TRUE(s.saveEnabled());

    // A name of blanks is a name.
    s.setValue(kKindName, QStringLiteral("   "));
    ASSERT_TRUE(s.Zapisz());
    // Only DokVAT was set, so the row reads -1 for it and 0 for the two untouched flags. The store
    // goes on showing a set flag as 1, so the two forms must not be compared directly.
    EXPECT_EQ(scalar(QStringLiteral("SELECT nazwa || '|' || DokVAT || '|' || Ksiega || '|' || RejVAT FROM swdza "
                                    "WHERE Inddok = 'F''V'"))
                  .toString(),
              QStringLiteral("   |-1|0|0"));
    EXPECT_EQ(s.values().at(kDokVat).toInt(), 1);

    // A flag cleared on a saved kind is stored cleared; a second kind of one code is refused.
    s.setValue(kDokVat, 0);
    s.setValue(kRejVat, 1);
    ASSERT_TRUE(s.Zapisz());
    EXPECT_EQ(scalar(QStringLiteral("SELECT DokVAT || '|' || RejVAT FROM swdza")).toString(), QStringLiteral("0|-1"));
    s.Nowy();
    s.setValue(0, QStringLiteral("F'V"));
    s.setValue(kKindName, QStringLiteral("Faktura"));
    EXPECT_FALSE(s.Zapisz());
    EXPECT_TRUE(errors.reports.isEmpty());
    EXPECT_EQ(dialogs.last().text, kDuplicateMessage);
    EXPECT_EQ(scalar(QStringLiteral("SELECT count(*) FROM swdza")).toInt(), 1);
}

}  // namespace
}  // namespace kv::dictionaries::test
