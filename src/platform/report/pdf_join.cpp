#include "platform/report/pdf_join.h"

#include "platform/report/error.h"
#include "platform/report/exporters_parts.h"

#include <QBuffer>
#include <QHash>
#include <QIODevice>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace kv::report {

namespace {

[[noreturn]] void malformed()
{
    throw ReportError(QStringLiteral("Nie można połączyć części dokumentu PDF"));
}

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A character that may belong to a number or a name: a reference never starts or ends next to one.
bool isRegular(char c)
{
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '.' || c == '/' || c == '-'
           || c == '+' || c == '#' || c == '_';
}

// The whole number at pos, after any white space; pos moves past it.
qint64 readNumber(const QByteArray &d, qsizetype &pos, qsizetype end)
{
    while (pos < end && isSpace(d.at(pos)))
        ++pos;
    const qsizetype start = pos;
    qint64 value = 0;
    while (pos < end && isDigit(d.at(pos)) && pos - start < 15)
        value = value * 10 + (d.at(pos++) - '0');
    if (pos == start)
        malformed();
    return value;
}

// A reference "N 0 R" starting at pos (a digit that follows no regular character): its number,
// and pos moved past the "R"; otherwise -1 and pos as it was.
int readReference(const QByteArray &d, qsizetype &pos, qsizetype end)
{
    qsizetype p = pos;
    qint64 number = 0;
    while (p < end && isDigit(d.at(p)) && p - pos < 10)
        number = number * 10 + (d.at(p++) - '0');
    if (p == pos || p >= end || !isSpace(d.at(p)))
        return -1;
    while (p < end && isSpace(d.at(p)))
        ++p;
    if (p >= end || d.at(p) != '0' || p + 1 >= end || !isSpace(d.at(p + 1)))
        return -1;
    ++p;
    while (p < end && isSpace(d.at(p)))
        ++p;
    if (p >= end || d.at(p) != 'R' || (p + 1 < end && isRegular(d.at(p + 1))))
        return -1;
    pos = p + 1;
    return int(number);
}

// The object "/key N 0 R" of a dictionary refers to, or 0.
int reference(const QByteArray &dict, const QByteArray &key)
{
    const QByteArray name = '/' + key;
    for (qsizetype at = dict.indexOf(name); at >= 0; at = dict.indexOf(name, at + 1)) {
        qsizetype pos = at + name.size();
        if (pos >= dict.size() || !isSpace(dict.at(pos)))
            continue;
        while (pos < dict.size() && isSpace(dict.at(pos)))
            ++pos;
        const int number = readReference(dict, pos, dict.size());
        if (number > 0)
            return number;
    }
    return 0;
}

struct Object {
    int number = 0;
    qint64 begin = 0;  // at "N 0 obj"
    qint64 end = 0;    // the next object's start, or the cross-reference table's
};

// One file as the writer lays it out, read a piece at a time.
struct File {
    QIODevice *device = nullptr;
    std::vector<Object> objects;  // in file order
    QHash<int, qsizetype> byNumber;
    int size = 0;  // the trailer's /Size: object numbers are below it
    int root = 0;
    int info = 0;
    int pages = 0;
    std::vector<int> kids;
    QByteArray trailer;  // the trailer's dictionary

    QByteArray read(qint64 from, qint64 to) const
    {
        if (from < 0 || to < from || !device->seek(from))
            malformed();
        const QByteArray bytes = device->read(to - from);
        if (bytes.size() != to - from)
            malformed();
        return bytes;
    }
    // The object's bytes, checked to begin as it is numbered.
    QByteArray bytes(const Object &o) const
    {
        const QByteArray d = read(o.begin, o.end);
        qsizetype p = 0;
        if (d.isEmpty() || !isDigit(d.at(0)) || readNumber(d, p, d.size()) != o.number || d.mid(p, 6) != " 0 obj")
            malformed();
        return d;
    }
    QByteArray bytes(int number) const
    {
        const auto it = byNumber.constFind(number);
        if (it == byNumber.constEnd())
            malformed();
        return bytes(objects.at(*it));
    }
};

// Where the dictionary of an object (its bytes d) ends: at its stream keyword, or at its end.
qsizetype dictionaryEnd(const QByteArray &d)
{
    for (qsizetype at = d.indexOf("stream"); at >= 0; at = d.indexOf("stream", at + 6)) {
        qsizetype before = at;
        while (before > 0 && isSpace(d.at(before - 1)))
            --before;
        const bool afterDictionary = before >= 2 && d.at(before - 1) == '>' && d.at(before - 2) == '>';
        const qsizetype after = at + 6;
        const bool lineEnds = after < d.size() && (d.at(after) == '\n' || (d.at(after) == '\r' && after + 1 < d.size() && d.at(after + 1) == '\n'));
        if (afterDictionary && lineEnds)
            return at;
    }
    return d.size();
}

// The end of a file the writer lays out holds "startxref" and the cross-reference table's place
// within this many bytes.
constexpr qint64 kTail = 1024;

File parse(QIODevice &device)
{
    File f;
    f.device = &device;
    const qint64 length = device.size();
    const qint64 tailAt = std::max<qint64>(0, length - kTail);
    const QByteArray tail = f.read(tailAt, length);
    const qsizetype startxrefInTail = tail.lastIndexOf("startxref");
    if (startxrefInTail < 0)
        malformed();
    const qint64 startxref = tailAt + startxrefInTail;
    qsizetype pos = startxrefInTail + 9;
    const qint64 xref = readNumber(tail, pos, tail.size());
    if (xref >= startxref)
        malformed();
    // The cross-reference table and the trailer.
    const QByteArray d = f.read(xref, startxref);
    const qsizetype end = d.size();
    if (d.left(4) != "xref")
        malformed();
    pos = 4;
    if (readNumber(d, pos, end) != 0)
        malformed();
    const qint64 count = readNumber(d, pos, end);
    for (qint64 i = 0; i < count; ++i) {
        const qint64 offset = readNumber(d, pos, end);
        readNumber(d, pos, end);  // generation
        while (pos < end && isSpace(d.at(pos)))
            ++pos;
        if (pos >= end)
            malformed();
        const char type = d.at(pos++);
        if (type == 'n' && i > 0)
            f.objects.push_back({int(i), offset, 0});
        else if (type != 'f')
            malformed();
    }
    const qsizetype trailer = d.indexOf("trailer", pos);
    if (trailer < 0)
        malformed();
    f.trailer = d.mid(trailer + 7).trimmed();
    qsizetype sizeAt = f.trailer.indexOf("/Size");
    if (sizeAt < 0)
        malformed();
    sizeAt += 5;
    f.size = int(readNumber(f.trailer, sizeAt, f.trailer.size()));
    f.root = reference(f.trailer, "Root");
    f.info = reference(f.trailer, "Info");
    if (f.objects.empty() || f.root == 0 || f.size != count)
        malformed();

    std::sort(f.objects.begin(), f.objects.end(), [](const Object &a, const Object &b) { return a.begin < b.begin; });
    for (size_t i = 0; i < f.objects.size(); ++i) {
        Object &o = f.objects[i];
        o.end = i + 1 < f.objects.size() ? f.objects[i + 1].begin : xref;
        if (o.begin >= o.end)
            malformed();
        f.byNumber.insert(o.number, qsizetype(i));
    }
    if (f.info != 0)
        f.bytes(f.info);  // the one object of a later file not copied: checked here
    f.pages = reference(f.bytes(f.root), "Pages");
    const QByteArray tree = f.bytes(f.pages);
    const qsizetype kids = tree.indexOf("/Kids");
    const qsizetype open = tree.indexOf('[', kids);
    const qsizetype close = tree.indexOf(']', open);
    if (kids < 0 || open < 0 || close < 0)
        malformed();
    for (qsizetype p = open + 1; p < close;) {
        if (isSpace(tree.at(p))) {
            ++p;
            continue;
        }
        const int kid = readReference(tree, p, close);
        if (kid <= 0)
            malformed();
        f.kids.push_back(kid);
    }
    // A tree of pages only: its count is its kids'.
    qsizetype countAt = tree.indexOf("/Count");
    if (countAt < 0)
        malformed();
    countAt += 6;
    if (readNumber(tree, countAt, tree.size()) != qint64(f.kids.size()))
        malformed();
    return f;
}

// The object's bytes d with its number and the references of its dictionary renumbered.
QByteArray renumbered(const QByteArray &d, const QHash<int, int> &numbers, int own)
{
    QByteArray out;
    out.reserve(d.size() + 16);
    const qsizetype dictEnd = dictionaryEnd(d);
    qsizetype pos = 0;
    readNumber(d, pos, d.size());  // the object's own number
    out.append(QByteArray::number(numbers.value(own)));
    qsizetype copied = pos;
    while (pos < dictEnd) {
        if (isDigit(d.at(pos)) && !isRegular(d.at(pos - 1))) {
            const qsizetype start = pos;
            const int number = readReference(d, pos, dictEnd);
            if (number >= 0) {
                const auto it = numbers.constFind(number);
                if (it == numbers.constEnd())
                    malformed();
                out.append(d.constData() + copied, start - copied);
                out.append(QByteArray::number(*it)).append(" 0 R");
                copied = pos;
                continue;
            }
            while (pos < dictEnd && isDigit(d.at(pos)))
                ++pos;
            continue;
        }
        ++pos;
    }
    out.append(d.constData() + copied, d.size() - copied);
    return out;
}

// Replaces the whole number after key in text with value.
void replaceNumber(QByteArray &text, const char *key, qint64 value)
{
    qsizetype at = text.indexOf(key);
    if (at < 0)
        malformed();
    at += qsizetype(qstrlen(key));
    qsizetype end = at;
    readNumber(text, end, text.size());
    while (at < end && isSpace(text.at(at)))
        ++at;
    text.replace(at, end - at, QByteArray::number(value));
}

// The joined file as it is written out, with where each of its objects went.
class Output {
public:
    explicit Output(QIODevice &out) : m_out(out) {}
    void write(const QByteArray &bytes)
    {
        writeWhole(m_out, bytes, QStringLiteral("Nie można zapisać dokumentu PDF"));
        m_written += bytes.size();
    }
    qint64 written() const { return m_written; }

private:
    QIODevice &m_out;
    qint64 m_written = 0;
};

}  // namespace

void joinPdf(const std::vector<QIODevice *> &files, const std::vector<bool> &backwards, QIODevice &destination)
{
    if (files.empty())
        malformed();
    const auto backward = [&backwards](size_t file) { return file < backwards.size() && backwards[file]; };
    const auto inOrder = [&backward](size_t file, std::vector<int> kids) {
        if (backward(file))
            std::reverse(kids.begin(), kids.end());
        return kids;
    };
    std::vector<File> parsed;
    for (QIODevice *file : files)
        parsed.push_back(parse(*file));
    Output out(destination);
    const File &first = parsed.front();
    out.write(first.read(0, first.objects.front().begin));  // the header
    std::vector<qint64> offsets(size_t(first.size), -1);
    std::vector<int> kids = inOrder(0, first.kids);
    for (const Object &o : first.objects) {
        if (o.number == first.pages)
            continue;  // written last, with every page
        offsets[size_t(o.number)] = out.written();
        out.write(first.bytes(o));
    }
    int next = first.size;
    for (size_t k = 1; k < parsed.size(); ++k) {
        const File &f = parsed[k];
        // Each later file's objects numbered after those before, in their order; its pages hang
        // in the first file's tree, its own catalogue, tree and information are left out.
        QHash<int, int> numbers;
        std::vector<int> order;
        for (const Object &o : f.objects)
            order.push_back(o.number);
        std::sort(order.begin(), order.end());
        for (const int number : order)
            if (number != f.root && number != f.info && number != f.pages)
                numbers.insert(number, next++);
        numbers.insert(f.pages, first.pages);
        offsets.resize(size_t(next), -1);
        for (const int kid : inOrder(k, f.kids))
            kids.push_back(numbers.value(kid));
        for (const Object &o : f.objects) {
            if (o.number == f.root || o.number == f.info || o.number == f.pages)
                continue;
            offsets[size_t(numbers.value(o.number))] = out.written();
            out.write(renumbered(f.bytes(o), numbers, o.number));
        }
    }

    QByteArray tree = first.bytes(first.pages);
    const qsizetype open = tree.indexOf('[', tree.indexOf("/Kids"));
    const qsizetype close = tree.indexOf(']', open);
    QByteArray list("[\n");
    for (const int kid : kids)
        list.append(QByteArray::number(kid)).append(" 0 R\n");
    tree.replace(open, close - open, list);
    replaceNumber(tree, "/Count", qint64(kids.size()));
    offsets[size_t(first.pages)] = out.written();
    out.write(tree);

    const qint64 xref = out.written();
    QByteArray table;
    table.append("xref\n0 ").append(QByteArray::number(next)).append('\n');
    for (size_t number = 0; number < offsets.size(); ++number) {
        char entry[48];
        if (number == 0 || offsets[number] < 0)
            std::snprintf(entry, sizeof entry, "%010d %05d f \n", 0, 65535);
        else
            std::snprintf(entry, sizeof entry, "%010lld %05d n \n", static_cast<long long>(offsets[number]), 0);
        table.append(entry, 20);
        if (table.size() >= 64 * 1024) {
            out.write(table);
            table.clear();
        }
    }
    QByteArray trailer = first.trailer;
    replaceNumber(trailer, "/Size", next);
    table.append("trailer\n").append(trailer).append("\nstartxref\n").append(QByteArray::number(xref)).append("\n%%EOF\n");
    out.write(table);
}

QByteArray joinedPdf(const std::vector<QByteArray> &files, const std::vector<bool> &backwards)
{
    std::vector<std::unique_ptr<QBuffer>> buffers;
    std::vector<QIODevice *> devices;
    for (const QByteArray &file : files) {
        buffers.push_back(std::make_unique<QBuffer>());
        buffers.back()->setData(file);
        buffers.back()->open(QIODevice::ReadOnly);
        devices.push_back(buffers.back().get());
    }
    QByteArray joined;
    QBuffer out(&joined);
    out.open(QIODevice::WriteOnly);
    joinPdf(devices, backwards, out);
    return joined;
}

}  // namespace kv::report
