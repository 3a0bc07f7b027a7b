/*
 * Fills the database with the rows that saves and deletes rely on and offers helpers which turn
 * stored rows into the arguments of those calls. A save test usually takes form(), alters some
 * fields and passes the result to save(), which gathers the services and the register afresh.
 * Delete tests use shownRow() to name the entry as a list would. The counters record what the
 * called code reported back.
 */
#pragma once

// The correspondence fixture with accounting periods for 2024, a few contractors and
// representatives, and the pieces every save or delete test starts from.

#include "lists/shown_row_check.h"
#include "registers/correspondence/entry_save.h"
#include "registers/correspondence/register_row.h"
#include "schema/schema.h"

#include "correspondence_fixture.h"

#include <QStringList>

namespace kv::registers::test {

inline const QDate kMarch5(2024, 3, 5);
// Later than kMarch5 but in the same month, so the date of an entry and the moment of saving can
// be told apart.
inline const QDateTime kNow(QDate(2024, 3, 20), QTime(14, 5, 0));

class EntryFixture : public KorFixture {
protected:
    // The entry as a list read now shows it: its register, number and identity.
    lists::ShownRow shownRow(qint32 reg, const QString &number)
    {
        // An entry that is not stored gives a null identity, which is passed on as nullopt instead
        // of 0.
        const QVariant identity = d.scalar(QStringLiteral("SELECT Ident FROM kvkor WHERE Indrko = ? AND Numer = ?"), {reg, number});
        return lists::shownInRegister(korEntryVersions(), lists::RowKind::Document, reg, number,
                                      identity.isNull() ? std::nullopt : std::optional<qint64>(identity.toLongLong()));
    }

    EntryFixture()
    {
        // Nobody is kept waiting for the write lock while a question or a report waits here.
        dialogs.onShown([this](const ui::ScriptedDialogs::Shown &shown) {
            // Runs for each dialog until a test sets its own handler, which is why handlers set
            // later repeat this check.
            EXPECT_EQ(d.transactionDepth(), 0) << shown.text.toStdString();
        });
        for (int m = 1; m <= 12; ++m)
            d.execute(QStringLiteral("INSERT INTO dboko (Miesiac, Rok) VALUES (?, 2024)"), {m});
        d.execute(QStringLiteral("INSERT INTO swgko (Indgko, Nazwa) VALUES (1, 'Stali'), (2, 'Inni')"));
        d.execute(QStringLiteral("INSERT INTO swgpk (Indgpk, Nazwa) VALUES (1, 'Zarząd')"));
        addContractor(1, QStringLiteral("Alfa"), 1, {QStringLiteral("11-222"), QStringLiteral("Lipno"), QStringLiteral("Polna"), QStringLiteral("5")});
        addContractor(2, QStringLiteral("Beta"), 1, {QStringLiteral("00-001"), QStringLiteral("Warszawa"), QStringLiteral("Długa"), QStringLiteral("7")});
        addContractor(3, QStringLiteral("Gamma"), 1, {});
        addContractor(4, QStringLiteral("Delta"), 2, {});
        // The second representative has no group, postal code or town, which gives the tests a row
        // with empty fields.
        d.execute(QStringLiteral("INSERT INTO swpko (Indpko, Indkon, Indgpk, Imie, nazwisko, Indoso, Datazap, Kod, Miejscowosc) "
                                 "VALUES (1, 1, 1, 'Jan', 'Nowak', 'AD', '2024-01-01 00:00:00', '11-222', 'Lipno'), "
                                 "(2, 2, NULL, 'Ewa', 'Lis', 'AD', '2024-01-01 00:00:00', NULL, NULL)"));
    }

    void addContractor(int id, const QString &name, int group, const QStringList &address)
    {
        // Parts missing from the address become NULL and not empty text, so Gamma and Delta have
        // no address at all.
        const auto part = [&address](int i) { return i < address.size() ? QVariant(address.at(i)) : QVariant(); };
        d.execute(QStringLiteral("INSERT INTO swkon (indkon, nazwa, Indgko, Kod, Miejscowosc, Ulica, Nrdomu, Indoso, Datazap) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, 'AD', '2024-01-01 00:00:00')"),
                  {id, name, group, part(0), part(1), part(2), part(3)});
    }

    // The assignments are a piece of SQL such as "NumAuto = 0", joined in as written; only the
    // register's id is bound.
    void setOptions(int reg, const QString &assignments) { d.execute(QStringLiteral("UPDATE swrko SET ") + assignments + QStringLiteral(" WHERE Indrko = ?"), {reg}); }

    KorSaveRegister reg(int id)
    {
        // Reads the row at each call, so options set just before are seen. The register must
        // exist, because the result is dereferenced at once.
        const KorRegisterRow r = *readKorRegister(d, id);
        return {r.Indrko, r.nazwa, r.rodzaj, r.Poczta, r.Odpowiedz, r.Sprawa, r.Akceptacja, r.NumAuto, r.NumEdycja};
    }

    // A new entry of 5 March 2024 for department 1, about "Umowa".
    static KorEntryForm form(const QString &numer, const QDate &data = kMarch5)
    {
        KorEntryForm f;
        // Marks the form as edited by the user.
        f.changed = true;
        f.entry.Numer = numer;
        f.entry.Data = data;
        f.entry.Dotyczy = QStringLiteral("Umowa");
        f.entry.Indkom = 1;
        f.entry.Nazkon = QStringLiteral("Alfa");
        return f;
    }

    KorSaveServices services()
    {
        KorSaveServices s;
        s.database = &d;
        s.catalog = &schema::catalog();
        s.dialogs = &dialogs;
        s.userSymbol = QStringLiteral("AD");
        s.now = kNow;
        s.errorShow = [this] {
            // An error must be reported after the transaction has ended, or the write lock would
            // be held while the user reads the message.
            EXPECT_EQ(d.transactionDepth(), 0);
            ++errors;
        };
        s.openDepartments = [this] { ++departmentsOpened; };
        return s;
    }

    // Looks the register up again for each save, so setOptions() between two saves takes effect.
    KorSaveResult save(int regId, const KorEntryForm &f) { return ZapiszDokument(services(), reg(regId), f); }

    int errors = 0;
    int departmentsOpened = 0;
};

}  // namespace kv::registers::test
