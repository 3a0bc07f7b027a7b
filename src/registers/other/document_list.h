#pragma once

// What the other-documents list shows and how its filter bar narrows it: the 20 columns, the
// tables and the fixed conditions of the active register and month, and the filter bar's
// conditions with their descriptions. No widgets here.

#include "platform/grid/list_query.h"

#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace kv::registers {

// Columns of the list by position.
enum UpoColumn {
    UpoIndrup, UpoNumer, UpoData, UpoIndszu, UpoSzablon, UpoNumdok, UpoDatawaz, UpoDotyczy, UpoIndkon, UpoOsokon,
    UpoNazkon, UpoAdrkon, UpoIndkom, UpoDzial, UpoZatwMer, UpoZatwZap, UpoUwagi, UpoIndoso, UpoWskzam, UpoEdycja,
    UpoColumnCount
};

// The register options that decide the columns and the descriptions.
struct UpoListRegister {
    qint32 Indrup = 0;
    QString rodzaj;
    bool Przekaz = false;
};

// "Przekazano do" in a register whose documents are passed on, "Otrzymano od" otherwise.
QString upoDepartmentCaption(bool forwarded);
// The caption of the document-number box of the filter bar: "Przedstawiciel" for authorisations
// issued (which carry no own number), "Nr dokumentu" otherwise.
QString upoNumdokCaption(const QString &kind);

// The list of the register for the month (`month` and `year` both above 0; otherwise every
// month), without the filter bar.
grid::ListQuery upoListQuery(const UpoListRegister &reg, int month, int year);

// The default order of the list, newest first.
QString upoDefaultOrder();

// What the user typed into the filter bar.
struct UpoFilterBar {
    QString number;
    QString nazkon;
    QString numdok;  // the representative for authorisations issued
    QVariant indszu;  // a template id, or Null / empty for "..."
    QString indszuText;
    QVariant indkom;  // a department id, or Null
    QString departmentText;
};

// One filled field: its description and its condition.
struct UpoFilterPart {
    QString label;
    QString value;
    grid::Condition condition;
};

// The filled fields in the order of the description, then the period. Texts match as a prefix
// with "*" as the user's wildcard; the name box matches the representative followed directly by
// the contractor's name.
QList<UpoFilterPart> upoFilterParts(const UpoFilterBar &bar, const UpoListRegister &reg, int month, int year);

}  // namespace kv::registers
