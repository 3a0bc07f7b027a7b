/*
 * Builds a fresh database file in a temporary directory for each test and fills it with the rows
 * that the purchase tests share. The constructor does the common part; tests then add registers,
 * documents and rate rows through the helpers, which write with plain SQL and so bypass the checks
 * of the code under test. Identifiers 1 to 3 are taken in the register table, so added registers
 * start at 4.
 */
#pragma once

// A company database with sellers, payment forms, departments, purchase document kinds and three
// purchase registers ("V" with rates and terms, "R", "O"), and a helper that adds documents with
// only the fields a test cares about.

#include "lists/shown_row_check.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/purchase/document.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"
#include "support/text.h"

#include <QMap>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

namespace kv::registers::test {

class ZakFixture : public ::testing::Test {
protected:
    // The file must exist before it is opened, and the inserts need the open connection. Registers
    // come last, through the same helper the tests use.
    ZakFixture()
    {
        schema::createDatabase(dir.file(QStringLiteral("firma.kvb")));
        d.open(dir.file(QStringLiteral("firma.kvb")));
        d.setCatalog(&schema::catalog());
        d.execute(QStringLiteral("INSERT INTO swgko (Indgko, nazwa) VALUES (1, 'Dostawcy')"));
        // The names are awkward on purpose-built SQL: seller 2 has an apostrophe, doubled here to
        // stay inside the literal, and seller 3 a percent sign, which LIKE reads as a wildcard.
        d.execute(QStringLiteral("INSERT INTO swkon (indkon, Indgko, symbol, nazwa, SymIde, NumIde, Indoso, Datazap) VALUES "
                                 "(1, 1, 'ACME', 'Acme Sp. z o.o.', 'NIP', '5210001122', 'AD', '2024-01-01 00:00:00'), "
                                 "(2, 1, 'OBR', 'O''Brien i S-ka', 'NIP', '7770002233', 'AD', '2024-01-01 00:00:00'), "
                                 "(3, 1, 'PROC', '10% Rabat', 'NIP', '1110003344', 'AD', '2024-01-01 00:00:00')"));
        d.execute(QStringLiteral("INSERT INTO swfpl (Indfpl, Nazwa) VALUES (1, 'Przelew'), (2, 'Gotówka')"));
        d.execute(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa) VALUES (1, 'Księgowość'), (2, 'Zarząd')"));
        // Flags are stored as -1 for yes and 0 for no, so conditions should compare with 0, not
        // with 1. FV and FK count as VAT documents and RA does not.
        d.execute(QStringLiteral("INSERT INTO swdza (Inddok, nazwa, DokVAT) VALUES ('FV', 'Faktura VAT', -1), "
                                 "('FK', 'Faktura korygująca', -1), ('RA', 'Rachunek', 0)"));
        addRegister(1, QStringLiteral("Zakupy VAT"), QStringLiteral("V"), true, true);
        addRegister(2, QStringLiteral("Rachunki"), QStringLiteral("R"), false, false);
        addRegister(3, QStringLiteral("Ogólny"), QStringLiteral("O"), false, true);
    }

    void addRegister(int id, const QString &name, const QString &kind, bool rates, bool terms)
    {
        // The flags not passed in are the same for each register added: it numbers automatically,
        // its template is the bare number, and it accepts FV, FK and RA whatever its kind.
        d.execute(QStringLiteral("INSERT INTO swrza (Indrza, nazwa, rodzaj, Dokumenty, StawkiVAT, termin, NumAuto, NumSzablon) "
                                 "VALUES (?, ?, ?, 'FV;FK;RA;', ?, ?, -1, 'Numer')"),
                  {id, name, kind, rates ? -1 : 0, terms ? -1 : 0});
    }

    // A document of 5 March 2024 of seller 1, kind "FV", gross 1 230,00, unless `fields` says
    // otherwise.
    void addDocument(int reg, const QString &number, QMap<QString, QVariant> fields = {})
    {
        // Amounts are whole numbers of ten-thousandths: 12300000 is 1 230,00, made up of 10000000
        // net and 2300000 VAT.
        QMap<QString, QVariant> row = {{QStringLiteral("Indrza"), reg},
                                       {QStringLiteral("Numer"), number},
                                       {QStringLiteral("Data"), QStringLiteral("2024-03-05")},
                                       {QStringLiteral("Rok"), 2024},
                                       {QStringLiteral("Miesiac"), 3},
                                       {QStringLiteral("Inddok"), QStringLiteral("FV")},
                                       {QStringLiteral("Numdok"), QString(QStringLiteral("FV/") + number)},
                                       {QStringLiteral("Datawyst"), QStringLiteral("2024-03-04")},
                                       {QStringLiteral("Indkon"), 1},
                                       {QStringLiteral("Nazkon"), QStringLiteral("Acme Sp. z o.o.")},
                                       {QStringLiteral("WartNetto"), 10000000},
                                       {QStringLiteral("WartVAT"), 2300000},
                                       {QStringLiteral("WartBrutto"), 12300000},
                                       {QStringLiteral("Zaplacono"), 0},
                                       {QStringLiteral("Indwal"), QStringLiteral("PLN")},
                                       {QStringLiteral("Indoso"), QStringLiteral("AD")},
                                       {QStringLiteral("Datazap"), QStringLiteral("2024-03-05 10:00:00")}};
        // An override replaces that one column and nothing derived from it. A test that changes
        // Data must also pass Rok and Miesiac, and one that changes WartNetto must pass the gross
        // as well. A key that is not in the defaults adds a column.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            row[it.key()] = it.value();
        QStringList marks;
        db::Params values;
        // Walking a QMap gives the values in key order, the same order keys() uses for the column
        // list, so each placeholder meets its own column.
        for (const QVariant &v : row) {
            marks << QStringLiteral("?");
            values << v;
        }
        d.execute(QStringLiteral("INSERT INTO zadok (") + row.keys().join(u", ") + QStringLiteral(") VALUES (") + marks.join(u", ") + u')',
                  values);
    }

    void addRate(int reg, const QString &number, const QString &indvat, qint64 net, qint64 vat)
    {
        // Writes the rate row alone: the document is neither created nor updated, and its totals
        // stay as addDocument set them. Gross is net plus VAT, and the date and kind repeat
        // addDocument's defaults.
        d.execute(QStringLiteral("INSERT INTO zapoz (Indrza, Numer, Indvat, Inddok, Data, Miesiac, Rok, WartNetto, WartVAT, WartBrutto) "
                                 "VALUES (?, ?, ?, 'FV', '2024-03-05', 3, 2024, ?, ?, ?)"),
                  {reg, number, indvat, net, vat, net + vat});
    }

    // The document as a list read now shows it: its register, number and identity.
    lists::ShownRow shownRow(qint32 reg, const QString &number)
    {
        const QVariant identity = d.scalar(QStringLiteral("SELECT Ident FROM zadok WHERE Indrza = ? AND Numer = ?"), {reg, number});
        // A null identity is passed on as "none", because toLongLong would turn it into 0, which
        // looks like a real identity.
        return lists::shownInRegister(zakDocumentVersions(), lists::RowKind::Document, reg, number,
                                      identity.isNull() ? std::nullopt : std::optional<qint64>(identity.toLongLong()));
    }

    // Declared before the database so that it is destroyed after it: the connection goes first,
    // then the directory with the file.
    kv::test::TempDir dir;
    db::Database d;
    ui::ScriptedDialogs dialogs;
};


}  // namespace kv::registers::test
