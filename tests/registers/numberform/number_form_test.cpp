#include "registers/numberform/number_form.h"

#include "platform/controls/drvcombo.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace kv::registers::test {
namespace {

// A date part the shown template lacks shows a blank box, no entry chosen, whether the form was
// just made or a template without that part was shown, also after one with it; "(brak)" is a part
// to choose that adds nothing to the template.
TEST(NumberFormTest, AMissingDatePartShowsABlankBoxAndNoneIsAPartToChoose)
{
    NumberForm form;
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

}  // namespace
}  // namespace kv::registers::test
