#include "platform/ui/placement.h"

#include <gtest/gtest.h>

using kv::ui::fitInside;
using kv::ui::spreadOn;

namespace {

TEST(PlacementTest, AFrameIsMovedAndShrunkOntoTheScreen)
{
    const QRect screen(0, 0, 1600, 1000);
    struct Case {
        QRect frame;
        QRect fitted;
    };
    const Case cases[] = {
        {QRect(100, 100, 400, 300), QRect(100, 100, 400, 300)},     // inside: kept
        {QRect(1400, 900, 400, 300), QRect(1200, 700, 400, 300)},   // below and right: moved in
        {QRect(-50, -20, 400, 300), QRect(0, 0, 400, 300)},         // above and left
        {QRect(300, 200, 1800, 1200), QRect(0, 0, 1600, 1000)},     // larger: shrunk to the screen
    };
    for (const Case &c : cases)
        EXPECT_EQ(fitInside(c.frame, screen), c.fitted) << c.frame.x() << ',' << c.frame.y();
    EXPECT_EQ(fitInside(QRect(10, 10, 5, 5), QRect()), QRect(10, 10, 5, 5));  // no screen: as it was
}

TEST(PlacementTest, AWindowSpreadOverItsScreenTakesMostOfItCentred)
{
    const QRect screen(0, 0, 1600, 1000);
    EXPECT_EQ(spreadOn(QSize(822, 498), screen, 0.9), QRect(80, 50, 1440, 900));
    EXPECT_EQ(spreadOn(QSize(1500, 300), screen, 0.9), QRect(50, 50, 1500, 900));  // never below its design
    EXPECT_EQ(spreadOn(QSize(822, 498), QRect(0, 0, 800, 600), 0.9), QRect(0, 30, 800, 540));
    EXPECT_EQ(spreadOn(QSize(822, 498), QRect(), 0.9), QRect(0, 0, 822, 498));
}

}  // namespace
