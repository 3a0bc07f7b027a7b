/*
 * Checks how column widths, row height and band widths are saved to the registry and brought back.
 * Values lie under a key made of the window's caption and the screen width, so a layout saved at
 * one width does not touch another. For columns, a separate switch says whether restoring is on.
 * The tests mostly save from one fake grid or bar and restore into a second one of different
 * design, so that restored values can be told from designed ones. The registry is a file in a
 * temporary folder, and the last test repeats the round trip with a real table view.
 */
#include "shell/layout_memory.h"

#include "core/sys_reg.h"
#include "platform/settings/registry.h"
#include "platform/ui/twips.h"

#include "support/test_dirs.h"

#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

#include <vector>

using namespace kv::shell;
using kv::core::ProgKey;

namespace {

// Keeps width and visibility apart, so a test can see a column hidden without losing its width.
// Columns count from 0, and the default row height of 240 is the designed one that tests compare
// with.
class FakeGrid final : public LayoutGrid {
public:
    struct Column {
        int width;
        bool visible;
    };
    explicit FakeGrid(std::vector<Column> designed, int row = 240) : columns(std::move(designed)), height(row) {}
    int columnCount() const override { return int(columns.size()); }
    int columnWidth(int c) const override { return columns[size_t(c)].width; }
    bool columnVisible(int c) const override { return columns[size_t(c)].visible; }
    void setColumnWidth(int c, int twips) override { columns[size_t(c)].width = twips; }
    void setColumnVisible(int c, bool visible) override { columns[size_t(c)].visible = visible; }
    int rowHeight() const override { return height; }
    void setRowHeight(int twips) override { height = twips; }

    std::vector<Column> columns;
    int height;
};

// Bands count from 1, unlike grid columns, hence the minus one on each access to the vector.
class FakeBar final : public BandBar {
public:
    explicit FakeBar(std::vector<int> widths) : bands(std::move(widths)) {}
    int bandCount() const override { return int(bands.size()); }
    int bandWidth(int band) const override { return bands[size_t(band - 1)]; }
    void setBandWidth(int band, int twips) override { bands[size_t(band - 1)] = twips; }
    int bandMinWidth(int) const override { return 300; }
    // The bar wraps when its bands do not fit 9000 twips.
    int rowCount() const override
    {
        int sum = 0;
        for (int w : bands)
            sum += w;
        return sum > 9000 ? 2 : 1;
    }
    std::vector<int> bands;
};

class LayoutTest : public ::testing::Test {
protected:
    LayoutTest() { kv::core::RegKeyCreate(ProgKey()); }  // as after start-up

    kv::test::TempDir dir;
    kv::settings::Registry registry{dir.file(QStringLiteral("registry.json"))};
    kv::core::RegistryOverride registryOverride{registry};
    const QString caption = QStringLiteral("Korespondencja przychodząca");
    // Ends with a backslash, so that a test adds the screen width to get the key of one stored
    // layout.
    const QString gridKey = ProgKey() + QStringLiteral("\\Kol Korespondencja przychodząca\\");
};

// With nothing stored, the switch is written as "0" and the grid is not touched; no key is made
// for the screen width.
TEST_F(LayoutTest, FirstOpeningKeepsTheDesignedGridAndStoresOnlyTheSwitch)
{
    FakeGrid grid({{1000, true}, {2000, true}});
    ColumnsSetWidth(grid, caption, 1920);
    EXPECT_EQ(grid.columns[0].width, 1000);
    EXPECT_EQ(registry.value(ProgKey(), QStringLiteral("Kol ") + caption), QStringLiteral("0"));
    EXPECT_FALSE(registry.keyExists(gridKey + QStringLiteral("1920")));
}

TEST_F(LayoutTest, SavedColumnsComeBackAtTheSameScreenWidthOnly)
{
    FakeGrid saved({{1500, true}, {2000, false}, {900, true}}, 300);
    ColumnsSaveWidth(saved, caption, QStringLiteral("1"), 1920);
    // A hidden column is stored with width 0, not with its 2000; a 0 read back hides the column.
    EXPECT_EQ(registry.value(gridKey + QStringLiteral("1920"), QStringLiteral("Kol 1 Width")), QStringLiteral("0"));

    FakeGrid same({{1000, true}, {1000, true}, {1000, true}});
    ColumnsSetWidth(same, caption, 1920);
    EXPECT_EQ(same.columns[0].width, 1500);
    EXPECT_FALSE(same.columns[1].visible);
    EXPECT_EQ(same.columns[2].width, 900);
    EXPECT_EQ(same.height, 300);

    // Nothing was stored for 1280, so the design stays although the switch is on.
    FakeGrid other({{1000, true}, {1000, true}, {1000, true}});
    ColumnsSetWidth(other, caption, 1280);
    EXPECT_EQ(other.columns[0].width, 1000);
    EXPECT_TRUE(other.columns[1].visible);
    EXPECT_EQ(other.height, 240);
}

// The values are written by hand to reach the edges: a decimal comma, a negative width, a missing
// column and a row height on the limit.
TEST_F(LayoutTest, StoredValuesApplyOnlyWhereTheyMeanSomething)
{
    registry.setValue(ProgKey(), QStringLiteral("Kol ") + caption, QStringLiteral("1"));
    const QString key = gridKey + QStringLiteral("1024");
    registry.setValue(key, QStringLiteral("Kol 0 Width"), QStringLiteral("1234,6"));
    registry.setValue(key, QStringLiteral("Kol 2 Width"), QStringLiteral("-1"));
    registry.setValue(key, QStringLiteral("Row Height"), QStringLiteral("226"));
    FakeGrid grid({{1000, false}, {1000, true}, {1000, true}});
    ColumnsSetWidth(grid, caption, 1024);
    EXPECT_EQ(grid.columns[0].width, 1235);
    // A stored width above 0 also shows a column that was designed hidden.
    EXPECT_TRUE(grid.columns[0].visible);
    EXPECT_EQ(grid.columns[1].width, 1000);  // missing: as designed
    EXPECT_TRUE(grid.columns[1].visible);
    // The stored -1 is ignored and the designed width stays.
    EXPECT_EQ(grid.columns[2].width, 1000);
    EXPECT_EQ(grid.height, 240);             // 226 or less: as designed

    // Saving with "0" switches restoring off and keeps the stored widths.
    ColumnsSaveWidth(grid, caption, QStringLiteral("0"), 1024);
    FakeGrid designed({{1000, false}, {1000, true}, {1000, true}});
    ColumnsSetWidth(designed, caption, 1024);
    // The switch is off, so this column stays hidden although the width that would show it is
    // still stored.
    EXPECT_FALSE(designed.columns[0].visible);
    EXPECT_EQ(registry.value(key, QStringLiteral("Kol 0 Width")), QStringLiteral("1234,6"));
}

// Comma and point both separate decimals, and blanks around the number are skipped. So " 1234,5 "
// gives 1235, ",5" gives 1 and "99.4" gives 99. Reading stops at the first character that does not
// belong to the number, and a text without one gives 0.
TEST(StoredMeasureTest, TakesTheLeadingNumberRounded)
{
    const std::vector<std::pair<const char *, int>> cases = {
        {"1440", 1440}, {" 1234,5 ", 1235}, {"99.4", 99}, {"-1", -1}, {"12abc", 12}, {"abc", 0}, {"", 0}, {",5", 1}};
    for (const auto &[text, value] : cases)
        EXPECT_EQ(storedMeasure(QString::fromUtf8(text)), value) << text;
}

TEST_F(LayoutTest, BandsAreRestoredOrGivenTheirDefaults)
{
    FakeBar fresh({2000, 2000, 2000});
    BarsSetWidth(fresh, caption, 1, 1920);
    // The last band grows from 2000 to 5000, which makes 9000 in total, the largest sum that still
    // fits one row.
    EXPECT_EQ(fresh.bands, (std::vector<int>{2000, 2000, 5000}));

    FakeBar wrapped({4000, 4000, 4000});
    BarsSetWidth(wrapped, caption, 1, 1920);
    // 12000 twips take two rows, and here each band falls to its minimum of 300.
    EXPECT_EQ(wrapped.bands, (std::vector<int>{300, 300, 300}));

    FakeBar saved({2500, 1500, 3000});
    BarsSaveWidth(saved, caption, 1920);
    FakeBar restored({2000, 2000, 2000});
    BarsSetWidth(restored, caption, 1, 1920);
    // Saved widths come back as they were: their sum is 7000, and the last band is not widened to
    // fill the row.
    EXPECT_EQ(restored.bands, (std::vector<int>{2500, 1500, 3000}));
    FakeBar elsewhere({2000, 2000, 2000});
    BarsSetWidth(elsewhere, caption, 1, 800);
    // Nothing is stored for 800, so the defaults apply as on a first opening.
    EXPECT_EQ(elsewhere.bands, (std::vector<int>{2000, 2000, 5000}));
}

// The view works in pixels and the registry holds twips. The 120 pixels must survive both
// conversions, or a column would drift a little with each save and restore.
TEST_F(LayoutTest, TableViewKeepsItsColumnsInTwips)
{
    QStandardItemModel model(3, 3);
    QTableView view;
    view.setModel(&model);
    TableViewGrid grid(view);
    view.setColumnWidth(0, 120);
    view.setColumnHidden(1, true);
    ColumnsSaveWidth(grid, caption, QStringLiteral("1"), 1920);
    EXPECT_EQ(registry.value(gridKey + QStringLiteral("1920"), QStringLiteral("Kol 0 Width")),
              QString::number(kv::ui::pixelsToTwips(120, Qt::Horizontal)));

    QTableView again;
    again.setModel(&model);
    TableViewGrid restored(again);
    ColumnsSetWidth(restored, caption, 1920);
    EXPECT_EQ(again.columnWidth(0), 120);
    EXPECT_TRUE(again.isColumnHidden(1));
    EXPECT_FALSE(again.isColumnHidden(2));
}

}  // namespace
