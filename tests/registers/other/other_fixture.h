/*
 * Gives each test a fresh company database in a temporary directory, with one connection and one
 * set of scripted dialogs shared by the test and the windows it opens. The constructor creates the
 * file, opens it and fills in the rows the documents depend on, so a derived fixture's constructor
 * can already read registers 1 and 2, while no document exists yet. The add helpers write rows
 * with plain SQL and bypass the save code, which lets a test set up a state directly. The remove
 * and input helpers instead lead into the real delete and save functions.
 */
#pragma once

// A company database with two templates, three departments, accounting periods for 2024 and
// two other-documents registers (1: kind "W", 2: kind "U"), and helpers that add documents and
// links with only the fields a test cares about.

#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/scripted_dialogs.h"
#include "registers/other/document_save.h"
#include "registers/other/document.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "support/test_dirs.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <gtest/gtest.h>

namespace kv::registers::test {

class UpoFixture : public ::testing::Test {
protected:
    UpoFixture()
    {
        path = dir.file(QStringLiteral("firma.kvb"));
        schema::createDatabase(path);
        d.open(path);
        d.setCatalog(&schema::catalog());
        d.execute(QStringLiteral("INSERT INTO swkom (Indkom, Nazwa, Email) VALUES (1, 'Sekretariat', 'sekretariat@firma.pl'), "
                                 "(3, 'Archiwum', NULL), (13, 'Biuro', 'biuro@firma.pl')"));
        d.execute(QStringLiteral("INSERT INTO swszu (Indszu, Nazwa, Tresc) VALUES (1, 'Upoważnienie', ?), (2, 'Umowa', ?)"),
                  {QStringLiteral("{\\rtf1\\ansi Upowa\\u380?nienie @UpowaznienieNumer dla @KontrahentNazwa\\par}"),
                   QStringLiteral("{\\rtf1\\ansi Umowa z @KontrahentNazwa\\par}")});
        // Periods exist for 2024 only, so a document dated in another year would have none.
        for (int m = 1; m <= 12; ++m)
            d.execute(QStringLiteral("INSERT INTO dboko (Rok, Miesiac) VALUES (2024, ?)"), {m});
        addRegister(1, QStringLiteral("Udzielone"), QStringLiteral("W"));
        addRegister(2, QStringLiteral("Umowy"), QStringLiteral("U"));
    }

    // Flags are stored as -1 for true and 0 for false. Both templates are allowed in each
    // register, and by default numbers are given automatically, cannot be edited and consist of
    // the running number alone.
    void addRegister(int id, const QString &name, const QString &kind, const QString &numberTemplate = QStringLiteral("Numer"),
                     bool autoNumbering = true, bool numbersEditable = false)
    {
        d.execute(QStringLiteral("INSERT INTO swrup (Indrup, nazwa, rodzaj, Dokumenty, NumAuto, NumEdycja, NumSzablon) "
                                 "VALUES (?, ?, ?, '1;2;', ?, ?, ?)"),
                  {id, name, kind, autoNumbering ? -1 : 0, numbersEditable ? -1 : 0, numberTemplate});
    }

    // A document of 5 March 2024 with template 1 by user "AB" unless `fields` says otherwise.
    void addDocument(int reg, const QString &number, QMap<QString, QVariant> fields = {})
    {
        QMap<QString, QVariant> row = {{QStringLiteral("Indrup"), reg},
                                       {QStringLiteral("Numer"), number},
                                       {QStringLiteral("Data"), QStringLiteral("2024-03-05")},
                                       {QStringLiteral("Rok"), 2024},
                                       {QStringLiteral("Miesiac"), 3},
                                       {QStringLiteral("Indszu"), 1},
                                       {QStringLiteral("Indoso"), QStringLiteral("AB")},
                                       {QStringLiteral("Datazap"), QStringLiteral("2024-03-05 10:00:00")}};
        // A given field replaces the default of the same name or adds a column, as Indkom does.
        // Fields are not derived from one another: a Data in another month needs Rok and Miesiac
        // passed with it.
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            row[it.key()] = it.value();
        QStringList marks;
        db::Params values;
        // QMap iterates in key order and keys() returns the same order, so each placeholder and
        // value lines up with its column name.
        for (const QVariant &v : row) {
            marks << QStringLiteral("?");
            values << v;
        }
        d.execute(QStringLiteral("INSERT INTO kvupo (") + row.keys().join(u", ") + QStringLiteral(") VALUES (") +
                      marks.join(u", ") + u')',
                  values);
    }

    // The file's path doubles as the link's name, and the position is 0 for each link.
    void addLink(int reg, const QString &number, const QString &file)
    {
        d.execute(QStringLiteral("INSERT INTO dblnk (Kartoteka, tablica, rejestr, Numer, Pozycja, nazwa, plik) "
                                 "VALUES ('Udzielone', 'KVUPO', ?, ?, 0, ?, ?)"),
                  {reg, number, file, file});
    }

    int count(const QString &sql, const db::Params &params = {}) { return d.scalar(sql, params).toInt(); }

    // The document as a list read now shows it: its register, number and identity.
    lists::ShownRow shownRow(qint32 reg, const QString &number)
    {
        // The identity is read now, so a document later replaced under the same number no longer
        // matches this row. A number that is not stored gives a row without identity.
        const QVariant identity = d.scalar(QStringLiteral("SELECT Ident FROM kvupo WHERE Indrup = ? AND Numer = ?"), {reg, number});
        return lists::shownInRegister(upoDocumentVersions(), lists::RowKind::Document, reg, number,
                                      identity.isNull() ? std::nullopt : std::optional<qint64>(identity.toLongLong()));
    }
    // Deletes the document of register 1, answering Yes to its question, by a user who may edit the
    // register.
    DocumentDeleteOutcome remove(const QString &number, bool editOwnOnly = false, const QString &user = QStringLiteral("AB"))
    {
        // Queued before the call, because the question is asked while the delete is running.
        dialogs.queue(ui::Button::Yes);
        return deleteUpoDocument({&d, &dialogs, false, false, editOwnOnly, user}, shownRow(1, number));
    }

    // A new document of register 1 dated 5 March 2024 saved by "AB".
    UpoSaveInput input(const QString &number = QStringLiteral("1")) const
    {
        // Built anew on each call, so a test may change the result without touching the next one.
        // The fixed moment in now keeps time stamps repeatable.
        UpoSaveInput in;
        in.Indrup = 1;
        in.registerName = QStringLiteral("Udzielone");
        in.doc.Numer = number;
        in.doc.Data = QDate(2024, 3, 5);
        in.doc.Indszu = 1;
        in.doc.Indoso = QStringLiteral("AB");
        in.readOnly = false;
        in.now = QDateTime(QDate(2024, 3, 5), QTime(12, 0));
        return in;
    }

    // Declared before the connection, so it is destroyed after it: the database is closed before
    // the directory that holds its file goes.
    kv::test::TempDir dir;
    QString path;
    db::Database d;
    ui::ScriptedDialogs dialogs;
};

}  // namespace kv::registers::test
