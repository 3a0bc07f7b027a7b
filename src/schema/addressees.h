#pragma once

// What the export dialog's list of addressees shows of every representative and contractor with
// an e-mail address, each as "name [address]": a representative's surname and first name, a
// contractor's name (its first 30 characters). Each of the two tables keeps an index of its rows
// with an address in the Polish order of that text, so that the list is read a page at a time
// from anywhere in it.

#include "platform/db/table_def.h"

#include <QString>

namespace kv::schema {

inline constexpr const char16_t *kRepresentativeAddressee =
    u"IFNULL(nazwisko, '') || ' ' || IFNULL(Imie, '') || ' [' || Email || ']'";
inline constexpr const char16_t *kContractorAddressee = u"substr(IFNULL(nazwa, ''), 1, 30) || ' [' || Email || ']'";
// The rows that are addressees: those with an address.
inline constexpr const char16_t *kHasAddress = u"length(Email) > 0";

// The index of a table's addressees (`text` one of the two above).
inline db::IndexDef addresseeIndex(const QString &table, const char16_t *text)
{
    return {table + QStringLiteral("_adresat"), {u'(' + QString::fromUtf16(text) + QStringLiteral(") COLLATE PL")}, false,
            QString::fromUtf16(kHasAddress)};
}

}  // namespace kv::schema
