/*
 * Checks the conversion between twips and pixels for given and for screen resolutions, and the
 * nesting of the busy cursor. The screen tests compare with the explicit-dpi overloads, so they
 * hold on any display.
 */
#include "platform/ui/busy_cursor.h"
#include "platform/ui/twips.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

using namespace kv::ui;

namespace {

// A twip is 1/1440 inch, so pixels = twips * dpi / 1440. For example 5700 twips at 120 dpi give
// 475.
struct TwipsCase {
    double twips;
    double dpi;
    int pixels;
};

class TwipsTest : public ::testing::TestWithParam<TwipsCase> {};

TEST_P(TwipsTest, TwipsToPixels)
{
    EXPECT_EQ(twipsToPixels(GetParam().twips, GetParam().dpi), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Cases, TwipsTest,
                         ::testing::Values(TwipsCase{1440, 96, 96}, TwipsCase{1440, 120, 120},
                                           TwipsCase{1440, 144, 144}, TwipsCase{15, 96, 1},
                                           TwipsCase{7, 96, 0}, TwipsCase{7.5, 96, 1},  // half rounds up
                                           TwipsCase{-7.5, 96, -1},
                                           TwipsCase{9600, 96, 640}, TwipsCase{5700, 120, 475},
                                           TwipsCase{11848.8, 96, 790},
                                           TwipsCase{1440, 0, 96}));  // no dpi: 96 is assumed

TEST(TwipsConversionTest, PixelsToTwips)
{
    EXPECT_DOUBLE_EQ(twipsPerPixel(96), 15.0);
    EXPECT_DOUBLE_EQ(twipsPerPixel(120), 12.0);
    EXPECT_EQ(pixelsToTwips(640, 96.0), 9600);
    EXPECT_EQ(pixelsToTwips(1, 144.0), 10);
    EXPECT_EQ(pixelsToTwips(-3, 96.0), -45);
    // At 96 dpi a pixel is exactly 15 twips, so the way there and back loses nothing.
    for (int px : {0, 1, 17, 1024, 1920})
        EXPECT_EQ(twipsToPixels(pixelsToTwips(px, 96.0), 96.0), px);
}

TEST(TwipsConversionTest, ScreenConversionsUseTheScreenDpi)
{
    const double dpiX = screenDpi(Qt::Horizontal);
    const double dpiY = screenDpi(Qt::Vertical);
    ASSERT_GT(dpiX, 0);
    ASSERT_GT(dpiY, 0);
    // Without an orientation the horizontal dpi is used.
    EXPECT_EQ(twipsToPixels(1500), twipsToPixels(1500, dpiX));
    EXPECT_EQ(twipsToPixels(1500, Qt::Vertical), twipsToPixels(1500, dpiY));
    EXPECT_EQ(pixelsToTwips(100, Qt::Vertical), pixelsToTwips(100, dpiY));
}

TEST(BusyCursorTest, NestedHourglassesPutBackWhatTheySet)
{
    // Qt keeps override cursors on a stack for the whole application. One left by an earlier test
    // would spoil the checks below.
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        BusyCursor outer;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            BusyCursor inner;
            inner.restore();
            inner.restore();  // a second restore takes nothing of the outer one
            EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
        }
        // The inner object has been destroyed after two explicit restores. Had its destructor
        // restored once more, the outer cursor would be gone here.
        EXPECT_NE(QGuiApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

}  // namespace
