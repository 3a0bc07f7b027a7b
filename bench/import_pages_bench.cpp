// How the contractor import reads whole populations of lines written in Windows-1250 and
// ISO-8859-2: which files it asks about, which it reads in the other page without a word, and which
// lines it leaves out or stores garbled.
//
//   bench_import_pages [what] [word list] [names]
//     what: all (the default), words, czech, foreign, rows, samples
//     word list: /usr/share/dict/polish (the Debian package wpolish); names: bench/import_names.txt
//
// Populations, each in both pages:
//   words    every form of the word list as a line of a contractor file: `Firma „form”;x`, the same
//            in capitals, and amid the 17 fields of a contractor. Each line alone as a file (its page
//            found), and all of them as one file read in its page.
//   czech    Czech and Slovak names (first name and surname), towns and streets, in capitals and as
//            written: each alone as a file, and all as one file read in its page.
//   foreign  Slovene, Croatian, Serbian, Romanian, Albanian and Hungarian names, towns and streets:
//            each alone, each language as one file, and each name among 1, 2, 4 and 9 Polish rows,
//            with and without a byte that tells the pages apart.
//   rows     files of 10,000 generated Polish contractors of 17 fields (as written, in capitals, in
//            quotes), three of each.
//   samples  the sample files of the import's tests.
//
// Figures: files; files asked about (the page in doubt); files found without a word in another
// page that reads them otherwise, and their lines stored other than written or left out as found; lines left out where the
// file is read in its page (as found, or as the user chooses it).
//
// Run with QT_QPA_PLATFORM=offscreen.
#include "admin/contractor_import.h"
#include "admin/import_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace kv;
using admin::ImportEncoding;

namespace {

constexpr int kExamples = 8;

struct Page {
    const char *codec;
    ImportEncoding encoding;
};
const Page kPages[] = {{"windows-1250", ImportEncoding::Windows1250}, {"ISO-8859-2", ImportEncoding::Iso88592}};

// A file of lines and the first field of each as written.
struct TestFile {
    QByteArray bytes;
    QStringList names;
};

struct Tally {
    qint64 files = 0;
    qint64 lines = 0;
    qint64 asked = 0;
    qint64 otherPage = 0;  // found in the other page (or UTF-8) without a word
    qint64 garbledFound = 0;
    qint64 leftOutFound = 0;
    qint64 leftOutChosen = 0;
    QStringList examples[4];  // asked, other page, garbled or left out as found, left out as chosen
    void add(const Tally &t)
    {
        files += t.files;
        lines += t.lines;
        asked += t.asked;
        otherPage += t.otherPage;
        garbledFound += t.garbledFound;
        leftOutFound += t.leftOutFound;
        leftOutChosen += t.leftOutChosen;
        for (int i = 0; i < 4; ++i) {
            for (const QString &e : t.examples[i]) {
                if (examples[i].size() < kExamples)
                    examples[i] << e;
            }
        }
    }
    void example(int kind, const QString &text)
    {
        if (examples[kind].size() < kExamples)
            examples[kind] << text;
    }
};

admin::ImportEncodingFound found(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return admin::findImportEncoding(buffer);
}

// The first field of each row read, by the row's line.
QHash<int, QString> simulate(QByteArray bytes, ImportEncoding encoding)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QHash<int, QString> rows;
    admin::SimulationHooks hooks;
    hooks.rowAdded = [&rows](const admin::ImportRow &row) { rows.insert(row.line, row.cells.at(0)); };
    admin::Symulacja(buffer, encoding, QStringLiteral(";"), hooks);
    return rows;
}

// Judges one file written in `page`: found, read as found (unless asked about) and read in its page.
void judge(const TestFile &file, const Page &page, Tally &tally, bool chosen = true)
{
    ++tally.files;
    tally.lines += file.names.size();
    const admin::ImportEncodingFound f = found(file.bytes);
    const QString first = file.names.value(0);
    if (f.doubtful) {
        ++tally.asked;
        tally.example(0, first);
    } else {
        // Read in the page found; where that is its page, the lines read as below. Another page
        // counts where it reads the file otherwise (ASCII reads alike in all).
        if (f.encoding != page.encoding) {
            const QHash<int, QString> rows = simulate(file.bytes, f.encoding);
            qint64 wrong = 0;
            for (int i = 0; i < file.names.size(); ++i) {
                const auto row = rows.find(i + 1);
                if (row == rows.end()) {
                    ++tally.leftOutFound;
                    ++wrong;
                    tally.example(2, file.names.at(i) + QStringLiteral(" (pominięty)"));
                } else if (*row != file.names.at(i)) {
                    ++tally.garbledFound;
                    ++wrong;
                    tally.example(2, *row);
                }
            }
            if (wrong > 0) {
                ++tally.otherPage;
                tally.example(1, first + QStringLiteral(" (") + admin::importEncodingName(f.encoding) + u')');
            }
        }
    }
    if (!chosen)
        return;
    const QHash<int, QString> rows = simulate(file.bytes, page.encoding);
    for (int i = 0; i < file.names.size(); ++i) {
        if (!rows.contains(i + 1)) {
            ++tally.leftOutChosen;
            tally.example(3, file.names.at(i));
        }
    }
}

// Each line alone as a file: its page found and the line read in the page found; the lines
// together as one file read in its page (where the found page is the page, the line alone reads as
// it does in the whole file). On `threads` threads.
Tally judgeLines(const QStringList &lines, const QStringList &names, const Page &page, int threads = 3)
{
    QStringEncoder encoder(page.codec);
    std::vector<QByteArray> encoded;
    encoded.reserve(std::size_t(lines.size()));
    QByteArray whole;
    for (const QString &line : lines) {
        encoded.push_back(encoder.encode(line + QStringLiteral("\r\n")));
        whole += encoded.back();
    }
    std::vector<Tally> tallies(static_cast<std::size_t>(threads));
    std::atomic<qsizetype> next{0};
    const auto work = [&](int t) {
        Tally &tally = tallies[std::size_t(t)];
        while (true) {
            const qsizetype from = next.fetch_add(1024);
            if (from >= lines.size())
                return;
            for (qsizetype i = from; i < std::min(from + 1024, lines.size()); ++i) {
                TestFile file{encoded[std::size_t(i)], {names.at(i)}};
                judge(file, page, tally, false);
            }
        }
    };
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work, t);
    work(0);
    for (std::thread &th : pool)
        th.join();
    Tally all;
    for (const Tally &t : tallies)
        all.add(t);
    // The whole file in its page: every line left out is counted.
    const QHash<int, QString> rows = simulate(whole, page.encoding);
    for (int i = 0; i < names.size(); ++i) {
        if (!rows.contains(i + 1)) {
            ++all.leftOutChosen;
            all.example(3, names.at(i));
        }
    }
    return all;
}

void print(const char *what, const Page &page, const Tally &t)
{
    std::printf("%-44s %-12s files %8lld lines %8lld | asked %6lld | other page %5lld | as found: garbled %6lld left out %6lld | in its page: left out %6lld\n",
                what, page.codec, static_cast<long long>(t.files), static_cast<long long>(t.lines),
                static_cast<long long>(t.asked), static_cast<long long>(t.otherPage), static_cast<long long>(t.garbledFound),
                static_cast<long long>(t.leftOutFound), static_cast<long long>(t.leftOutChosen));
    static const char *kinds[] = {"asked", "other page", "as found", "left out"};
    for (int i = 0; i < 4; ++i) {
        if (!t.examples[i].isEmpty())
            std::printf("    %s: %s\n", kinds[i], qPrintable(t.examples[i].join(QStringLiteral(" | "))));
    }
    std::fflush(stdout);
}

// ---- the populations ----

QHash<QString, QStringList> readNames(const QString &path)
{
    QHash<QString, QStringList> sections;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot be read\n", qPrintable(path));
        std::exit(2);
    }
    QString section;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(u'\n')) {
        const QString l = line.trimmed();
        if (l.isEmpty() || l.startsWith(u'#'))
            continue;
        if (l.startsWith(u'[') && l.endsWith(u']'))
            section = l.mid(1, l.size() - 2);
        else
            sections[section] << l;
    }
    return sections;
}

QStringList readWords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot be read (install wpolish)\n", qPrintable(path));
        std::exit(2);
    }
    return QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QString capitalized(const QString &word) { return word.left(1).toUpper() + word.mid(1); }

// ISO-8859-2 has no „ ”: an office writing in it quotes with ".
QString quotesOf(const Page &page, const QString &text)
{
    if (page.encoding == ImportEncoding::Windows1250)
        return text;
    return QString(text).replace(u'„', u'"').replace(u'”', u'"');
}

// The other 16 fields of a contractor, as an office writes them.
QString otherFields(int i, const QStringList &towns, const QString &street)
{
    const QString town = towns.at(i % towns.size());
    return QStringLiteral(";F%1;%2;%3-%4;%5;ul. %6;%7;%8;+48 22 %9;;PKO BP;%10;14;biuro%1@firma.pl;www.firma%1.pl;;N%1")
        .arg(i % 10000)
        .arg(town.left(3).toUpper())
        .arg(i % 99, 2, 10, QLatin1Char('0'))
        .arg(i % 999, 3, 10, QLatin1Char('0'))
        .arg(town, street)
        .arg(i % 200 + 1)
        .arg(qint64(i) * 7919 % 9999999999LL, 10, 10, QLatin1Char('0'))
        .arg(1000000 + i)
        .arg(QStringLiteral("12 3456 7890 %1").arg(i));
}

void words(const QString &path, const QHash<QString, QStringList> &names)
{
    const QStringList forms = readWords(path);
    const QStringList &towns = names.value(QStringLiteral("polish-town"));
    const QString nameHeader = admin::contractorImportColumns().at(0).header;
    for (const Page &page : kPages) {
        // Only the forms a page writes.
        QStringList lines;
        QStringList firsts;
        QStringEncoder probe(page.codec);
        for (const QString &form : forms) {
            probe.encode(form);
            if (probe.hasError()) {
                probe.resetState();
                continue;
            }
            lines << quotesOf(page, QStringLiteral("Firma „") + form + QStringLiteral("”;x"));
            // as the cell keeps it: a quote ending the field is dropped
            firsts << admin::ImportKomorki(nameHeader, quotesOf(page, QStringLiteral("Firma „") + form + u'”'));
        }
        QElapsedTimer timer;
        timer.start();
        print(page.encoding == ImportEncoding::Windows1250 ? "word list: Firma „form”;x" : "word list: Firma \"form\";x", page, judgeLines(lines, firsts, page));
        for (QString &line : lines)
            line = line.toUpper();
        for (QString &first : firsts)
            first = first.toUpper();
        print(page.encoding == ImportEncoding::Windows1250 ? "word list: FIRMA „FORM”;X" : "word list: FIRMA \"FORM\";X", page, judgeLines(lines, firsts, page));
        lines.clear();
        firsts.clear();
        int i = 0;
        for (const QString &form : forms) {
            probe.encode(form);
            if (probe.hasError()) {
                probe.resetState();
                continue;
            }
            const QString name = quotesOf(page, QStringLiteral("PPHU „") + capitalized(form) + QStringLiteral("” s.c."));
            lines << u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"' + otherFields(i++, towns, capitalized(form));
            firsts << name;
        }
        print("word list: 17 fields, PPHU „Form” s.c.", page, judgeLines(lines, firsts, page));
        std::printf("    (%.0f s)\n", double(timer.elapsed()) / 1000);
    }
}

QString feminine(const QString &surname)
{
    if (surname.endsWith(u'ý'))
        return surname.left(surname.size() - 1) + u'á';
    if (surname.endsWith(u'í') || surname.endsWith(u'ú'))
        return surname;
    if (surname.endsWith(QStringLiteral("ek")))
        return surname.left(surname.size() - 2) + QStringLiteral("ková");
    if (surname.endsWith(QStringLiteral("ec")))
        return surname.left(surname.size() - 2) + QStringLiteral("cová");
    if (surname.endsWith(u'a') || surname.endsWith(u'o'))
        return surname.left(surname.size() - 1) + QStringLiteral("ová");
    return surname + QStringLiteral("ová");
}

QStringList czechNames(const QHash<QString, QStringList> &names)
{
    const QStringList &male = names.value(QStringLiteral("czech-male"));
    const QStringList &female = names.value(QStringLiteral("czech-female"));
    const QStringList &surnames = names.value(QStringLiteral("czech-surname"));
    QStringList all;
    for (int s = 0; s < surnames.size(); ++s) {
        for (int t = 0; t < 4; ++t) {
            all << male.at((s * 3 + t * 17) % male.size()) + u' ' + surnames.at(s);
            all << female.at((s * 5 + t * 13) % female.size()) + u' ' + feminine(surnames.at(s));
            // as a form fills it, the surname unchanged
            if (t == 0)
                all << female.at((s * 7) % female.size()) + u' ' + surnames.at(s);
        }
    }
    all += names.value(QStringLiteral("czech-town"));
    int n = 0;
    for (const QString &street : names.value(QStringLiteral("czech-street"))) {
        for (int k = 0; k < 3; ++k)
            all << street + u' ' + QString::number((n++ * 37) % 150 + 1);
    }
    all.removeDuplicates();
    return all;
}

void czech(const QHash<QString, QStringList> &names)
{
    const QStringList all = czechNames(names);
    for (const Page &page : kPages) {
        for (const bool capitals : {true, false}) {
            QStringList lines;
            QStringList firsts;
            for (const QString &name : all) {
                const QString n = capitals ? name.toUpper() : name;
                lines << n + QStringLiteral(";CZ");
                firsts << n;
            }
            print(capitals ? "Czech and Slovak names, capitals" : "Czech and Slovak names, as written", page,
                  judgeLines(lines, firsts, page, 2));
        }
        // ten names a file, in capitals
        Tally files;
        for (int from = 0; from + 10 <= all.size(); from += 10) {
            TestFile file;
            QString text;
            for (int i = from; i < from + 10; ++i) {
                text += all.at(i).toUpper() + QStringLiteral(";CZ\r\n");
                file.names << all.at(i).toUpper();
            }
            file.bytes = QStringEncoder(page.codec).encode(text);
            judge(file, page, files);
        }
        print("Czech and Slovak names, capitals, 10 a file", page, files);
        files = Tally();
        for (int from = 0; from + 10 <= all.size(); from += 10) {
            TestFile file;
            QString text;
            for (int i = from; i < from + 10; ++i) {
                text += all.at(i) + QStringLiteral(";CZ\r\n");
                file.names << all.at(i);
            }
            file.bytes = QStringEncoder(page.codec).encode(text);
            judge(file, page, files);
        }
        print("Czech and Slovak names, as written, 10 a file", page, files);
    }
}

// Polish contractor rows with no byte the pages read otherwise, and with one.
const QStringList kPolishPlain{
    QStringLiteral("Przedsiębiorstwo Budowlane Nowak"), QStringLiteral("Hurtownia Owoców Kowalczyk"),
    QStringLiteral("Usługi Transportowe Bełchatów"),   QStringLiteral("Zakład Stolarski Wójcik"),
    QStringLiteral("Piekarnia Pod Kłosem"),            QStringLiteral("Kancelaria Notarialna Lewandowska"),
    QStringLiteral("Biuro Rachunkowe Mazur"),          QStringLiteral("Drukarnia Offsetowa Kamińska"),
    QStringLiteral("Apteka Centralna"),                QStringLiteral("Firma Handlowa Zielińscy"),
};
const QStringList kPolishTelling{
    QStringLiteral("Hurtownia Mięsna Zając"),   QStringLiteral("Gąska i Syn"),          QStringLiteral("MĄCZNY MŁYN"),
    QStringLiteral("Świętokrzyska Spółdzielnia"), QStringLiteral("Źródło Sp. z o.o."), QStringLiteral("Piekarnia Wąsowicz"),
    QStringLiteral("Zakład Usług Leśnych"),     QStringLiteral("Gwoździe Ślązak"),      QStringLiteral("Dąbrowa Górnicza Serwis"),
    QStringLiteral("Sklep Wiśnia"),
};

void foreign(const QHash<QString, QStringList> &names)
{
    const char *languages[] = {"slovene", "croatian", "serbian", "romanian", "albanian", "hungarian"};
    for (const Page &page : kPages) {
        QStringEncoder encoder(page.codec);
        const auto fileOf = [&encoder](const QStringList &rows) {
            TestFile file;
            QString text;
            for (const QString &row : rows) {
                text += row + QStringLiteral(";;;1000;x\r\n");
                file.names << row;
            }
            file.bytes = encoder.encode(text);
            return file;
        };
        for (const char *language : languages) {
            const QStringList &list = names.value(QString::fromLatin1(language));
            Tally alone;
            for (const QString &name : list)
                judge(fileOf({name}), page, alone);
            print((std::string(language) + ": each alone").c_str(), page, alone);
            Tally capitals;
            for (const QString &name : list)
                judge(fileOf({name.toUpper()}), page, capitals);
            print((std::string(language) + ": each alone, capitals").c_str(), page, capitals);
            Tally whole;
            judge(fileOf(list), page, whole);
            for (int from = 0; from < list.size(); from += 8)
                judge(fileOf(list.mid(from, 8)), page, whole);
            print((std::string(language) + ": the whole list, 8 a file").c_str(), page, whole);
            for (const QStringList *polish : {&kPolishPlain, &kPolishTelling}) {
                Tally among;
                int k = 0;
                for (const QString &name : list) {
                    for (const int rows : {1, 2, 4, 9}) {
                        QStringList file;
                        for (int i = 0; i < rows; ++i)
                            file << polish->at((k + i) % polish->size());
                        file.insert(rows / 2, name);
                        ++k;
                        judge(fileOf(file), page, among);
                    }
                }
                print((std::string(language) + (polish == &kPolishPlain ? ": among plain Polish rows" : ": among telling Polish rows")).c_str(),
                      page, among);
            }
        }
    }
}

void rows(const QString &path, const QHash<QString, QStringList> &names)
{
    const QStringList forms = readWords(path);
    const QStringList &towns = names.value(QStringLiteral("polish-town"));
    for (const Page &page : kPages) {
        QStringEncoder probe(page.codec);
        const auto writable = [&probe](const QString &text) {
            probe.encode(text);
            const bool ok = !probe.hasError();
            probe.resetState();
            return ok;
        };
        Tally all[3];
        for (int seed = 1; seed <= 3; ++seed) {
            for (int style = 0; style < 3; ++style) {
                std::mt19937 random(std::uint32_t(seed * 7 + style));
                std::uniform_int_distribution<qsizetype> pick(0, forms.size() - 1);
                const auto form = [&] {
                    while (true) {
                        const QString f = forms.at(pick(random));
                        if (writable(f))
                            return capitalized(f);
                    }
                };
                TestFile file;
                QString text;
                for (int i = 0; i < 10000; ++i) {
                    QString name;
                    switch (random() % 5) {
                    case 0: name = quotesOf(page, QStringLiteral("PPHU „") + form() + QStringLiteral("” s.c.")); break;
                    case 1: name = form() + QStringLiteral(" Sp. z o.o."); break;
                    case 2: name = QStringLiteral("Przedsiębiorstwo ") + form() + u' ' + form(); break;
                    case 3: name = form() + u' ' + form(); break;
                    default: name = QStringLiteral("Zakład ") + form() + QStringLiteral(" S.A."); break;
                    }
                    if (style == 1)
                        name = name.toUpper();
                    QString fields = otherFields(i, towns, form());
                    // the remarks quote a word, as an office notes a supplier's brand
                    fields.insert(fields.lastIndexOf(u';'), quotesOf(page, QStringLiteral("Dostawca „") + form() + u'”'));
                    if (style == 1)
                        fields = fields.toUpper();
                    const QString cell = style == 2 ? u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"' : name;
                    text += cell + fields + QStringLiteral("\r\n");
                    file.names << name;
                }
                file.bytes = QStringEncoder(page.codec).encode(text);
                judge(file, page, all[style]);
            }
        }
        print("10,000 Polish rows, as written", page, all[0]);
        print("10,000 Polish rows, capitals", page, all[1]);
        print("10,000 Polish rows, names in quotes", page, all[2]);
    }
}

void samples(const QString &folder)
{
    const struct {
        const char *file;
        const Page &page;
    } files[] = {{"dolezal.iso-8859-2.csv", kPages[1]},
                 {"mikulas.iso-8859-2.csv", kPages[1]},
                 {"zajac_dvorak.windows-1250.csv", kPages[0]},
                 {"zajac_szabo.windows-1250.csv", kPages[0]}};
    for (const auto &f : files) {
        QFile in(folder + u'/' + QString::fromLatin1(f.file));
        if (!in.open(QIODevice::ReadOnly))
            continue;
        TestFile file;
        file.bytes = in.readAll();
        for (const QString &line : QString(QStringDecoder(f.page.codec).decode(file.bytes)).split(u'\n', Qt::SkipEmptyParts))
            file.names << line.section(u';', 0, 0);
        Tally t;
        judge(file, f.page, t);
        print(f.file, f.page, t);
    }
    QFile forms(folder + QStringLiteral("/polish_forms.txt"));
    if (forms.open(QIODevice::ReadOnly)) {
        QStringList lines;
        QStringList firsts;
        for (const QString &form : QString::fromUtf8(forms.readAll()).split(u'\n', Qt::SkipEmptyParts)) {
            lines << u'"' + form + QStringLiteral("\";x");
            firsts << form;
        }
        for (const Page &page : kPages)
            print("polish_forms.txt, \"form\";x", page, judgeLines(lines, firsts, page, 1));
    }
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString what = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("all");
    const QString words = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("/usr/share/dict/polish");
    const QString namesPath = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral(KV_BENCH_SOURCE "/import_names.txt");
    const QHash<QString, QStringList> names = readNames(namesPath);
    const bool all = what == QStringLiteral("all");
    if (all || what == QStringLiteral("samples"))
        samples(QStringLiteral(KV_BENCH_SOURCE "/../tests/admin/import"));
    if (all || what == QStringLiteral("czech"))
        czech(names);
    if (all || what == QStringLiteral("foreign"))
        foreign(names);
    if (all || what == QStringLiteral("rows"))
        rows(words, names);
    if (all || what == QStringLiteral("words"))
        ::words(words, names);
    return 0;
}
