// The contractor import on a large generated file, through the window: the simulation (the file
// read, split, cleaned and tested against the external numbers of the stored contractors) and
// the import of the simulated rows in one transaction, each with its progress bar moving.
//   bench_import [lines]   (default 100000); run with QT_QPA_PLATFORM=offscreen
#include "admin/dlgimport.h"
#include "platform/controls/drvparam.h"
#include "platform/db/database.h"
#include "platform/ui/scripteddialogs.h"
#include "schema/schema.h"
#include "schema/structure.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <cstdio>

using namespace kv;

namespace {

// Contractors already stored, whose external numbers every tenth line of the file repeats.
constexpr int kStored = 5000;

QByteArray line(int i)
{
    const QString numZew = i % 10 == 0 ? QStringLiteral("E%1").arg(i % kStored) : QStringLiteral("N%1").arg(i);
    const QStringList f{
        QStringLiteral("\"Przedsiębiorstwo Handlowo-Usługowe Łączność %1 spółka z o.o.\"").arg(i),
        QStringLiteral("PHU %1").arg(i),
        QStringLiteral("K%1").arg(i % 100000),
        QStringLiteral("%1-%2").arg(i % 99, 2, 10, QLatin1Char('0')).arg(i % 999, 3, 10, QLatin1Char('0')),
        QStringLiteral("Miasto %1").arg(i % 300),
        QStringLiteral("Ulica Źródlana %1").arg(i % 500),
        QString::number(i % 200),
        QStringLiteral("%1").arg((qint64(i) * 7919) % 9999999999LL, 10, 10, QLatin1Char('0')),
        QStringLiteral("58 %1").arg(1000000 + i),
        QString(),
        QStringLiteral("Bank Spółdzielczy"),
        QStringLiteral("12 3456 7890 %1").arg(i),
        QStringLiteral("14"),
        QStringLiteral("biuro%1@firma.pl").arg(i),
        QStringLiteral("www.firma%1.pl").arg(i),
        QString(),
        numZew,
    };
    return f.join(u';').toUtf8() + "\r\n";
}

}  // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("firma.kvb"));
    schema::createDatabase(path);
    db::Database database;
    database.open(path);
    database.setCatalog(&schema::catalog());
    database.execute(QStringLiteral("INSERT INTO swgko (nazwa) VALUES ('Importowani')"));
    const qint64 group = database.lastInsertId();
    {
        db::Transaction t(database);
        database.execute(QStringLiteral("WITH RECURSIVE s(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i < ?1 - 1) "
                                        "INSERT INTO swkon (nazwa, Indgko, NumZew, Indoso, Datazap) "
                                        "SELECT 'Stały ' || i, ?2, 'E' || i, 'AD', '2024-01-01 00:00:00' FROM s"),
                         {kStored, group});
        t.commit();
    }
    const QString file = dir.filePath(QStringLiteral("kontrahenci.csv"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return 1;
        for (int i = 1; i <= lines; ++i)
            out.write(line(i));
    }

    ui::ScriptedDialogs dialogs;
    admin::AdminEnvironment env;
    env.database = &database;
    env.dialogs = &dialogs;
    env.userSymbol = QStringLiteral("AD");
    env.today = [] { return QDate(2024, 3, 15); };
    admin::dlgImport window(env);
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.show();
    int moves = 0;
    QObject::connect(window.progress, &QProgressBar::valueChanged, [&moves] { ++moves; });

    window.txtPlik->setText(file);
    window.rbSrednik->setChecked(true);
    QElapsedTimer timer;
    timer.start();
    window.cmdSymulacja->click();
    const double simulation = double(timer.nsecsElapsed()) / 1e9;
    const int simulated = int(window.grid().rows().size());
    const int simulationMoves = moves;

    window.tabParam->setValue(1, group);
    dialogs.queue(ui::Button::Yes);
    moves = 0;
    timer.restart();
    window.cmdImport->click();
    const double import = double(timer.nsecsElapsed()) / 1e9;
    const qint64 stored =
        database.scalar(QStringLiteral("SELECT COUNT(*) FROM swkon")).toLongLong() - kStored;

    std::printf("lines in the file:     %d (every tenth with a stored external number)\n", lines);
    std::printf("simulation:            %.2f s, %.0f lines/s, %d rows, progress bar moved %d times\n", simulation,
                lines / simulation, simulated, simulationMoves);
    std::printf("import:                %.2f s, %.0f rows/s, %lld stored, progress bar moved %d times\n", import,
                double(stored) / import, static_cast<long long>(stored), moves);
    std::printf("last message:          %s\n", qPrintable(dialogs.messages().value(dialogs.messages().size() - 1)));
    return stored == simulated ? 0 : 1;
}
