// How the contractor import decides a file's encoding, on populations made here with a fixed seed:
// per class, the files read exactly, the rows stored garbled without a word, the rows left out,
// and the files asked or warned about; and the rows left out where the file's own encoding is
// chosen by hand.
//
//   bench_import_rule [tuning | held-out] [class] [word list]
//     tuning / held-out: two populations of the same classes, made of disjoint halves of every
//     list (names, words) and different seeds; the rule was shaped on the first, the figures to
//     report are those of the second (the default).
//     class: all (the default), utf8, signs, sheets, marks, utf16
//     word list: /usr/share/dict/polish (the Debian package wpolish)
//
// Classes:
//   utf8    UTF-8 rows with a Cyrillic or Greek letter pasted into a Latin name, CJK glued to
//           Latin letters, Hebrew, Greek, Azerbaijani, Turkish, Vietnamese (composed and
//           decomposed), Cyrillic, emoji and typographic signs; alone in a file and among Polish
//           rows.
//   signs   Windows-1250 and ISO-8859-2 rows with every sign of 0x80-0xBF the page writes, before,
//           after and between words of the Polish word list and of Slovak, Hungarian and German
//           names; alone and among Polish rows of the same page.
//   sheets  files as spreadsheets save them: CSV in UTF-8 with and without its mark, in
//           Windows-1250 and ISO-8859-2, quoted cells of several lines, CR line ends, "Unicode
//           text" (UTF-16LE after its mark, tabs).
//   marks   a DOS end-of-file mark at the file's end, amid a line, and at a line's start amid the
//           file before the rest of an older file.
//   utf16   damaged UTF-16: a byte lost or added, a stray CR or LF in a line, a zero byte before
//           the mark, UTF-16BE without a mark with CR LF ends.
//
// A file is told where it is asked about (the page in doubt) or the simulation names lines or says
// something of the file; a row is garbled in silence where it is stored otherwise than written
// in a file that was not told.
//
// Run with QT_QPA_PLATFORM=offscreen.
#include "admin/contractor_import.h"
#include "admin/import_file.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QStringEncoder>

#include <cstdio>
#include <functional>
#include <random>
#include <vector>

using namespace kv;
using admin::ImportEncoding;

namespace {

constexpr int kExamples = 6;

// A file and the rows it holds as written (the first field of each, by its line).
struct TestFile {
    QByteArray bytes;
    QHash<int, QString> rows;
    ImportEncoding encoding = ImportEncoding::Utf8;  // the file's own encoding
    QString separator = QStringLiteral(";");
};

struct Tally {
    qint64 files = 0;
    qint64 rows = 0;
    qint64 exact = 0;
    qint64 garbledSilent = 0;  // rows
    qint64 garbledTold = 0;    // rows
    qint64 leftOut = 0;        // rows, as found
    qint64 asked = 0;          // files
    qint64 warned = 0;         // files
    qint64 leftOutChosen = 0;  // rows, the file's own encoding chosen by hand
    QStringList examples[3];   // garbled in silence, left out, left out as chosen
    void example(int kind, const QString &text)
    {
        if (examples[kind].size() < kExamples)
            examples[kind] << text;
    }
};

struct Read {
    admin::ImportEncodingFound found;
    QHash<int, QString> rows;
    QString message;
};

Read read(const TestFile &file, const ImportEncoding *chosen)
{
    QByteArray bytes = file.bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Read r;
    r.found = admin::findImportEncoding(buffer);
    const ImportEncoding encoding = chosen ? *chosen : r.found.encoding;
    admin::SimulationHooks hooks;
    hooks.rowAdded = [&r](const admin::ImportRow &row) { r.rows.insert(row.line, row.cells.at(0)); };
    const admin::SimulationResult result = admin::Symulacja(buffer, encoding, file.separator, hooks);
    r.message = admin::skippedLinesMessage(result, encoding);
    return r;
}

void judge(const TestFile &file, Tally &t)
{
    ++t.files;
    t.rows += file.rows.size();
    const Read found = read(file, nullptr);
    const bool asked = found.found.doubtful;
    const bool told = asked || !found.message.isEmpty();
    if (asked) {
        ++t.asked;
    } else {
        t.warned += told ? 1 : 0;
        bool exact = true;
        for (auto row = file.rows.begin(); row != file.rows.end(); ++row) {
            const auto got = found.rows.find(row.key());
            if (got == found.rows.end()) {
                ++t.leftOut;
                exact = false;
                t.example(1, *row + QStringLiteral(" (") + admin::importEncodingName(found.found.encoding) + u')');
            } else if (*got != *row) {
                exact = false;
                if (told) {
                    ++t.garbledTold;
                } else {
                    ++t.garbledSilent;
                    t.example(0, *got + QStringLiteral(" for ") + *row + QStringLiteral(" (")
                                     + admin::importEncodingName(found.found.encoding) + u')');
                }
            }
        }
        t.exact += exact ? 1 : 0;
    }
    const Read chosen = read(file, &file.encoding);
    for (auto row = file.rows.begin(); row != file.rows.end(); ++row) {
        if (!chosen.rows.contains(row.key())) {
            ++t.leftOutChosen;
            t.example(2, *row);
        }
    }
}

void print(const QString &what, const Tally &t)
{
    std::printf("%-58s files %5lld rows %6lld | exact %5lld | garbled in silence %4lld (told %4lld) | left out %4lld | "
                "asked %4lld warned %4lld | chosen: left out %4lld\n",
                qPrintable(what), static_cast<long long>(t.files), static_cast<long long>(t.rows),
                static_cast<long long>(t.exact), static_cast<long long>(t.garbledSilent),
                static_cast<long long>(t.garbledTold), static_cast<long long>(t.leftOut),
                static_cast<long long>(t.asked), static_cast<long long>(t.warned),
                static_cast<long long>(t.leftOutChosen));
    static const char *kinds[] = {"garbled in silence", "left out", "left out as chosen"};
    for (int i = 0; i < 3; ++i) {
        if (!t.examples[i].isEmpty())
            std::printf("    %s: %s\n", kinds[i], qPrintable(t.examples[i].join(QStringLiteral(" | "))));
    }
    std::fflush(stdout);
}

// ---- the lists the populations are made of: each split in two halves, one for each set ----

bool g_heldOut = true;
std::mt19937 g_random;

QStringList half(const QStringList &list)
{
    QStringList h;
    for (qsizetype i = g_heldOut ? 1 : 0; i < list.size(); i += 2)
        h << list.at(i);
    return h;
}

QStringList split(const char *words) { return QString::fromUtf8(words).split(u'|'); }

QString pick(const QStringList &list)
{
    return list.at(qsizetype(g_random() % std::uint32_t(list.size())));
}

const QStringList kPolishFirst = split(
    "Anna|Piotr|Katarzyna|Krzysztof|Małgorzata|Andrzej|Agnieszka|Tomasz|Barbara|Paweł|Ewa|Michał|Elżbieta|Marcin|"
    "Zofia|Grzegorz|Joanna|Jerzy|Magdalena|Józef|Monika|Łukasz|Teresa|Wojciech|Danuta|Mateusz|Jadwiga|Dariusz|"
    "Beata|Rafał|Halina|Jacek|Irena|Zbigniew|Grażyna|Sławomir|Urszula|Bożena|Kamil|Jolanta");
const QStringList kPolishLast = split(
    "Nowak|Kowalski|Wiśniewski|Wójcik|Kowalczyk|Kamiński|Lewandowski|Zieliński|Szymański|Woźniak|Dąbrowski|"
    "Kozłowski|Jankowski|Mazur|Kwiatkowski|Krawczyk|Piotrowski|Grabowski|Nowakowski|Pawłowski|Michalski|Król|"
    "Wieczorek|Jabłoński|Wróbel|Nowicki|Majewski|Olszewski|Stępień|Malinowski|Jaworski|Adamczyk|Dudek|Nowacki|"
    "Pawlak|Górski|Witkowski|Walczak|Sikora|Baran|Rutkowski|Michalak|Szewczyk|Ostrowski|Tomaszewski|Pietrzak|"
    "Zalewski|Wróblewski|Jasiński|Zawadzki|Sadowski|Bąk|Chmielewski|Włodarczyk|Borkowski|Czarnecki|Sawicki|Sokołowski");
const QStringList kPolishTowns = split(
    "Warszawa|Kraków|Łódź|Wrocław|Poznań|Gdańsk|Szczecin|Bydgoszcz|Lublin|Białystok|Katowice|Gdynia|Częstochowa|"
    "Radom|Toruń|Sosnowiec|Rzeszów|Kielce|Gliwice|Zabrze|Olsztyn|Bielsko-Biała|Bytom|Zielona Góra|Rybnik|Ruda Śląska|"
    "Opole|Tychy|Gorzów Wielkopolski|Elbląg|Płock|Wałbrzych|Włocławek|Tarnów|Chorzów|Koszalin|Kalisz|Legnica|"
    "Grudziądz|Jaworzno|Słupsk|Jastrzębie-Zdrój|Nowy Sącz|Jelenia Góra|Siedlce|Mysłowice|Konin|Piotrków Trybunalski");
const QStringList kPolishTrades = split(
    "Usługi Budowlane|Hurtownia Spożywcza|Zakład Stolarski|Biuro Rachunkowe|Przedsiębiorstwo Handlowe|"
    "Sklep Wielobranżowy|Piekarnia|Kancelaria Radcy Prawnego|Warsztat Samochodowy|Drukarnia|Apteka|Transport Ciężarowy|"
    "Firma Sprzątająca|Pracownia Krawiecka|Gabinet Stomatologiczny|Usługi Ślusarskie|Hurtownia Elektryczna|"
    "Spółdzielnia Mleczarska|Zakład Pogrzebowy|Szkoła Językowa");

// A Polish contractor row: its name, then the other fields.
QString polishRow()
{
    const QString name = pick(half(kPolishTrades)) + u' ' + pick(half(kPolishFirst)) + u' ' + pick(half(kPolishLast));
    return name + QStringLiteral(";;;%1-%2;%3;ul. %4 %5")
                      .arg(g_random() % 99, 2, 10, QLatin1Char('0'))
                      .arg(g_random() % 999, 3, 10, QLatin1Char('0'))
                      .arg(pick(half(kPolishTowns)), pick(half(kPolishLast)))
                      .arg(g_random() % 120 + 1);
}

// A file of rows (their first fields as written), encoded.
TestFile fileOf(const QStringList &rows, ImportEncoding encoding, const char *codec, const QString &end = QStringLiteral("\r\n"),
                const QString &separator = QStringLiteral(";"))
{
    TestFile file;
    file.encoding = encoding;
    file.separator = separator;
    QString text;
    for (int i = 0; i < rows.size(); ++i) {
        text += rows.at(i) + end;
        QString name = rows.at(i).section(separator, 0, 0);
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2);
        file.rows.insert(i + 1, name);
    }
    file.bytes = QStringEncoder(codec).encode(text);
    return file;
}

// The row alone, and among 1, 3 and 9 Polish rows, into the two tallies.
void aloneAndAmong(const QString &row, ImportEncoding encoding, const char *codec, Tally &alone, Tally &among)
{
    judge(fileOf({row + QStringLiteral(";;;00-001;Warszawa")}, encoding, codec), alone);
    for (const int count : {1, 3, 9}) {
        QStringList rows;
        for (int i = 0; i < count; ++i)
            rows << polishRow();
        rows.insert(int(g_random() % std::uint32_t(count + 1)), row + QStringLiteral(";;;00-001;Warszawa"));
        judge(fileOf(rows, encoding, codec), among);
    }
}

// ---- UTF-8 ----

const QStringList kLookAlikes = split("a>а|e>е|o>о|p>р|c>с|x>х|y>у|i>і|j>ј|s>ѕ|K>К|M>М|H>Н|O>О|P>Р|C>С|T>Т|A>А|E>Е|B>В|o>ο|a>α|v>ν|i>ι|K>Κ|O>Ο");

QString withLookAlike(const QString &latin)
{
    for (int tries = 0; tries < 20; ++tries) {
        const QStringList pair = pick(kLookAlikes).split(u'>');
        const qsizetype at = latin.indexOf(pair.at(0));
        if (at >= 0)
            return latin.left(at) + pair.at(1) + latin.mid(at + 1);
    }
    return latin;
}

const QStringList kCjk = split("李|王|张|刘|陈|杨|黄|赵|吴|周|华为|东京|上海|北京|大阪|株式会社|有限公司|貿易|電子|汽车");
const QStringList kLatinWords = split("Li|Wang|Zhang|Chen|Trading|Import|Export|Tech|Group|Sp. z o.o.|Huawei|Global|Logistics|Electronics|Motors");
const QStringList kHebrew = split("שלום|תל אביב|ירושלים|חיפה|כהן|לוי|מזרחי|פרץ|ביטון|אברהם");
const QStringList kGreek = split("Αθήνα|Θεσσαλονίκη|Παπαδόπουλος|Γεωργίου|Ωμέγα|Άλφα|Δέλτα|Κωνσταντίνου|Νικολάου|Ελληνικά");
const QStringList kGreekUnits = split("5μm|10μF|200Ω|3π|λ=550nm|Δt|α-Tech|β-Pharm|μKontrol|Ω-Serwis");
const QStringList kAzerbaijani = split(
    "Məmmədov|Əliyev|Həsənov|Hüseynov|Quliyev|Rəhimov|Bakı Ticarət|Gəncə Tikinti|Sumqayıt Kimya|Şəkili|"
    "Nəsirov|Cəfərov|Ağayev|Qasımov|İsmayılov|Bağırov|Xəlilov|Abbasov|Vəliyev|Süleymanov");
const QStringList kTurkish = split(
    "Yılmaz|Kaya|Demir|Şahin|Çelik|Yıldız|Yıldırım|Öztürk|Aydın|Özdemir|Arslan|Doğan|Kılıç|Aslan|Çetin|"
    "Kara|Koç|Kurt|Özkan|Şimşek|İstanbul Gıda|Ankara Tekstil|İzmir Lojistik|Güneş Enerji|Ağaç İşleri");
const QStringList kVietnamese = split(
    "Nguyễn Văn An|Trần Thị Bình|Lê Hoàng Cường|Phạm Minh Đức|Hoàng Thu Hằng|Huỳnh Quốc Khánh|Phan Thanh Long|"
    "Vũ Ngọc Mai|Võ Đình Nam|Đặng Phương Oanh|Bùi Quang Phúc|Đỗ Hữu Quý|Hồ Xuân Sơn|Ngô Bảo Thư|Dương Tuấn Vũ|"
    "Lý Thị Yến|Công ty Thương mại Sài Gòn|Hà Nội Xuất nhập khẩu|Đà Nẵng Điện tử|Cần Thơ Thực phẩm");
const QStringList kCyrillic = split(
    "ТОВ Київ|ООО Москва|Шевченко|Коваленко|Бондаренко|Іванов|Петренко|Ткаченко|Кравченко|Олійник|"
    "АО Газпром|Новосибирск Трейд|Санкт-Петербург|Харків Сталь|Дніпро Агро|Львів Софт|Одеса Порт|Беларусь Калій|"
    "Минск Трактор|София Трейд");
const QStringList kSigns = split(
    "„Biuro”|«Serwis»|Firma™|Marka®|©2024|10–20|A—Z|…i inne|€ 100|½ etatu|№ 5|± 0,5 mm|20 °C|3 × 4|"
    "👍 Serwis|Kwiaciarnia 🌷|☎ 22 555|✓ sprawdzony|→ magazyn|Café “Noir”");

void utf8(const QString &set)
{
    const struct {
        const char *name;
        std::function<QString()> make;
    } classes[] = {
        {"look-alike letter in a Latin name", []() -> QString { return withLookAlike(pick(half(kPolishFirst)) + u' ' + pick(half(kPolishLast))); }},
        {"look-alike letter in a Latin word in capitals",
         []() -> QString { return withLookAlike(pick(half(kPolishLast)).toUpper() + QStringLiteral(" SP. Z O.O.")); }},
        {"CJK glued to Latin letters", []() -> QString {
             const QString cjk = pick(half(kCjk));
             const QString latin = pick(half(kLatinWords));
             return g_random() % 2 ? QString(latin + cjk + QStringLiteral(" Import")) : QString(cjk + latin);
         }},
        {"Hebrew, glued and alone", []() -> QString {
             return g_random() % 2 ? QString(QStringLiteral("Shalom") + pick(half(kHebrew)) + QStringLiteral(" Tours"))
                                   : QString(pick(half(kHebrew)) + QStringLiteral(" Ltd"));
         }},
        {"Greek words and units", []() -> QString {
             return g_random() % 2 ? pick(half(kGreek)) : QString(QStringLiteral("Filtry ") + pick(half(kGreekUnits)));
         }},
        {"Azerbaijani", []() -> QString { return pick(half(kAzerbaijani)) + QStringLiteral(" MMC"); }},
        {"Turkish", []() -> QString { return pick(half(kTurkish)) + QStringLiteral(" Ltd. Şti."); }},
        {"Vietnamese composed", []() -> QString { return pick(half(kVietnamese)).normalized(QString::NormalizationForm_C); }},
        {"Vietnamese decomposed", []() -> QString { return pick(half(kVietnamese)).normalized(QString::NormalizationForm_D); }},
        {"Cyrillic", []() -> QString { return pick(half(kCyrillic)); }},
        {"emoji and typographic signs", []() -> QString { return pick(half(kPolishLast)) + u' ' + pick(half(kSigns)); }},
    };
    for (const auto &c : classes) {
        Tally alone;
        Tally among;
        for (int i = 0; i < 120; ++i)
            aloneAndAmong(c.make(), ImportEncoding::Utf8, "UTF-8", alone, among);
        print(set + QStringLiteral(" UTF-8 ") + QString::fromLatin1(c.name) + QStringLiteral(", alone"), alone);
        print(set + QStringLiteral(" UTF-8 ") + QString::fromLatin1(c.name) + QStringLiteral(", among Polish rows"), among);
    }
}

// ---- 8-bit rows with signs ----

const QStringList kSlovak = split(
    "Ľubomír Šťastný|Jozef Kováč|Mária Horváthová|Ján Baláž|Zuzana Tóthová|Štefan Nagy|Ľudmila Vargová|"
    "Peter Molnár|Katarína Šimková|Dušan Lukáč|Veronika Krajčírová|Miroslav Šebo|Ľuboš Ďurica|Jana Kráľová|"
    "Marián Čech|Žaneta Poláková|Ondrej Kučera|Soňa Mikulášová|Igor Bartoš|Dagmar Ťažká|Trenčín|Žilina|Banská Bystrica|"
    "Košice|Prešov|Nitra|Liptovský Mikuláš|Poprad|Zvolen|Michalovce");
const QStringList kHungarian = split(
    "Nagy Lászlóné|Kovács Géza|Tóth Erzsébet|Szabó Ödön|Horváth Zsófia|Varga Tünde|Kiss Gyöngyi|Molnár Béla|"
    "Németh Ágnes|Farkas Ürög|Balogh Őrs|Papp Ildikó|Takács Csaba|Juhász Éva|Lakatos Győző|Mészáros Tímea|"
    "Oláh Szilárd|Simon Enikő|Rácz Dénes|Fekete Zoltán|Győr|Pécs|Székesfehérvár|Kecskemét|Nyíregyháza|Szombathely|"
    "Szolnok|Tatabánya|Hódmezővásárhely|Érd");
const QStringList kGerman = split(
    "Müller GmbH|Schröder & Söhne|Großhandel Weiß|Bäckerei Schäfer|Jürgen Köhler|Günther Krüger|Ärzte Hoffmann|"
    "Straßenbau König|Möbel Fuchs|Käserei Bürger|Lüdenscheid|Düsseldorf|Köln|München|Nürnberg|Würzburg|Göttingen|"
    "Lübeck|Saarbrücken|Osnabrück|Fleischerei Maß|Ölmühle Groß|Gärtnerei Brückner|Dörte Schütz|Björn Jäger|"
    "Uwe Günzel|Hörgeräte Stöß|Kühne + Nagel|Fußpflege Özil|Weißbier Bräu");

// Words of the Polish list a page writes, every `step`-th of the half.
QStringList polishWords(const QString &path, const char *codec)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: cannot be read (install wpolish)\n", qPrintable(path));
        std::exit(2);
    }
    const QStringList all = QString::fromUtf8(file.readAll()).split(u'\n', Qt::SkipEmptyParts);
    QStringList words;
    QStringEncoder probe(codec);
    // Words beyond ASCII only: the others read alike in every encoding.
    for (qsizetype i = g_heldOut ? 1 : 0; i < all.size(); i += 2 * 397) {
        const QString &w = all.at(i);
        if (std::all_of(w.begin(), w.end(), [](QChar c) { return c.unicode() < 0x80; }))
            continue;
        probe.encode(w);
        if (probe.hasError()) {
            probe.resetState();
            continue;
        }
        words << w;
    }
    return words;
}

// The signs of 0x80-0xBF a page writes (ISO-8859-2 writes none below 0xA0).
QStringList signsOf(const char *codec)
{
    QStringList signs;
    for (int b = 0x80; b <= 0xBF; ++b) {
        const QString c = QStringDecoder(codec).decode(QByteArray(1, char(b)));
        if (c.size() == 1 && !c.at(0).isLetter() && c.at(0).unicode() >= 0xA0 && c.at(0) != QChar(0xAD))
            signs << c;
    }
    return signs;
}

void signs(const QString &set, const QString &wordList)
{
    const struct {
        const char *codec;
        ImportEncoding encoding;
    } pages[] = {{"windows-1250", ImportEncoding::Windows1250}, {"ISO-8859-2", ImportEncoding::Iso88592}};
    for (const auto &page : pages) {
        const QStringList sources[] = {polishWords(wordList, page.codec), half(kSlovak), half(kHungarian), half(kGerman)};
        const char *sourceNames[] = {"Polish words", "Slovak names", "Hungarian names", "German names"};
        const QStringList pageSigns = signsOf(page.codec);
        for (int s = 0; s < 4; ++s) {
            QStringList words;
            for (const QString &w : sources[s]) {
                QStringEncoder probe(page.codec);
                probe.encode(w);
                if (!probe.hasError())
                    words << w;
            }
            const char *places[] = {"before", "after", "between"};
            for (int place = 0; place < 3; ++place) {
                Tally alone;
                Tally among;
                for (const QString &sign : pageSigns) {
                    for (int k = 0; k < (s == 0 ? 6 : 3); ++k) {
                        const QString word = pick(words);
                        const QString other = pick(words);
                        const QString text = place == 0 ? QString(QStringLiteral("Firma ") + sign + word)
                                           : place == 1 ? QString(QStringLiteral("Firma ") + word + sign)
                                                        : QString(word + u' ' + sign + u' ' + other);
                        // among Polish rows of the same page: rows of names the page writes
                        judge(fileOf({text + QStringLiteral(";x")}, page.encoding, page.codec), alone);
                        QStringList rows;
                        for (int i = 0; i < 3; ++i) {
                            QString row = polishRow();
                            QStringEncoder probe(page.codec);
                            probe.encode(row);
                            rows << (probe.hasError() ? QStringLiteral("Firma Nowak;x") : row);
                        }
                        rows.insert(int(g_random() % 4), text + QStringLiteral(";x"));
                        judge(fileOf(rows, page.encoding, page.codec), among);
                    }
                }
                const QString what = set + u' ' + QString::fromLatin1(page.codec) + QStringLiteral(" signs ")
                                     + QString::fromLatin1(places[place]) + u' ' + QString::fromLatin1(sourceNames[s]);
                print(what + QStringLiteral(", alone"), alone);
                print(what + QStringLiteral(", among Polish rows"), among);
            }
        }
    }
}

// ---- files as spreadsheets save them ----

void sheets(const QString &set)
{
    const auto rows = [](int count, bool quoted) {
        QStringList r;
        for (int i = 0; i < count; ++i) {
            QString row = polishRow();
            if (quoted) {
                const QStringList fields = row.split(u';');
                QStringList q;
                for (const QString &f : fields)
                    q << (f.isEmpty() ? f : u'"' + f + u'"');
                row = q.join(u';');
            }
            r << row;
        }
        return r;
    };
    Tally utf8;
    Tally utf8Mark;
    Tally windows;
    Tally iso;
    Tally crOnly;
    Tally unicode;
    Tally multiline;
    for (int i = 0; i < 60; ++i) {
        const int count = int(g_random() % 40) + 1;
        const QStringList plain = rows(count, false);
        const QStringList quoted = rows(count, true);
        judge(fileOf(quoted, ImportEncoding::Utf8, "UTF-8"), utf8);
        TestFile marked = fileOf(plain, ImportEncoding::Utf8, "UTF-8");
        marked.bytes.prepend("\xEF\xBB\xBF");
        judge(marked, utf8Mark);
        judge(fileOf(quoted, ImportEncoding::Windows1250, "windows-1250"), windows);
        judge(fileOf(plain, ImportEncoding::Iso88592, "ISO-8859-2"), iso);
        judge(fileOf(plain, ImportEncoding::Windows1250, "windows-1250", QStringLiteral("\r")), crOnly);
        QStringList tabbed;
        for (const QString &r : plain)
            tabbed << QString(r).replace(u';', u'\t');
        TestFile text = fileOf(tabbed, ImportEncoding::Utf16Le, "UTF-16LE", QStringLiteral("\r\n"), QStringLiteral("\t"));
        text.bytes.prepend("\xFF\xFE");
        judge(text, unicode);
        // a remark of two lines in a quoted cell: the row keeps its first line's number
        QStringList cells = rows(count, false);
        TestFile m;
        m.encoding = ImportEncoding::Windows1250;
        QString all;
        int line = 1;
        for (const QString &r : cells) {
            all += r + QStringLiteral(";\"Uwagi: dostawa w środę\r\nodbiór w piątek\"\r\n");
            m.rows.insert(line, r.section(u';', 0, 0));
            line += 2;
        }
        m.bytes = QStringEncoder("windows-1250").encode(all);
        judge(m, multiline);
    }
    print(set + QStringLiteral(" spreadsheet CSV, UTF-8, quoted cells"), utf8);
    print(set + QStringLiteral(" spreadsheet CSV, UTF-8 after its mark"), utf8Mark);
    print(set + QStringLiteral(" spreadsheet CSV, Windows-1250, quoted cells"), windows);
    print(set + QStringLiteral(" spreadsheet CSV, ISO-8859-2"), iso);
    print(set + QStringLiteral(" spreadsheet CSV, Windows-1250, CR line ends"), crOnly);
    print(set + QStringLiteral(" spreadsheet CSV, Windows-1250, cells of two lines"), multiline);
    print(set + QStringLiteral(" spreadsheet Unicode text (UTF-16LE, tabs)"), unicode);
}

// ---- the DOS end-of-file mark ----

void marks(const QString &set)
{
    Tally atEnd;
    Tally amidLine;
    Tally amidFile;
    for (int i = 0; i < 80; ++i) {
        const bool iso = g_random() % 2;
        const char *codec = iso ? "ISO-8859-2" : "windows-1250";
        const ImportEncoding encoding = iso ? ImportEncoding::Iso88592 : ImportEncoding::Windows1250;
        const int count = int(g_random() % 8) + 2;
        QStringList rows;
        for (int r = 0; r < count; ++r) {
            QString row = polishRow();
            QStringEncoder probe(codec);
            probe.encode(row);
            rows << (probe.hasError() ? QStringLiteral("Firma Nowak;x") : row);
        }
        TestFile end = fileOf(rows, encoding, codec);
        end.bytes += '\x1A';
        judge(end, atEnd);
        // an old conversion's mark for a letter it could not write, in a remark of one row: the row is
        // read with the mark in its remark, its name as written
        TestFile amid = fileOf(rows, encoding, codec);
        const int at = int(g_random() % std::uint32_t(count));
        qsizetype lineEnd = -1;
        for (int r = 0; r <= at; ++r)
            lineEnd = amid.bytes.indexOf("\r\n", lineEnd + 1);
        amid.bytes.insert(lineEnd, ";uwagi \x1A koniec");
        judge(amid, amidLine);
        // the rest of an older file after the mark: those rows are not the file's
        TestFile older = fileOf(rows, encoding, codec);
        const int keep = int(g_random() % std::uint32_t(count - 1)) + 1;
        qsizetype cut = -1;
        for (int r = 0; r < keep; ++r)
            cut = older.bytes.indexOf("\r\n", cut + 1) + 1;
        older.bytes.insert(cut, '\x1A');
        for (int r = keep + 1; r <= count; ++r)
            older.rows.remove(r);
        judge(older, amidFile);
    }
    print(set + QStringLiteral(" mark at the file's end"), atEnd);
    print(set + QStringLiteral(" mark amid a line"), amidLine);
    print(set + QStringLiteral(" mark at a line's start amid the file"), amidFile);
}

// ---- damaged UTF-16 ----

void utf16(const QString &set)
{
    Tally lost;
    Tally added;
    Tally strayEnd;
    Tally zeroBeforeMark;
    Tally beCrLf;
    for (int i = 0; i < 60; ++i) {
        const int count = int(g_random() % 30) + 3;
        QStringList rows;
        for (int r = 0; r < count; ++r)
            rows << polishRow();
        const bool le = g_random() % 2;
        const char *codec = le ? "UTF-16LE" : "UTF-16BE";
        const ImportEncoding encoding = le ? ImportEncoding::Utf16Le : ImportEncoding::Utf16Be;
        const QByteArray mark = le ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF");
        // a byte lost or added within a row: that row cannot be read as written
        const int damagedRow = int(g_random() % std::uint32_t(count)) + 1;
        TestFile file = fileOf(rows, encoding, codec);
        qsizetype at = 0;
        for (int r = 1; r < damagedRow; ++r)
            at = file.bytes.indexOf(QByteArray(QStringEncoder(codec).encode(QStringLiteral("\r\n"))), at) + 4;
        const qsizetype inRow = at + 2 * qsizetype(g_random() % 8) + 3;
        TestFile l = file;
        l.bytes.prepend(mark);
        l.bytes.remove(inRow + 2, 1);
        l.rows.remove(damagedRow);
        judge(l, lost);
        TestFile a = file;
        a.bytes.prepend(mark);
        a.bytes.insert(inRow + 2, 'x');
        a.rows.remove(damagedRow);
        judge(a, added);
        TestFile s = file;
        s.bytes.prepend(mark);
        s.bytes.insert(inRow + 2, g_random() % 2 ? '\r' : '\n');
        s.rows.remove(damagedRow);
        judge(s, strayEnd);
        TestFile z = file;
        z.bytes.prepend(QByteArray(1, '\0') + mark);
        judge(z, zeroBeforeMark);
        judge(fileOf(rows, ImportEncoding::Utf16Be, "UTF-16BE"), beCrLf);
    }
    print(set + QStringLiteral(" UTF-16 with a byte lost within a row (that row left out)"), lost);
    print(set + QStringLiteral(" UTF-16 with a byte added within a row (that row left out)"), added);
    print(set + QStringLiteral(" UTF-16 with a stray CR or LF within a row (that row left out)"), strayEnd);
    print(set + QStringLiteral(" UTF-16 with a zero byte before its mark"), zeroBeforeMark);
    print(set + QStringLiteral(" UTF-16BE without a mark, CR LF ends"), beCrLf);
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 3 && QByteArray(argv[1]) == "probe") {
        // bench_import_rule probe <codec> <text>: how one file of that text is found and read
        TestFile file = fileOf({QString::fromUtf8(argv[3])}, ImportEncoding::Utf8, argv[2]);
        const Read r = read(file, nullptr);
        std::printf("%s doubtful %d: %s\n%s\n", qPrintable(admin::importEncodingName(r.found.encoding)),
                    int(r.found.doubtful), qPrintable(r.rows.value(1)), qPrintable(r.message));
        return 0;
    }
    g_heldOut = !(argc > 1 && QByteArray(argv[1]) == "tuning");
    const QString what = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("all");
    const QString words = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("/usr/share/dict/polish");
    const QString set = g_heldOut ? QStringLiteral("[held-out]") : QStringLiteral("[tuning]");
    g_random.seed(g_heldOut ? 20250917u : 1u);
    const bool all = what == QStringLiteral("all");
    if (all || what == QStringLiteral("utf8"))
        utf8(set);
    if (all || what == QStringLiteral("signs"))
        signs(set, words);
    if (all || what == QStringLiteral("sheets"))
        sheets(set);
    if (all || what == QStringLiteral("marks"))
        marks(set);
    if (all || what == QStringLiteral("utf16"))
        utf16(set);
    return 0;
}
