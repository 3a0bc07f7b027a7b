#include "registers/numberform/number_form.h"

#include "platform/controls/drvcombo.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace kv::registers::test {
namespace {

// An empty date part shows the entry "(brak)", never a blank combo, whether the form was just
// made or a template without that part was shown, also after one with it.
TEST(NumberFormTest, EmptyDatePartsShowTheNoneEntry)
{
    NumberForm form;
    EXPECT_EQ(form.part2()->ItemText(), u"(brak)");
    EXPECT_EQ(form.part3()->ItemText(), u"(brak)");
    EXPECT_TRUE(form.part3()->Value().isNull());

    struct Case {
        const char *numberTemplate;
        const char16_t *part2;
        const char16_t *part3;
    };
    const Case cases[] = {
        {"Numer/Miesiąc/Rok[4]", u"Miesiąc", u"Rok [4]"},
        {"Numer/Miesiąc", u"Miesiąc", u"(brak)"},
        {"Numer/Rok[2]/A", u"Rok [2]", u"(brak)"},
        {"Numer", u"(brak)", u"(brak)"},
    };
    for (const Case &c : cases) {
        form.showTemplate(QString::fromUtf8(c.numberTemplate));
        EXPECT_EQ(form.part2()->ItemText(), QString::fromUtf16(c.part2)) << c.numberTemplate;
        EXPECT_EQ(form.part3()->ItemText(), QString::fromUtf16(c.part3)) << c.numberTemplate;
        // The template the shown parts make is the one shown.
        EXPECT_EQ(form.numberTemplate(), QString::fromUtf8(c.numberTemplate)) << c.numberTemplate;
    }
}

}  // namespace
}  // namespace kv::registers::test
