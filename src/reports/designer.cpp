/*
 * Turns a print template's name into the layout that draws it, and builds that layout on request.
 * RepCreateDesigner first asks RepLayoutName for the layout's name, and an empty answer ends the
 * request before any definition is looked up. Otherwise the definition is fetched by that name and
 * handed to a new ReportLayout together with the caller's services. The caller owns the result.
 */
#include "reports/designer.h"

#include "core/error_report.h"
#include "reports/layouts.h"

#include <QRegularExpression>

namespace kv::reports {

QString RepLayoutName(const QString &templateName)
{
    // Families whose report-menu templates reuse the list templates' layouts by number.
    const QRegularExpression numbered(QStringLiteral("^rap(KVKOR|RPKOR|ZADOK|RPZAK|KVUPO|RPUPO|KVTER|RPTER|ZAKON|SWKON|SWPKO)([1-9][0-9]?)$"));
    // The number is one or two digits without a leading zero, so "rapKVKOR01" does not match here.
    const QRegularExpressionMatch m = numbered.match(templateName);
    if (m.hasMatch()) {
        const QString family = m.captured(1);
        const int n = m.captured(2).toInt();
        struct Family {
            const char *list;
            const char *menu;
            const char *layout;
            QList<int> numbers;
        };
        // The number is kept and only the family changes: "rapRPKOR5" gives "rapKVKOR5". The lists
        // may have gaps: "rapRPZAK5" gives nothing, as ZADOK has no 5.
        const Family families[] = {
            {"KVKOR", "RPKOR", "KVKOR", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}},
            {"ZADOK", "RPZAK", "ZADOK", {1, 2, 3, 4, 7, 8, 9, 10, 11, 13, 14, 15}},
            {"KVUPO", "RPUPO", "KVUPO", {1, 2, 3}},
            {"KVTER", "RPTER", "KVTER", {1, 2}},
            {"ZAKON", "", "ZAKON", {1, 2, 3, 4}},
            {"SWKON", "", "SWKON", {1, 2, 3, 4}},
            {"SWPKO", "", "SWPKO", {1, 2, 3}},
        };
        for (const Family &f : families)
            if ((family == QLatin1String(f.list) || (*f.menu && family == QLatin1String(f.menu))) && f.numbers.contains(n))
                return QStringLiteral("rap%1%2").arg(QLatin1String(f.layout)).arg(n);
        return {};
    }
    if (templateName == QLatin1String("rapKVUPD1") || templateName == QLatin1String("rapPRTED1")
        || templateName == QLatin1String("rapPRTER1"))
        return templateName;
    if (templateName == QLatin1String("rapWIKON1") || templateName == QLatin1String("rapWIKON2"))
        return QStringLiteral("rapWIKON1");
    if (templateName == QLatin1String("rapKVDOK1") || templateName == QLatin1String("rapKOKON1")
        || templateName == QLatin1String("rapKOPKO1"))
        return QStringLiteral("rapKOKON1");
    return {};
}

std::unique_ptr<ReportLayout> RepCreateDesigner(const QString &templateName, const LayoutServices &services)
{
    const QString layout = RepLayoutName(templateName);
    if (layout.isEmpty())
        return nullptr;
    // Covers both fetching the definition and building the layout. Only an exception is shown to
    // the user; an absent definition gives null without a message.
    try {
        std::optional<report::ReportDefinition> definition = layoutDefinition(layout);
        if (!definition)
            return nullptr;
        return std::make_unique<ReportLayout>(std::move(*definition), services);
    } catch (const std::exception &) {
        core::ErrorShow(QString());
        return nullptr;
    }
}

}  // namespace kv::reports
