/*
 * Adapts a report layout to the current run: headings, captions, hidden objects, calendar columns
 * and envelope geometry. RepFinishReport picks a branch by the layout name and passes the envelope
 * layouts to RepEnvelope, which leaves the work to readLabelFile when the format is the label
 * file. Changes to layout objects go through set(), so a missing object costs only its own step.
 * The order inside RepEnvelope matters: Box1 is sized first, the address is placed from its edges,
 * the feed and side shifts are worked out and applied to the address and the sender, and the box
 * itself moves last.
 */
#include "reports/finishing.h"

#include "core/base_db.h"
#include "platform/ini/ini_file.h"
#include "reports/report_helpers.h"
#include "reports/report_layout.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <exception>

namespace kv::reports {

namespace {

// Runs one setting; a layout that lacks its object, or a value the engine refuses, skips it.
template <class Step>
void set(Step step)
{
    // A step that holds several statements stops at the first one that throws, and what it did
    // before that stands. Changes that should not depend on each other therefore need a set() call
    // each.
    try {
        step();
    } catch (const std::exception &) {
        // The layout keeps what it had for that setting; the others are still made.
    }
}

bool among(const QString &name, std::initializer_list<const char *> names)
{
    for (const char *n : names) {
        if (name == QLatin1String(n))
            return true;
    }
    return false;
}

// Without a parameter list the result is an invalid QVariant, which code() turns into empty text.
QVariant param(const FinishContext &c, int position) { return c.params ? c.params->value(position) : QVariant(); }

QString paramText(const FinishContext &c, int position)
{
    // Positions count from 1, so the last valid one equals count(). This reads the parameter's
    // ValueText, not the value that param() returns.
    return c.params && position <= c.params->count() ? c.params->at(position).ValueText : QString();
}

QString code(const FinishContext &c, int position)
{
    // Missing and null values both become empty text, so a comparison such as code(c, 5) == u"N"
    // is simply false for them.
    const QVariant v = param(c, position);
    return v.isValid() && !v.isNull() ? v.toString() : QString();
}

double number(const FinishContext &c, int position)
{
    // Accepts a decimal comma: "2,5" gives 2.5. Empty or unreadable text gives 0, which the
    // callers treat as no shift.
    QString text = code(c, position);
    text.replace(u',', u'.');
    return text.toDouble();
}

void heading(ReportLayout &r, const QString &name)
{
    set([&] { r.object(QStringLiteral("ptyRejestr")).SetText(QStringLiteral("Rejestr: ") + name); });
}

void department(ReportLayout &r, const QString &caption)
{
    set([&] { r.object(QStringLiteral("kolPrzekazano")).SetText(caption); });
}

// The kind of the register chosen in parameter 1; nothing when none is chosen.
std::optional<QString> chosenRegisterKind(const FinishContext &c)
{
    // An absent, null, zero or negative id counts as no choice, as does a missing lookup callback.
    // The callers then use a caption that covers both directions.
    const QVariant v = param(c, 1);
    if (!v.isValid() || v.isNull() || v.toLongLong() <= 0 || !c.correspondenceRegisterKind)
        return std::nullopt;
    return c.correspondenceRegisterKind(qint32(v.toLongLong()));
}

void hidePostBookSums(ReportLayout &r)
{
    // Each name has its own set() call, so a layout that holds only some of these sums still hides
    // those it has.
    for (const char *name : {"sumWartosc1", "sumWartosc2", "sumWartoscP1", "sumWartoscP2", "sumWartoscR1", "sumWartoscR2",
                             "sumOplata1", "sumOplata2", "sumOplataP1", "sumOplataP2", "sumOplataR1", "sumOplataR2"})
        set([&] { r.object(QString::fromLatin1(name)).Suppress = true; });
}

QString day(const QDate &date) { return date.toString(QStringLiteral("dd.MM.yyyy")); }

// The one-day calendar of the registers view: a column for each register shown (seven at most,
// as many as the calendar rows carry), captioned with the register's name over the day, sharing
// the width the layout gives its register columns; the columns of no register are hidden.
// Without registers the first column stands alone under the day.
void registerColumns(ReportLayout &r, const QStringList &headers, const QString &dayCaption)
{
    // The caller runs this whole function as one set() step, so one missing column object ends it
    // and leaves the later columns as they were.
    const char *const days[] = {"Pn", "Wt", "Sr", "Cz", "Pt", "So", "Nd"};
    // 0 registers give 1 column, 3 give 3 and 9 give 7. The lower bound also keeps the division
    // below from dividing by zero.
    const qsizetype shown = std::clamp(headers.size(), qsizetype(1), qsizetype(std::size(days)));
    const report::ReportObject &first = r.object(QStringLiteral("kolPn"));
    const report::ReportObject &last = r.object(QStringLiteral("kolNd"));
    // The left edge and the width are taken before the loop, because the loop overwrites Left and
    // Width of the very objects that first and last refer to. With a span of 7000 and 3 registers
    // each column is 2333 wide.
    const double left = first.Left;
    const double width = std::floor((last.Left + last.Width - left) / double(shown));
    for (qsizetype i = 0; i < qsizetype(std::size(days)); ++i) {
        const QString name = QString::fromLatin1(days[i]);
        for (const QString &prefix : {QStringLiteral("kol"), QStringLiteral("txt")}) {
            report::ReportObject &o = r.object(prefix + name);
            o.Suppress = i >= shown;
            o.Left = left + double(i) * width;
            o.Width = width;
        }
        if (i < shown) {
            // Only the first line of a register name is used, so the caption stays at two lines.
            // With no registers, value() yields empty text for index 0 and the column shows the
            // day alone.
            const QString registerName = headers.value(i).section(QRegularExpression(QStringLiteral("[\\r\\n]")), 0, 0).trimmed();
            r.object(QStringLiteral("kol") + name)
                .SetText(registerName.isEmpty() ? dayCaption : registerName + u'\n' + dayCaption);
        }
    }
}

// Polish weekday names, Monday first, and the long date form.
const char *const kWeekdays[] = {"Poniedziałek", "Wtorek", "Środa", "Czwartek", "Piątek", "Sobota", "Niedziela"};
// A Polish date takes the month in the genitive: day 5 of month 3 reads "5 marca" and then the
// year.
const char *const kMonthsGenitive[] = {"stycznia", "lutego", "marca", "kwietnia", "maja", "czerwca", "lipca",
                                       "sierpnia", "września", "października", "listopada", "grudnia"};

QString longDate(const QDate &date)
{
    // The date must be valid: an invalid one has month 0 and would index before the array.
    // RepFinishReport checks this before it calls.
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(QString::fromUtf8(kMonthsGenitive[date.month() - 1])).arg(date.year());
}

}  // namespace

void RepFinishReport(const FinishContext &c, ReportLayout &r, const QString &t, const QString &action)
{
    // The first matching branch wins, and a name found in no branch only reaches the invalidate()
    // at the end. The heading comes either from a register name in the context or from the text of
    // parameter 1, depending on the layout.
    if (among(t, {"rapZADOK1", "rapZADOK2", "rapZADOK3", "rapZADOK4", "rapZADOK7", "rapZADOK8", "rapZADOK9", "rapZADOK10",
                  "rapZADOK11", "rapZADOK13", "rapZADOK14", "rapZADOK15"})) {
        heading(r, c.purchaseName);
    } else if (among(t, {"rapRPZAK1", "rapRPZAK2", "rapRPZAK3", "rapRPZAK4", "rapRPZAK7", "rapRPZAK8", "rapRPZAK9",
                         "rapRPZAK10", "rapRPZAK11", "rapRPZAK13", "rapRPZAK14", "rapRPZAK15", "rapZAKON1", "rapZAKON2",
                         "rapZAKON3", "rapZAKON4", "rapRPUPO1", "rapRPUPO2", "rapRPUPO3", "rapRPTER1", "rapRPTER2"})) {
        heading(r, paramText(c, 1));
    } else if (among(t, {"rapKVKOR1", "rapKVKOR2", "rapKVKOR5", "rapKVKOR6", "rapKVKOR8", "rapKVKOR14", "rapKVKOR16",
                         "rapKVKOR18"})) {
        heading(r, c.correspondenceName);
        // Kind "W" means received from; any other kind, an empty one included, is captioned as
        // passed on to.
        department(r, c.correspondenceKind == u"W" ? QStringLiteral("Otrzymano od") : QStringLiteral("Przekazano do [Oryginał/Kopia]"));
    } else if (t == u"rapKVKOR13") {
        heading(r, c.correspondenceName);
        department(r, c.correspondenceKind == u"W" ? QStringLiteral("Otrzymano od, nr dokumentu")
                                          : QStringLiteral("Przekazano do, nr dokumentu"));
    } else if (t == u"rapRPKOR13") {
        // The report is of the register chosen in parameter 1, not of the active one.
        heading(r, paramText(c, 1));
        const std::optional<QString> kind = chosenRegisterKind(c);
        department(r, !kind                ? QStringLiteral("Przekaz.do / Otrzym.od, nr dokumentu")
                      : *kind == u"W"      ? QStringLiteral("Otrzymano od, nr dokumentu")
                                           : QStringLiteral("Przekazano do, nr dokumentu"));
    } else if (among(t, {"rapKVKOR3", "rapKVKOR4", "rapKVKOR7", "rapKVKOR9", "rapKVKOR10", "rapKVKOR11", "rapKVKOR12",
                         "rapKVKOR15"})) {
        heading(r, c.correspondenceName);
        if (among(t, {"rapKVKOR3", "rapKVKOR9", "rapKVKOR15"})) {
            if (code(c, 5) == u"N")
                hidePostBookSums(r);
            // Parameter 6 is a number of lines at 300 twips each, so 4 gives a section height of
            // 1200. Empty or unreadable text converts to 0 and keeps the height of the layout.
            const int lines = code(c, 6).toInt();
            if (lines > 0)
                set([&] { r.section(QStringLiteral("Section3")).Height = lines * 300; });
        }
    } else if (among(t, {"rapRPKOR1", "rapRPKOR2", "rapRPKOR6", "rapRPKOR8", "rapRPKOR14", "rapRPKOR16"})) {
        heading(r, paramText(c, 1));
        const std::optional<QString> kind = chosenRegisterKind(c);
        department(r, !kind           ? QStringLiteral("Przekaz.do / Otrzym.od")
                      : *kind == u"W" ? QStringLiteral("Otrzymano od")
                                      : QStringLiteral("Przekazano do"));
    } else if (among(t, {"rapRPKOR3", "rapRPKOR4", "rapRPKOR5", "rapRPKOR7", "rapRPKOR9", "rapRPKOR11", "rapRPKOR12"})) {
        heading(r, paramText(c, 1));
        // These layouts carry the flag that hides the sums in parameter 9, while the rapKVKOR ones
        // above have it in parameter 5.
        if (among(t, {"rapRPKOR3", "rapRPKOR9"}) && code(c, 9) == u"N")
            hidePostBookSums(r);
    } else if (among(t, {"rapKVUPO1", "rapKVUPO2", "rapKVUPO3"})) {
        heading(r, c.otherName);
        department(r, c.otherForwarded ? QStringLiteral("Przekazano do") : QStringLiteral("Otrzymano od"));
    } else if (t == u"rapWIKON1") {
        for (const char *name : {"Section8", "Section10"})
            set([&] { r.section(QString::fromLatin1(name)).Suppress = true; });
    } else if (among(t, {"rapKOKON1", "rapKOPKO1", "rapKVDOK1"})) {
        RepEnvelope(c, r, t, action);
    } else if (t == u"rapPRTED1") {
        const QDate date = c.parRap2.toDate();
        heading(r, c.schedulerName);
        // More registers than the calendar rows carry: the printout says how many it holds.
        const qsizetype registers = c.calendarColumns.size();
        // With 9 registers this gives " (7 z 9 rejestrów)". The 7 has to stay equal to the number
        // of columns registerColumns can fill.
        const QString held = registers > 7 ? QStringLiteral(" (7 z %1 rejestrów)").arg(registers) : QString();
        set([&] { r.object(QStringLiteral("rapFiltr")).SetText(QStringLiteral("z dnia ") + day(date) + held); });
        // dayOfWeek() is 1 for Monday, hence the minus 1. An invalid date would give 0 and index
        // before the array, so it gets an empty caption instead.
        const QString dayCaption =
            date.isValid() ? QString::fromUtf8(kWeekdays[date.dayOfWeek() - 1]).toLower() + QStringLiteral(", ") + longDate(date)
                           : QString();
        set([&] { registerColumns(r, c.calendarColumns, dayCaption); });
    } else if (t == u"rapPRTER1") {
        // Parameter 2 of the report is the first of seven days, so the period ends six days later.
        // It has to be a Monday, because the captions below pair the weekday names, Monday first,
        // with first + n.
        const QDate first = c.parRap2.toDate();
        heading(r, c.schedulerName);
        set([&] {
            r.object(QStringLiteral("rapFiltr"))
                .SetText(QStringLiteral("za okres ") + day(first) + QStringLiteral(" - ") + day(first.addDays(6)));
        });
        const char *const captions[] = {"kolPn", "kolWt", "kolSr", "kolCz", "kolPt", "kolSo", "kolNd"};
        for (int n = 0; n < 7; ++n) {
            set([&] {
                r.object(QString::fromLatin1(captions[n]))
                    .SetText(QString::fromUtf8(kWeekdays[n]) + u' ' + day(first.addDays(n)));
            });
        }
    }
    r.invalidate();
}

std::optional<int> labelValue(const QString &text)
{
    // Only the first nine characters count, leading blanks included. Blank text returns nothing,
    // which leaves the setting alone, while text without a leading number returns 0, which is
    // applied.
    const QString value = text.left(9).trimmed();
    if (value.isEmpty())
        return std::nullopt;
    QString number;
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        // Reading stops at the first character that does not fit: a sign after the first place, a
        // second decimal mark or a unit. "12,5 mm" is read as 12.5.
        if (ch.isDigit() || ((ch == u'-' || ch == u'+') && i == 0) || ((ch == u'.' || ch == u',') && !number.contains(u'.')))
            number.append(ch == u',' ? QChar(u'.') : ch);
        else
            break;
    }
    const double parsed = number.toDouble();
    // 12.5 becomes 12 and 13.5 becomes 14. The clamp below then keeps the result in the 16-bit
    // range, so 40000 ends as 32767.
    const double rounded = std::nearbyint(parsed);  // halves to the even neighbour
    return int(std::clamp(rounded, -32768.0, 32767.0));
}

namespace {

// 209 mm, or about 11848.8 twips: the length within which an envelope is placed along the feed.
constexpr double kFeedWidth = 209 * 1440 / 25.4;  // twips
// 1440 / 25.4 rounded to two places, so a shift of 10 mm is 566.9 twips.
constexpr double kShiftTwipsPerMm = 56.69;

// Built-in envelopes: height and length in twips, paper size code, address font size.
struct EnvelopeFormat {
    const char *code;
    double height;
    double width;
    int paper;
    int fontSize;
};
// At 1440 twips to the inch, the "#10" entry is 4.125 inches high and 9.5 inches long. The codes
// are compared exactly with parameter 2.
const EnvelopeFormat kFormats[] = {
    {"#10", 5940, 13680, 20, 13},      {"DL", 6192, 12384, 27, 12},     {"B5", 9950.4, 14140.8, 34, 14},
    {"C5", 9158.4, 12931.2, 28, 14},   {"C6", 6465.6, 9172.8, 31, 12},  {"B6", 7056, 9936, 35, 14},
};

QString addressFormula(const QString &title, bool representative)
{
    // Starts and ends with a plus sign, so it may only stand between two operands; the last line
    // of the address must not be followed by it.
    const QString crlf = QStringLiteral(" + Chr(13) + Chr(10) + ");
    QString f;
    // The title goes into a quoted literal of the formula without escaping, so it must not contain
    // an apostrophe.
    if (!title.isEmpty())
        f += u'\'' + title + u'\'' + crlf;
    if (representative)
        f += QStringLiteral("{dao.Imie} + ' ' + {dao.Nazwisko}") + crlf;
    f += QStringLiteral("{dao.swkon.Nazwa}") + crlf;
    // The blank belongs to the street, so "Polna" and "5" give "Polna 5", while a number without a
    // street gives "5" with no leading blank.
    f += QStringLiteral("(if IsNull({dao.Ulica}) or {dao.Ulica} = '' then '' else {dao.Ulica} + ' ') + "
                        "(if IsNull({dao.NrDomu}) then '' else {dao.NrDomu})");
    f += crlf + QStringLiteral("{dao.Kod} + ' ' + {dao.Miejscowosc}");
    return f;
}

void readLabelFile(const FinishContext &c, ReportLayout &r)
{
    const QString path = QDir(c.dataFolder).filePath(QStringLiteral("etykieta.ini"));
    // A missing file and a failed load both end as an empty optional. The layout is then left as
    // it is, and the user is told if a message callback was given.
    const std::optional<ini::IniDocument> file = QFileInfo(path).isFile() ? ini::IniDocument::load(path) : std::nullopt;
    if (!file) {
        if (c.message)
            c.message(QStringLiteral("Parametry nie zostały odczytane. Brak dostępu lub pliku: ") + path +
                      QStringLiteral(" - sprawdź czy w folderze programu znaduje się plik etykieta.ini."));
        return;
    }
    // The fallback "0" is a real value for the settings below, so it sets a margin to 0. Only
    // blank text makes labelValue return nothing and skips the setting.
    const auto read = [&file](const char *section, const char *key) {
        return labelValue(file->value(QString::fromUtf8(section), QString::fromUtf8(key), QStringLiteral("0")));
    };
    // Whole millimetres to twips: 10 gives about 566.9. Font size, paper size and rotation are
    // used unconverted.
    const auto mm = [](int value) { return value * 1440 / 25.4; };
    if (const auto v = read("Margines strony", "Lewy"))
        set([&] { r.setLeftMargin(mm(*v)); });
    if (const auto v = read("Margines strony", "Prawy"))
        set([&] { r.setRightMargin(mm(*v)); });
    if (const auto v = read("Margines strony", "Gorny"))
        set([&] { r.setTopMargin(mm(*v)); });
    if (const auto v = read("Margines strony", "Dolny"))
        set([&] { r.setBottomMargin(mm(*v)); });
    if (const auto v = read("Margines napisu", "Gorny"))
        set([&] { r.object(QStringLiteral("adrAdres")).Top = mm(*v); });
    if (const auto v = read("Margines napisu", "Lewy"))
        set([&] { r.object(QStringLiteral("adrAdres")).Left = mm(*v); });
    if (const auto v = read("Czcionka", "Rozmiar"))
        set([&] { r.object(QStringLiteral("adrAdres")).Font.size = *v; });
    if (const auto v = read("Papier", "Rozmiar"))
        set([&] { r.setPaperSize(*v); });
    // Unlike the margins, a frame size of 0 or less is ignored, so the layout keeps its own frame.
    if (const auto v = read("Ramka napisu", "Szerokosc"); v && *v > 0)
        r.setRamkaSzer(mm(*v));
    if (const auto v = read("Ramka napisu", "Wysokosc"); v && *v > 0)
        r.setRamkaWys(mm(*v));
    if (const auto v = read("Rotacja", "Rotacja"))
        set([&] { r.object(QStringLiteral("adrAdres")).TextRotationAngle = *v; });
    for (const char *name : {"picLogo", "nagRap1", "nagRap2", "nagRap3", "nagDotyczy"})
        set([&] { r.object(QString::fromLatin1(name)).Suppress = true; });
}

}  // namespace

// Reads its choices from parameters 2 to 11: the format in 2, the feed and side position in 3 and
// 4, the sender in 5, the sender and address shifts in 6 and 7. The rest are switches and the
// title code. Steps run in sequence, and later ones rely on positions set by earlier ones.
void RepEnvelope(const FinishContext &c, ReportLayout &r, const QString &t, const QString &action)
{
    const auto obj = [&r](const char *name) -> report::ReportObject & { return r.object(QString::fromLatin1(name)); };
    // Both shifts stay 0 unless a step below works them out, so the sender and the box can add
    // them without a test.
    double feed = 0;  // S
    double page = 0;  // D
    set([&] {
        // The margins are cleared first, because the A4 box and the feed shift below subtract the
        // top and bottom margins from the feed length.
        r.setLeftMargin(0);
        r.setRightMargin(0);
        r.setTopMargin(0);
        r.setBottomMargin(0);
    });
    // The outline shows only in the preview. It is still sized when hidden, since its edges are
    // the reference for the positions below.
    if (action != u"Podglad")
        set([&] { obj("Box1").Suppress = true; });
    set([&] { obj("adrAdres").TextColor = 0; });

    const QString format = code(c, 2);
    bool knownFormat = false;
    for (const EnvelopeFormat &f : kFormats) {
        if (format != QLatin1String(f.code))
            continue;
        knownFormat = true;
        // Without "T" in parameter 8 the printer paper stays as it was, and only the box and the
        // font follow the envelope format.
        if (code(c, 8) == u"T")
            set([&] { r.setPaperSize(f.paper); });
        set([&] { obj("Box1").setBottom(f.height); });
        set([&] { obj("Box1").setRight(f.width); });
        set([&] { obj("adrAdres").Font.size = f.fontSize; });
    }
    // The box takes the width of the section and the full feed length, which leaves the feed step
    // below no room to shift.
    if (!knownFormat && format == u"A4") {
        set([&] { obj("Box1").setRight(r.section(QStringLiteral("Section2")).Width); });
        set([&] { obj("Box1").setBottom(kFeedWidth - r.TopMargin() - r.BottomMargin()); });
        set([&] { obj("adrAdres").Font.size = 16; });
    } else if (format == u"tasma62") {
        set([&] { r.setPaperSize(0); });
        set([&] { obj("adrAdres").Top = 200; });
        set([&] { obj("adrAdres").Left = 200; });
        set([&] { obj("adrAdres").Font.size = 11; });
        set([&] { obj("Box1").setBottom(2160); });
        set([&] { obj("Box1").setRight(3484.8); });
    } else if (format == u"plikini") {
        // The label file decides the rest of the geometry, so the title, shift and sender steps
        // are skipped. This early return is why invalidate() is called here as well.
        readLabelFile(c, r);
        r.invalidate();
        return;
    }

    const QString title = code(c, 11);
    const QString titleText = title == u"P" ? QStringLiteral("Sz.P.") : title == u"W" ? QStringLiteral("W.P.") : QString();
    // rapKOPKO1 gets a new formula even without a title, because the representative's name has to
    // be added. rapKOKON1 needs one only for a title, and rapKVDOK1 keeps the formula of its
    // layout.
    if (t == u"rapKOPKO1")
        set([&] { r.setFormulaText(2, addressFormula(titleText, true)); });
    else if (t == u"rapKOKON1" && !titleText.isEmpty())
        set([&] { r.setFormulaText(2, addressFormula(titleText, false)); });

    // These read Box1 at the moment of the call, so they follow its current size and position.
    // Call them only inside a set() step, because a layout without the box throws here.
    const auto boxBottom = [&] { return r.object(QStringLiteral("Box1")).Top + r.object(QStringLiteral("Box1")).Height; };
    const auto boxRight = [&] { return r.object(QStringLiteral("Box1")).Left + r.object(QStringLiteral("Box1")).Width; };
    // For a DL box at the origin, 6192 high and 12384 wide, the address gets Top 3096, Left 4128
    // and Width 7430.4. The 62 tape keeps the fixed position set above.
    if (format != u"tasma62") {
        set([&] {
            report::ReportObject &a = obj("adrAdres");
            a.Top = boxBottom() / 2;
            a.Left = boxRight() / 3;
            a.Width = (boxRight() - a.Left) * 0.9;
        });
    }

    set([&] {
        const double available = kFeedWidth - r.TopMargin() - r.BottomMargin();
        const double height = boxBottom();
        // "C" centres the envelope along the feed and "P" puts it at the far end; any other code
        // leaves it at the start. For DL, 5656.8 twips are free, so the shift is 2828.4 or 5656.8.
        // A box longer than the feed length gives 0.
        const QString feedCode = code(c, 3);
        if (feedCode == u"C")
            feed = std::max(0.0, (available - height) / 2);
        else if (feedCode == u"P")
            feed = std::max(0.0, available - height);
        if (feed != 0)
            obj("adrAdres").Top += feed;
    });
    if (code(c, 4) == u"K") {
        set([&] {
            // Moves the envelope to the right edge of the section: with a section 16000 wide and a
            // DL box ending at 12384, the shift is 3616.
            page = r.section(QStringLiteral("Section2")).Width - boxRight();
            obj("adrAdres").Left += page;
        });
    }

    // The first letter chooses the sender block: N for the lines without the logo, L for both,
    // anything else for none. A final D asks for the subject, which is tested further down.
    const QString sender = code(c, 5);
    const char *const lines[] = {"nagRap1", "nagRap2", "nagRap3", "nagDotyczy"};
    const double senderShift = number(c, 6) * kShiftTwipsPerMm;
    if (sender.startsWith(u'N')) {
        // Stays 0 when the layout has no logo, so the lines are then not pulled left to fill its
        // place.
        double logoWidth = 0;
        set([&] { logoWidth = obj("picLogo").Width; });
        for (const char *line : lines) {
            set([&] {
                report::ReportObject &o = obj(line);
                o.Top += feed;
                o.Left = o.Left - logoWidth + page + senderShift;
            });
        }
        set([&] { obj("txtRodzaj").Left = obj("nagRap1").Left; });
        set([&] { obj("picLogo").Suppress = true; });
        // Comes after txtRodzaj has taken the position of nagRap1, so the shipment kind stands 200
        // twips to the left of the sender lines.
        for (const char *line : lines)
            set([&] { obj(line).Left += 200; });
    } else if (sender.startsWith(u'L')) {
        // The logo and the lines move by the same amounts, so the block keeps its inner
        // arrangement.
        for (const char *name : {"picLogo", "nagRap1", "nagRap2", "nagRap3", "nagDotyczy"}) {
            set([&] {
                report::ReportObject &o = obj(name);
                o.Top += feed;
                o.Left += page + senderShift;
            });
        }
        set([&] { obj("txtRodzaj").Left = obj("picLogo").Left; });
        for (const char *line : lines)
            set([&] { obj(line).Left += 200; });
    } else {
        // nagDotyczy is not in this list because the subject step below decides whether it shows.
        for (const char *name : {"picLogo", "nagRap1", "nagRap2", "nagRap3"})
            set([&] { obj(name).Suppress = true; });
    }

    if (const double shift = number(c, 7); shift != 0) {
        set([&] {
            report::ReportObject &a = obj("adrAdres");
            const double n = a.Left + shift * kShiftTwipsPerMm;
            const double right = boxRight();
            bool moved = true;
            // A target left of 0 is replaced by 500, and one within 500 of the box edge or beyond
            // leaves the address where it is. For DL with the address at 4128, a shift of 20 mm
            // gives 5261.8 and a width of 7022.2.
            if (n < 0)
                a.Left = 500;
            else if (n < right - 500)
                a.Left = n;
            else
                moved = false;
            if (moved)
                a.Width = right - a.Left - 100;
        });
    }

    if (code(c, 9) == u"T" && c.database) {
        set([&] {
            // An empty setting leaves this step only; the rest of RepEnvelope still runs.
            if (core::BaseParRead(*c.database, QStringLiteral("SYGOPLATY"), QString()).isEmpty())
                return;
            obj("txtSygnatura").Suppress = true;
            const double q = (boxRight() - obj("nagRap1").Left) / 4;
            obj("txtSygnatura").Width = q - 100;
            obj("txtSygnatura").Left = boxRight() - (q - 100) - 300;
            for (const char *line : lines)
                set([&] { obj(line).Width = 3 * q; });
        });
    }

    // With several envelopes each takes its own entry's shipment kind and subject (a second row
    // is enough to tell: the others are read as the pages are laid out).
    const bool several = t == u"rapKVDOK1" && r.hasRow(1);
    const bool shipment = code(c, 10) == u"T";
    // Only the correspondence envelope can show a subject, for example with the sender code "ND"
    // or "LD".
    const bool subject = t == u"rapKVDOK1" && sender.endsWith(u'D');
    if (shipment) {
        set([&] {
            report::ReportObject &o = obj("txtRodzaj");
            o.Top = boxBottom() - 300 - o.Height;
        });
        // A single envelope gets its text once, here. With several, a fixed text would repeat on
        // each of them, so the handler below sets it instead.
        if (!several && c.database)
            set([&] { obj("txtRodzaj").SetText(RepShipmentKind(*c.database, c.parRap1.toString(), c.parRap2.toString())); });
    }
    if (subject) {
        if (!several)
            set([&] { obj("nagDotyczy").SetText(c.parRap6.toString()); });
    } else {
        set([&] { obj("nagDotyczy").Suppress = true; });
    }
    if (several && (shipment || subject)) {
        // The handler runs later, while pages are formatted, so it copies the two flags and works
        // on the report it is given. It must not capture locals of this function by reference.
        r.onFormat(QStringLiteral("Section3"), [shipment, subject](report::Report &report, const report::FormatInfo &) {
            const auto text = [&report](int field) {
                // A null field becomes empty text, so an entry without a value does not show the
                // text of the entry before it.
                const QVariant v = report.fieldValue(field);
                return v.isNull() ? QString() : v.toString();
            };
            // Fields count from 1: 23 and 24 are RodzajPrzesylki and Dotyczy, the last two of the
            // envelope field list. A column added before them changes these numbers.
            if (shipment)
                set([&] { report.object(QStringLiteral("txtRodzaj")).SetText(text(23)); });
            if (subject)
                set([&] { report.object(QStringLiteral("nagDotyczy")).SetText(text(24)); });
        });
    }

    // The box moves last because the steps above measure from its unshifted edges; moving it
    // earlier would count feed and page twice.
    if (action == u"Podglad") {
        set([&] {
            report::ReportObject &box = obj("Box1");
            box.Top += feed;
            box.Left += page;
        });
    }
    r.invalidate();
}

}  // namespace kv::reports
