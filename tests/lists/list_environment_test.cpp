/*
 * Checks on a newly created database that the predicate built by editableRegisters refuses the
 * register ids named in two stored parameters and accepts others.
 */
#include "lists/list_environment.h"

#include "core/rights.h"
#include "platform/db/database.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"

#include <gtest/gtest.h>

namespace kv::lists {
namespace {

TEST(EditableRegisters, NeitherViewOnlyNorExcluded)
{
    test::TempDir dir;
    schema::createDatabase(dir.file("firma.kvb"));
    db::Database d;
    d.open(dir.file("firma.kvb"));
    // Both keys contain the AD and swrko used below. The first lists 3 and 13, the second 2, so 1
    // and 31 stay editable.
    d.execute("INSERT INTO dbpar (Indpar, wartosc) VALUES ('WYKADswrko', '3,13,'), ('UPRADswrko', '2p,')");
    core::RightsContext rights;
    rights.database = &d;
    rights.Indoso = "AD";
    rights.Poziom = "E+W";
    rights.databaseReadOnly = false;
    const auto editable = editableRegisters(rights, "swrko");
    EXPECT_TRUE(editable(1));
    EXPECT_FALSE(editable(2));  // view only
    EXPECT_FALSE(editable(3));  // excluded
    EXPECT_FALSE(editable(13));
    EXPECT_TRUE(editable(31));  // not the end of a longer id
}

}  // namespace
}  // namespace kv::lists
