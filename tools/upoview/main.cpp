// A look at the other-documents windows on a company database:
//   kv_upoview <database> [register id] [--parametry | --poprawa <number>]
// Without an option it shows the document editor for a new document. A database file that does
// not exist is created with two registers, templates, departments and a few documents.
#include "core/current_user.h"
#include "platform/db/database.h"
#include "platform/mail/desktop_mail.h"
#include "platform/ui/qt_dialogs.h"
#include "registers/other/dlgparrejupo.h"
#include "registers/other/dokkvupo.h"
#include "registers/other/register_row.h"
#include "schema/schema.h"
#include "schema/structure.h"
#include "shell/window_registry.h"
#include "shell/working_state.h"

#include <QApplication>
#include <QFileInfo>

using namespace kv;

// Opens the database, copies one register into the working state and shows either the parameters
// dialog or the document editor. The services point at locals of this function, which therefore
// have to outlive both windows.
int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2)
        return 1;
    ui::QtDialogService dialogService;
    // Asked before the file is created, because afterwards the answer would be yes in both cases.
    // The flag also guards the sample rows, so an existing database gets none of them.
    const bool fresh = !QFileInfo::exists(args.at(1));
    if (fresh)
        schema::createDatabase(args.at(1));
    db::Database d;
    d.open(args.at(1));
    if (fresh) {
        d.executeScript(QStringLiteral(
            "INSERT INTO swkom (Indkom, Nazwa, Email) VALUES (1, 'Sekretariat', 'sekretariat@firma.pl'), (2, 'Księgowość', NULL);"
            "INSERT INTO swszu (Indszu, Nazwa, Tresc) VALUES (1, 'Upoważnienie', '{\\rtf1\\ansi Upowa\\u380?nienie nr "
            "@UpowaznienieNumer z dnia @UpowaznienieData dla @KontrahentNazwa, @KontrahentAdres.\\par Wa\\u380?ne do "
            "@UpowaznienieDataWaznosci.\\par}'), (2, 'Umowa najmu', '{\\rtf1\\ansi Umowa z @KontrahentNazwa\\par}');"
            "INSERT INTO swrup (Indrup, nazwa, rodzaj, Przekaz, Dokumenty, Zatwierdzanie, NumAuto, NumEdycja, NumSzablon, "
            "Startszu, StartDotLinie) VALUES (1, 'Upoważnienia', 'W', -1, '1;2;', -1, -1, 0, 'Numer/Rok[4]', 1, 5), "
            "(2, 'Umowy', 'U', 0, '2;', 0, -1, 0, 'Numer', 0, 0);"));
        // Gives 24 periods, twelve for each of the two years; the values are bound year first, as
        // in the column list.
        for (int m = 1; m <= 12; ++m)
            for (int y : {2026, 2027})
                d.execute(QStringLiteral("INSERT INTO dboko (Rok, Miesiac) VALUES (?, ?)"), {y, m});
        // The remainders vary the optional columns. Document 12/2026 has no department (12 % 3 is
        // 0), the second subject (even) and an attachment mark (12 % 4 is 0); document 1/2026 has
        // department 1, the first subject and no mark.
        for (int i = 1; i <= 30; ++i)
            d.execute(QStringLiteral("INSERT INTO kvupo (Indrup, Numer, Data, Miesiac, Rok, Indszu, Indkom, Dotyczy, Osokon, "
                                     "Nazkon, Adrkon, Indoso, Datazap, Zalacznik) VALUES (1, ?, '2026-12-01', 12, 2026, 1, ?, ?, "
                                     "'Jan Kowalski', ?, '00-001 Warszawa, ul. Długa 1', 'AD', '2026-12-01 10:00:00', ?)"),
                      {QStringLiteral("%1/2026").arg(i), i % 3 ? QVariant(1) : QVariant(),
                       i % 2 ? QStringLiteral("Odbiór przesyłek") : QStringLiteral("Reprezentowanie w urzędzie"),
                       QStringLiteral("Firma %1 Sp. z o.o.").arg(i), i % 4 ? QVariant() : QVariant(1)});
    }
    d.setCatalog(&schema::catalog());
    // An option in second place is not taken for an id, so "base.kvb --parametry" works on
    // register 1.
    const qint32 id = args.size() > 2 && !args.at(2).startsWith(u'-') ? args.at(2).toInt() : 1;

    core::CurrentUserRecord user;
    user.Indoso = QStringLiteral("AD");
    user.ImieNazwisko = QStringLiteral("Administrator");
    user.Admin = true;
    user.Poziom = QStringLiteral("E+W");
    shell::WindowRegistry windows;
    shell::WorkingState state;
    state.setDatabase(&d);
    state.setWindows(&windows);
    state.setUserSource([] { return shell::WorkingUser{QStringLiteral("AD"), QStringLiteral("E+W")}; });
    // Without such a register the state keeps its defaults and the window still opens.
    if (const std::optional<registers::UpoRegisterRow> row = registers::readUpoRegister(d, id)) {
        shell::OtherRegister &r = state.UpoRejestr;
        r.Indrup = row->Indrup;
        r.nazwa = row->nazwa;
        r.rodzaj = row->rodzaj;
        r.Roboczy = row->Roboczy;
        r.Przekaz = row->Przekaz;
        r.Dokumenty = row->Dokumenty;
        r.Zatwierdzanie = row->Zatwierdzanie;
        r.NumAuto = row->NumAuto;
        r.NumEdycja = row->NumEdycja;
    }

    registers::UpoServices s;
    s.database = &d;
    s.state = &state;
    s.windows = &windows;
    s.dialogs = &dialogService;
    s.desktop = &mail::desktop();
    s.user = &user;
    s.readOnly = [](qint32 registerId) { return registerId <= 0; };
    s.editOwnOnly = [] { return false; };
    s.title = QStringLiteral("Korvelin");
    s.readOnlyBackground = QStringLiteral("-2147483624");
    s.nieZamykaj = QStringLiteral("1");
    if (args.contains(QStringLiteral("--parametry"))) {
        registers::dlgParRejUpo dialog(s);
        // The dialog lives on the stack, so Qt must not delete it on closing; it would be
        // destroyed twice.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        dialog.setNumRejestr(id);
        dialog.RejestrChange();
        return dialog.exec();
    }
    auto *editor = new registers::dokKVUPO(s);
    windows.add(QStringLiteral("dokKVUPO"), editor);
    // Index 0 is the program name, so a position above 0 means the option was given. The size
    // check below keeps the lookup of the number within the list.
    const qsizetype at = args.indexOf(QStringLiteral("--poprawa"));
    editor->setMode(at > 0 ? shell::EditorMode::Edit : shell::EditorMode::New);
    editor->setDocument(at > 0 && at + 1 < args.size() ? args.at(at + 1) : QString());
    editor->show();
    return app.exec();
}
