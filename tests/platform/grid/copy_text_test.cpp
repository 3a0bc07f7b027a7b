#include "platform/grid/copy_text.h"

#include <gtest/gtest.h>

namespace kv::grid {
namespace {

TEST(CopyText, FieldsEndWithATabAndLineBreaksInsideBecomeBlanks)
{
    const QList<std::pair<QVariant, QString>> cases = {
        {QString("a.\rb"), "a b"},       // a line ending in a full stop, then a lone CR
        {QString("a\r\nb"), "a b"},
        {QString("a\n\rb"), "a b"},
        {QString("a\nb"), "a\nb"},       // a lone LF stays
        {QString("a\rb"), "a\rb"},
        {QString("x\ty"), "x y"},
        {QVariant(), ""},
        {QVariant(12), "12"},
    };
    for (const auto &[value, text] : cases)
        EXPECT_EQ(copyField(value), text) << qPrintable(value.toString());
    EXPECT_EQ(copyLine(QVariantList{QString("1"), QVariant(), QString("a\r\nb")}), QStringLiteral("1\t\ta b\t\r\n"));
    EXPECT_EQ(addressLine({"Acme", "Polna 5", "11-222 Lipno"}), QStringLiteral("Acme\tPolna 5\t11-222 Lipno\r\n"));
    EXPECT_EQ(addressLine({"Acme", " ", " "}, true), QStringLiteral("Acme\t \t \t\r\n"));
}

TEST(CopyText, CorrespondenceAddressFromItsTextOrItsContractor)
{
    const QChar nbsp(0x00A0);
    int asked = 0;
    const auto contractor = [&asked](qint64 id) -> std::optional<ContractorAddress> {
        ++asked;
        if (id == 7)
            return ContractorAddress{"Długa 1", "00-001 Warszawa"};
        return std::nullopt;
    };
    // Filled from a contractor: split at the no-break space, which stays with the town.
    EXPECT_EQ(correspondenceAddressPart("11-222 Lipno" + QString(nbsp) + "Polna 5", 7, contractor),
              "Polna 5\t11-222 Lipno" + QString(nbsp));
    EXPECT_EQ(asked, 0);
    // A one-line text and a contractor: the contractor's current address, or nothing once deleted.
    EXPECT_EQ(correspondenceAddressPart("ul. Stara 3", 7, contractor), QStringLiteral("Długa 1\t00-001 Warszawa"));
    EXPECT_EQ(correspondenceAddressPart("ul. Stara 3", 8, contractor), QString());
    // A typed address of two lines: the whole first line.
    EXPECT_EQ(correspondenceAddressPart("ul. Polna 5\r\n11-222 Lipno", 0, contractor), QStringLiteral("ul. Polna 5\t11-222 Lipno"));
    EXPECT_EQ(correspondenceAddressPart("Lipno", 0, contractor), QStringLiteral("Lipno"));
}

}  // namespace
}  // namespace kv::grid

namespace kv::grid {
namespace {

TEST(CopyText, AmountsAsTheirValue)
{
    const QList<std::pair<qint64, QString>> cases = {{280000, "28"}, {285000, "28,5"}, {-125, "-0,0125"}, {0, "0"}, {17345000, "1734,5"}};
    for (const auto &[raw, text] : cases)
        EXPECT_EQ(plainAmount(raw), text) << raw;
}

}  // namespace
}  // namespace kv::grid
