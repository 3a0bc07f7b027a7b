#pragma once

// What the correspondence list shows and how its filter bar narrows it: the 27 columns, the
// tables and the fixed conditions of the active register and month, the filter bar's conditions
// with their descriptions, the departments' names of a copies list. No widgets here.

#include "platform/grid/list_query.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <QtGlobal>

namespace kv::db {
class Database;
}

namespace kv::registers {

// Columns of the list by position.
enum KorColumn {
    KorIndrko, KorNumer, KorData, KorDotyczy, KorTermspr, KorDospr, KorDataspr, KorIndkon, KorNazkon, KorAdrkon,
    KorNumdok, KorDatadok, KorDzial, KorAkceptacja, KorKopie, KorOdpNumer, KorWymOdp, KorWymNumer, KorUwagi,
    KorWartosc, KorWaga, KorPobranie, KorNumNad, KorOplata, KorRodzajPrzesylki, KorIndoso, KorWskzam,
    KorColumnCount
};

// The register options that decide the columns shown.
struct KorListRegister {
    qint32 Indrko = 0;
    QString rodzaj;  // "O" incoming; anything else outgoing
    bool Poczta = false;
    bool Odpowiedz = false;
    bool Akceptacja = false;
    bool Sprawa = false;
};

// "Przekazano do" for an incoming register, "Otrzymano od" for any other.
QString korDepartmentCaption(const QString &kind);

// The list of the register for the month (`month` and `year` both above 0; otherwise every
// month), without the filter bar. Columns hidden by the register's options are not visible.
// "Po ter." counts the days to `today`.
grid::ListQuery korListQuery(const KorListRegister &reg, int month, int year, const QDate &today);

// The default order of the list, newest first.
QString korDefaultOrder();

// What the user typed into the filter bar.
struct KorFilterBar {
    QString number;
    QDate data;
    QString dataText;  // the date as shown ("05.03.2024")
    QString nazkon;
    QString numdok;
    QString subject;
    QVariant indkom;  // a department id, or Null
    QString departmentText;
    QString uwagi;
};

// One filled field: its description and its condition.
struct KorFilterPart {
    QString label;
    QString value;
    grid::Condition condition;
};

// The filled fields in the order of the description, then the period. Texts match as a prefix
// with "*" as the user's wildcard; a subject of "?" or "(?)" lists the entries needing
// explanation; the department matches the department of the entry or a whole item of its copies.
QList<KorFilterPart> korFilterParts(const KorFilterBar &bar, const QString &kind, int month, int year);

// The query of the department combo of the entry editor: every department, or only the user's
// own when the user belongs to one and the database parameter of the register's kind
// ("KVOTRZYM" for an incoming register, "KVPRZEKAZ" otherwise) is "T".
struct DepartmentComboQuery {
    QString sql;
    QList<QVariant> params;
};
QString departmentLimitParameter(const QString &kind);
DepartmentComboQuery departmentComboQuery(const QString &limitValue, qint32 userDepartment);

}  // namespace kv::registers
