// The program's start: the real korvelin program launched again and again, from the launch to
// the moment its first list screen has painted its rows, on a company database with one
// correspondence register of many entries and on a copy with a thousand. Each database has
// settings of its own (XDG folders beside it): the database registered and opened at start, a
// user logged in without a question (an administrator without a password), the correspondence
// list as the start window on that register. Its period list holds no month, so the list shows
// every entry of the register. The program writes the moment its list has painted
// (KORVELIN_FIRST_SCREEN_MARK, app/first_screen_mark.h) and leaves; the launches of the two
// databases take turns, after one untimed launch of each.
//   bench_start [entries] [launches] [folder]
//   (default 1000000 entries, 9 launches of each database, a temporary folder)
// With a folder the databases and their settings are made there once and used again by later
// runs; without one, KV_BENCH_KEEP leaves the temporary folder. The program runs on the
// platform QT_QPA_PLATFORM names (with DISPLAY for xcb), offscreen when it is not set;
// KV_BENCH_PROGRAM launches another build of the program (the sanitizer build's, say). Run it at
// a quiet moment, e.g. `nice -n -5 taskset -c 2,3 bench_start`: the load of the machine is
// printed before and after.
#include "core/sys_reg.h"
#include "correspondence_rows.h"
#include "platform/db/database.h"
#include "platform/settings/registry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

using namespace kv;

namespace {

constexpr qint32 kRegister = 1;
const QString kUser = QStringLiteral("KB");
constexpr double kLimitMs = 500;
constexpr int kLaunchTimeoutMs = 60000;

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QString loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(file.readAll()).section(u' ', 0, 2);
}

// One database of the benchmark with its own settings folders.
struct Company {
    int entries = 0;
    QString folder;  // holds the database and its XDG folders
    QString path() const { return QDir(folder).filePath(QStringLiteral("firma.kvb")); }
    QString xdg(const char *name) const { return QDir(folder).filePath(QString::fromLatin1(name)); }
    std::vector<double> launchesMs;

    QProcessEnvironment environment() const
    {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert(QStringLiteral("XDG_CONFIG_HOME"), xdg("config"));
        e.insert(QStringLiteral("XDG_DATA_HOME"), xdg("data"));
        e.insert(QStringLiteral("XDG_CACHE_HOME"), xdg("cache"));
        e.insert(QStringLiteral("XDG_STATE_HOME"), xdg("state"));
        if (!e.contains(QStringLiteral("QT_QPA_PLATFORM")))
            e.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return e;
    }
};

bool run(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(program, arguments);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The database as the database wizard makes it, its register of entries, the user and the
// settings. False when a step failed.
bool make(const Company &c)
{
    QDir().mkpath(c.folder);
    for (const char *name : {"config", "data", "cache", "state"})
        QDir().mkpath(c.xdg(name));
    std::printf("  making %s (%d entries)...\n", qPrintable(c.path()), c.entries);
    std::fflush(stdout);
    if (!run(QStringLiteral(KORVELIN_WIZARD), {QStringLiteral("N|") + c.path()}, c.environment()))
        return false;
    {
        db::Database d;
        d.open(c.path());
        d.execute(QStringLiteral("INSERT INTO dboso (Indoso, Nazwisko, Imie, Aktywny, Admin) "
                                 "VALUES (?, 'Benchmark', 'Start', -1, -1)"),
                  {kUser});
        d.execute(QStringLiteral("INSERT INTO swkom (Indkom, nazwa) VALUES (2, 'Księgowość'), (3, 'Archiwum')"));
        d.execute(QStringLiteral("INSERT INTO swrpp (Indrpp, nazwa) VALUES (1, 'Polecony'), (2, 'Zwykły')"));
        d.execute(QStringLiteral("INSERT INTO swrko (Indrko, nazwa, rodzaj, Poczta, Sprawa, Odpowiedz, Akceptacja) "
                                 "VALUES (?, 'Przychodząca', 'O', -1, -1, -1, -1)"),
                  {kRegister});
        // No month in the period list: the list starts on every month.
        d.execute(QStringLiteral("DELETE FROM dboko"));
        bench::insertCorrespondence(d, c.entries, kRegister, kUser);
    }
    settings::Registry settings(QDir(c.xdg("config")).filePath(QStringLiteral("korvelin/registry.json")));
    const QString entry = core::DatabasesKey() + QStringLiteral("\\firma");
    bool ok = settings.setValue(entry, QStringLiteral("Folder"), c.path())
              && settings.setValue(entry, QStringLiteral("Aktywna"), QStringLiteral("1"))
              && settings.setValue(entry, QStringLiteral("Defragmentacja"), QStringLiteral("0"))
              && settings.setValue(entry, QStringLiteral("Kopia"), QStringLiteral("0"));
    for (const auto &[name, value] :
         {std::pair{"Uzytkownik", kUser}, std::pair{"Okno start", QStringLiteral("Korespondencja")},
          std::pair{"Rejestr korespondencji", QString::number(kRegister)}, std::pair{"Baza", QStringLiteral("firma")}})
        ok = ok && settings.setValue(core::ProgKey(), QString::fromUtf8(name), value);
    return ok;
}

QString program()
{
    const QString other = qEnvironmentVariable("KV_BENCH_PROGRAM");
    return other.isEmpty() ? QStringLiteral(KORVELIN_PROGRAM) : other;
}

// One launch: the milliseconds from the launch to the first list screen, or a negative value
// when the program did not show it.
double launch(const Company &c)
{
    QProcess p;
    QProcessEnvironment e = c.environment();
    e.insert(QStringLiteral("KORVELIN_FIRST_SCREEN_MARK"), QStringLiteral("1"));
    p.setProcessEnvironment(e);
    p.setProcessChannelMode(QProcess::SeparateChannels);
    const qint64 start = nowNs();
    p.start(program(), {});
    double ms = -1;
    QByteArray out;
    while (ms < 0 && p.waitForReadyRead(kLaunchTimeoutMs)) {
        out += p.readAllStandardOutput();
        for (const QByteArray &line : out.split('\n')) {
            if (line.startsWith("first-screen "))
                ms = double(line.mid(13).toLongLong() - start) / 1e6;
        }
    }
    if (!p.waitForFinished(kLaunchTimeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    if (ms < 0)
        std::fprintf(stderr, "  no first screen from %s:\n%s\n", qPrintable(c.path()),
                     p.readAllStandardError().constData());
    return ms;
}

void report(const Company &c)
{
    std::vector<double> t = c.launchesMs;
    std::sort(t.begin(), t.end());
    const auto over = std::count_if(t.cbegin(), t.cend(), [](double ms) { return ms > kLimitMs; });
    std::printf("  %7d entries: median %6.1f ms, min %6.1f, max %6.1f, %lld of %zu over %.0f ms  (", c.entries,
                t[t.size() / 2], t.front(), t.back(), static_cast<long long>(over), t.size(), kLimitMs);
    for (size_t i = 0; i < c.launchesMs.size(); ++i)
        std::printf("%s%.0f", i ? " " : "", c.launchesMs[i]);
    std::printf(")\n");
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int entries = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    const int launches = argc > 2 ? qMax(1, QString::fromLocal8Bit(argv[2]).toInt()) : 9;
    // Without a folder, a temporary one, removed at the end unless KV_BENCH_KEEP is set.
    std::optional<QTemporaryDir> temp;
    if (argc <= 3) {
        temp.emplace(QDir::tempPath() + QStringLiteral("/kvstart-XXXXXX"));
        temp->setAutoRemove(!qEnvironmentVariableIsSet("KV_BENCH_KEEP"));
        if (!temp->autoRemove())
            std::printf("databases and settings kept in %s\n", qPrintable(temp->path()));
    }
    const QString root = temp ? temp->path() : QFileInfo(QString::fromLocal8Bit(argv[3])).absoluteFilePath();

    std::vector<Company> companies;
    for (const int n : {entries, 1000})
        companies.push_back({n, QDir(root).filePath(QStringLiteral("start-%1").arg(n)), {}});
    for (const Company &c : companies) {
        if (!QFileInfo::exists(c.path()) && !make(c)) {
            std::fprintf(stderr, "could not make %s\n", qPrintable(c.path()));
            return 1;
        }
    }
    // The first launch of each reads the files into the system's cache and writes what a first
    // start writes to the settings.
    for (const Company &c : companies) {
        if (launch(c) < 0)
            return 1;
    }
    const QString platform = companies.front().environment().value(QStringLiteral("QT_QPA_PLATFORM"));
    std::printf("start to the first list screen of %s (%s platform), %d launches of each database in turn\n",
                qPrintable(program()), qPrintable(platform), launches);
    std::printf("  load before: %s\n", qPrintable(loadAverage()));
    for (int i = 0; i < launches; ++i) {
        for (Company &c : companies) {
            const double ms = launch(c);
            if (ms < 0)
                return 1;
            c.launchesMs.push_back(ms);
        }
    }
    for (const Company &c : companies)
        report(c);
    std::printf("  load after:  %s\n", qPrintable(loadAverage()));
    return 0;
}
