/*
 * Fills the changing parts of a printout while its sections are being formatted. installHandlers
 * picks callbacks by the layout's name and connects them to Section2 and Section3; they read the
 * current record, the parameters and the database through the layout and write into objects found
 * by name. Those names must agree with the ones given in the layout definitions. A failure kept by
 * the report is passed on separately by reportHandlerFailure.
 */
#include "reports/handlers.h"

#include "core/base_db.h"
#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "reports/report_layout.h"

#include <exception>

namespace kv::reports {

using report::FormatInfo;
using report::Report;

namespace {

ReportLayout &layoutOf(Report &report)
{
    // The cast is unchecked; it holds because installHandlers connects these callbacks to a
    // ReportLayout and nothing else.
    return static_cast<ReportLayout &>(report);
}

// A layout without a logo object shows none.
void showLogo(ReportLayout &layout)
{
    // With no logo loaded the object keeps its designed picture, the single white pixel from
    // pictureObject.
    if (layout.Logo && layout.hasObject(QStringLiteral("picLogo")))
        layout.object(QStringLiteral("picLogo")).picture = *layout.Logo;
}

QString paramText(const ReportLayout &layout, int position)
{
    // Without a parameter source the text is empty, so the envelope's tests for "plikini" and "T"
    // fail and the designed look stays.
    if (!layout.services().reportParam)
        return {};
    return layout.services().reportParam(position).toString();
}

void transferForm(ReportLayout &layout)
{
    // Every document starts from empty texts, so a contractor without a bank or an account does
    // not show the previous document's.
    const QStringList names{QStringLiteral("txtKonNumIde"), QStringLiteral("txtKonAdres"), QStringLiteral("txtKonBank"),
                            QStringLiteral("txtKonRachunek")};
    for (const QString &name : names)
        layout.object(name).SetText(QString());
    if (!layout.services().database)
        return;
    // fldIndkon is a suppressed field of rapZADOK14, there only to bring the contractor's id to
    // this handler.
    const QVariant id = layout.currentValue(QStringLiteral("fldIndkon"));
    if (id.isNull())
        return;
    db::Recordset rs = layout.services().database->openRecordset(
        QStringLiteral("SELECT NumIde, Kod, Miejscowosc, Ulica, Nrdomu, Bank, RachLk, RachBank, Rachunek "
                       "FROM swkon WHERE indkon = ?"),
        {id.toLongLong()});
    if (rs.isEmpty())
        return;
    // Every part adds its separator even when empty: an account with only Rachunek joins to two
    // leading spaces, which is why that line is trimmed.
    auto joined = [&](std::initializer_list<const char *> columns) {
        QStringList parts;
        for (const char *c : columns)
            parts.append(rs.field(QString::fromLatin1(c)).toString());
        return parts.join(QLatin1Char(' '));
    };
    // names is addressed by index from here on, so its order must match these assignments.
    if (!rs.isNull(QStringLiteral("NumIde")))
        layout.object(names[0]).SetText(rs.field(QStringLiteral("NumIde")).toString());
    layout.object(names[1]).SetText(joined({"Kod", "Miejscowosc", "Ulica", "Nrdomu"}));
    if (!rs.isNull(QStringLiteral("Bank")))
        layout.object(names[2]).SetText(rs.field(QStringLiteral("Bank")).toString());
    layout.object(names[3]).SetText(joined({"RachLk", "RachBank", "Rachunek"}).trimmed());
}

void attachmentList(ReportLayout &layout)
{
    if (!layout.services().database)
        return;
    // The register id and number are read by position, so they depend on the field order of the
    // purchase list. The target is the blank column named Zalaczniki in rapZADOK13.
    layout.object(QStringLiteral("txtZalaczniki"))
        .SetText(ListaZalacznikow(*layout.services().database, layout.fieldValue(1).toLongLong(), layout.fieldValue(2).toString()));
}

void envelope(ReportLayout &layout)
{
    showLogo(layout);
    if (paramText(layout, 2) == QLatin1String("plikini")) {
        report::ReportObject &address = layout.object(QStringLiteral("adrAdres"));
        // Zero or a negative size leaves the designed frame of 7430 by 1800.
        if (layout.RamkaSzer() > 0)
            address.Width = layout.RamkaSzer();
        if (layout.RamkaWys() > 0)
            address.Height = layout.RamkaWys();
    }
    if (paramText(layout, 9) != QLatin1String("T") || !layout.services().database)
        return;
    const QString signature = core::BaseParRead(*layout.services().database, QStringLiteral("SYGOPLATY"), QString());
    if (signature.isEmpty())
        return;
    report::ReportObject &text = layout.object(QStringLiteral("txtSygnatura"));
    text.SetText(signature);
    text.Suppress = false;
}

}  // namespace

void installHandlers(ReportLayout &layout)
{
    // The envelope returns early because its logo sits in the details, where envelope() sets it,
    // and not in the page header.
    const QString name = layout.name();
    if (name == QLatin1String("rapKOKON1")) {
        layout.onFormat(QStringLiteral("Section3"), [](Report &r, const FormatInfo &) { envelope(layoutOf(r)); });
        return;
    }
    layout.onFormat(QStringLiteral("Section2"), [](Report &r, const FormatInfo &) { showLogo(layoutOf(r)); });
    if (name == QLatin1String("rapZADOK14"))
        layout.onFormat(QStringLiteral("Section3"), [](Report &r, const FormatInfo &) { transferForm(layoutOf(r)); });
    else if (name == QLatin1String("rapZADOK13"))
        layout.onFormat(QStringLiteral("Section3"), [](Report &r, const FormatInfo &) { attachmentList(layoutOf(r)); });
    else if (name == QLatin1String("rapKVKOR9") || name == QLatin1String("rapKVKOR10"))
        layout.onFormat(QStringLiteral("Section3"), [](Report &, const FormatInfo &) {});  // formatted as designed
}

void reportHandlerFailure(report::Report &report, const std::function<void(const QString &)> &errorShow)
{
    // The failure is taken before errorShow is tested, so it is cleared even when nobody can be
    // told.
    const std::exception_ptr failure = report.takeHandlerFailure();
    if (!failure || !errorShow)
        return;
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        errorShow(report.name() + QStringLiteral(":Format"));
    }
}

QString ListaZalacznikow(db::Database &database, qint64 registerId, const QString &number)
{
    db::Recordset rs = database.openRecordset(
        QStringLiteral("SELECT nazwa FROM dblnk WHERE tablica = ? AND rejestr = ? AND Numer = ? ORDER BY serial"),
        {QStringLiteral("ZADOK"), registerId, number});
    QStringList names;
    // An empty result skips moveFirst and joins to an empty string.
    if (!rs.isEmpty())
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            names.append(rs.field(0).toString());
    return names.join(QStringLiteral(", "));
}

}  // namespace kv::reports
