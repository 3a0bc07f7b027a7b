#include "registers/numberform/number_form.h"

#include "platform/controls/drvcombo.h"
#include "platform/ui/colours.h"
#include "support/drawn_colour.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

#include <string>

#include <gtest/gtest.h>

namespace kv::registers::test {
namespace {

// A date part the shown template lacks shows a blank box, no entry chosen, whether the form was
// just made or a template without that part was shown, also after one with it; "(brak)" is a part
// to choose that adds nothing to the template.
TEST(NumberFormTest, AMissingDatePartShowsABlankBoxAndNoneIsAPartToChoose)
{
    NumberForm form(QStringLiteral("1"));
    EXPECT_EQ(form.part2()->currentIndex(), -1);
    EXPECT_EQ(form.part3()->ItemText(), u"");
    EXPECT_TRUE(form.part3()->Value().isNull());

    struct Case {
        const char *numberTemplate;
        const char16_t *part2;
        const char16_t *part3;
    };
    const Case cases[] = {
        {"Numer/Miesiąc/Rok[4]", u"Miesiąc", u"Rok [4]"},
        {"Numer/Miesiąc", u"Miesiąc", u""},
        {"Numer/Rok[2]/A", u"Rok [2]", u""},
        {"Numer", u"", u""},
    };
    for (const Case &c : cases) {
        form.showTemplate(QString::fromUtf8(c.numberTemplate));
        EXPECT_EQ(form.part2()->ItemText(), QString::fromUtf16(c.part2)) << c.numberTemplate;
        EXPECT_EQ(form.part3()->ItemText(), QString::fromUtf16(c.part3)) << c.numberTemplate;
        // The template the shown parts make is the one shown.
        EXPECT_EQ(form.numberTemplate(), QString::fromUtf8(c.numberTemplate)) << c.numberTemplate;
    }

    form.part2()->setItemText(QStringLiteral("(brak)"));
    form.part3()->setItemText(QStringLiteral("Rok [4]"));
    EXPECT_EQ(form.part2()->ItemText(), u"(brak)");
    EXPECT_EQ(form.numberTemplate(), u"Numer/Rok[4]");
    EXPECT_FALSE(form.hasMonthPart());
}

// "Składnik 1" never changes: it is locked from the start and filled with the read-only colour
// the setting names, as the other parts and the text are once they lock, where the style drew it
// grey beside them. Unlocked again, the others leave the colour and the first part keeps it.
TEST(NumberFormTest, TheFirstPartIsFilledWithTheReadOnlyColourAsTheLockedParts)
{
    const QString setting = QStringLiteral("-2147483624");  // the system's tooltip background
    NumberForm form(setting);
    form.showTemplate(QStringLiteral("Numer/Rok[2]/KO"));
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    const QColor colour = ui::colourFromSetting(setting, QApplication::palette());
    ASSERT_TRUE(colour.isValid());
    const std::string readOnly = colour.name().toStdString();
    EXPECT_FALSE(form.part1()->isEnabled());
    EXPECT_EQ(mostDrawnColour(*form.part1()), readOnly);
    EXPECT_NE(mostDrawnColour(*form.part2()), readOnly);

    form.setEditable(false, setting);
    for (QWidget *part : std::initializer_list<QWidget *>{form.part1(), form.part2(), form.part3(), form.text()}) {
        SCOPED_TRACE(part->objectName().toStdString());
        EXPECT_FALSE(part->isEnabled());
        EXPECT_EQ(mostDrawnColour(*part), readOnly);
    }

    form.setEditable(true, setting);
    EXPECT_EQ(mostDrawnColour(*form.part1()), readOnly);
    EXPECT_NE(mostDrawnColour(*form.part3()), readOnly);
}

}  // namespace
}  // namespace kv::registers::test
