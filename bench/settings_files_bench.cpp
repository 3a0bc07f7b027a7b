// Reads and writes the files around the database when they have grown large.
//   bench_settingsfiles [sections] [values]    (default 100000 sections, 40000 values)
// The error log: "Error.log" of `sections` reports, read section by section and then one more
// report written into it as the error dialog writes it. The settings store: one key of
// `values` values, read by a fresh store and then looked up one by one.
// Everything is written under a temporary folder that XDG_STATE_HOME and XDG_CONFIG_HOME point to.
#include "core/error_report.h"
#include "platform/ini/ini_file.h"
#include "platform/settings/registry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace kv;

namespace {

// Nanoseconds divided by 1e9, so 2500000 ns comes back as 0.0025 s; the timer keeps running, which
// is why the callers restart it between steps.
double seconds(const QElapsedTimer &timer) { return timer.nsecsElapsed() / 1e9; }

// Creates the parent folders first, since QFile does not. The file closes on return, so its
// buffered bytes are handed over before the caller starts timing. A failed open or short write
// ends the whole run with status 1.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

void benchErrorLog(int sections)
{
    const QString path = core::errorLogPath();
    const QDateTime first(QDate(2024, 1, 1), QTime(8, 0));
    QByteArray log;
    for (int i = 0; i < sections; ++i) {
        // Names step by one second from 08:00:00, so the default 100000 sections end at 11:46:39
        // on 2 January. The Polish letters are UTF-8 bytes in hex, and the literal is split before
        // "d" and "cego" because d and c are hex digits the escape would otherwise swallow.
        log += "[" + first.addSecs(i).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")).toUtf8() + "]\n"
               "Program=Korvelin ver. 2.26.0\n"
               "\xC5\xB9r\xC3\xB3" "d\xC5\x82o=DAO.Recordset\n"
               "Numer=3021\n"
               "Obiekt=BaseConnect\n"
               "Opis=Brak bie\xC5\xBC\xC4\x85" "cego rekordu. [BaseConnect]\n\n";
    }
    writeFile(path, log);

    QElapsedTimer timer;
    timer.start();
    const qsizetype listed = ini::readSections(path).size();
    const double list = seconds(timer);

    // This time covers loading the document and then asking for the keys section by section. A
    // failed load leaves the name list empty, so the loop never touches the empty optional and
    // zeros are printed. The generated text has five keys a section, 500000 for the default.
    timer.restart();
    const std::optional<ini::IniDocument> doc = ini::IniDocument::load(path);
    const QStringList names = doc ? doc->sections() : QStringList();
    qsizetype keys = 0;
    for (const QString &name : names)
        keys += doc->keys(name).size();
    const double read = seconds(timer);

    core::ErrorReport report;
    report.procedure = QStringLiteral("BaseConnect");
    report.number = 3021;
    report.source = QStringLiteral("DAO.Recordset");
    report.description = QStringLiteral("Brak bieżącego rekordu. [BaseConnect]");
    // Restarted once the report is filled in, so only the write is timed. Half of 100000 sections
    // gives 50000 seconds, the name for 21:53:20 in the middle of the log.
    timer.restart();
    // The same second as a report already there: the new one takes the name " (2)".
    const bool written = core::WriteErrorLog(report, first.addSecs(sections / 2));
    const double added = seconds(timer);

    // Counted again outside the timed part: one added section turns 100000 into 100001. The size
    // printed next is also taken after the write.
    const QStringList after = ini::readSections(path);
    std::printf("Error.log: %d sections, %.1f MB\n", sections, QFileInfo(path).size() / 1e6);
    std::printf("  section names listed:            %.3f s (%lld sections)\n", list, static_cast<long long>(listed));
    std::printf("  read every section and its keys: %.3f s (%lld sections, %lld keys)\n", read,
                static_cast<long long>(names.size()), static_cast<long long>(keys));
    std::printf("  one report added:                %.3f s (%s, %lld sections after)\n", added,
                written ? "written" : "NOT WRITTEN", static_cast<long long>(after.size()));
}

// The JSON is built directly, so filling the store costs no measured time; the timings cover the
// first read, the lookups and one write.
void benchRegistry(int values)
{
    const QString key = QStringLiteral("SOFTWARE\\Dravik Software\\Welkar Firma\\Korvelin");
    const QString path = settings::Registry::defaultFilePath();
    // The file as the store writes it: one key after its parents, each naming its parent's place.
    QJsonArray entries;
    // -1 marks a key without a parent. The four parts of the path get parents -1, 0, 1 and 2, each
    // the index of the entry appended just before.
    qsizetype parent = -1;
    const QStringList parts = key.split(u'\\');
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QJsonObject entry{{QStringLiteral("name"), parts[i]}, {QStringLiteral("parent"), parent}};
        // Only the deepest key carries values; its parents are entries with a name and a parent.
        if (i == parts.size() - 1) {
            QJsonArray list;
            for (int v = 0; v < values; ++v)
                list.append(QJsonObject{{QStringLiteral("name"), QStringLiteral("Kolumna %1 width").arg(v)},
                                        {QStringLiteral("text"), QString::number(1000 + v)}});
            entry.insert(QStringLiteral("values"), list);
        }
        entries.append(entry);
        parent = i;
    }
    writeFile(path, QJsonDocument(QJsonObject{{QStringLiteral("format"), QStringLiteral("korvelin-registry")},
                                              {QStringLiteral("version"), 2},
                                              {QStringLiteral("keys"), entries}})
                        .toJson());

    // Started before the constructor, so the file's reading is counted whether it happens there or
    // in values().
    QElapsedTimer timer;
    timer.start();
    settings::Registry registry(path);
    const QList<settings::Registry::Value> all = registry.values(key);
    const double read = seconds(timer);

    timer.restart();
    // The names are asked for in capitals while the file holds "Kolumna 0 width", so the count
    // reaches the full number only when lookup ignores case.
    qsizetype found = 0;
    for (int v = 0; v < values; ++v)
        found += registry.value(key, QStringLiteral("KOLUMNA %1 WIDTH").arg(v)).has_value() ? 1 : 0;
    const double lookups = seconds(timer);

    // Value 0 is already in the file with the text "1000", so this times a replacement.
    timer.restart();
    const bool written = registry.setValue(key, QStringLiteral("Kolumna 0 width"), QStringLiteral("1"));
    const double write = seconds(timer);

    std::printf("registry.json: one key of %d values, %.1f MB\n", values, QFileInfo(path).size() / 1e6);
    std::printf("  read by a fresh store:           %.3f s (%lld values)\n", read, static_cast<long long>(all.size()));
    std::printf("  every value looked up by name:   %.3f s (%lld found)\n", lookups, static_cast<long long>(found));
    std::printf("  one value written:               %.3f s (%s)\n", write, written ? "written" : "NOT WRITTEN");
}

}  // namespace

int main(int argc, char **argv)
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    // Set before either benchmark asks for its default path; otherwise the generated files could
    // land on the user's own log and settings.
    qputenv("XDG_STATE_HOME", QFile::encodeName(dir.filePath(QStringLiteral("state"))));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(dir.filePath(QStringLiteral("config"))));
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int sections = args.size() > 1 ? args[1].toInt() : 100000;
    const int values = args.size() > 2 ? args[2].toInt() : 40000;
    // toInt() gives 0 for text that is no number, so "abc", "0" and "-5" all fall back to the
    // default.
    benchErrorLog(sections > 0 ? sections : 100000);
    benchRegistry(values > 0 ? values : 40000);
    return 0;
}
