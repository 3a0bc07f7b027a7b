#include "platform/settings/registry.h"

#include "platform/db/file_reads.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace kv::settings {

namespace {

Q_LOGGING_CATEGORY(lcSettings, "korvelin.settings")

constexpr auto kFormatName = "korvelin-registry";
// 1: keys nested in their parents (which the JSON reader limits to some 500 levels);
// 2: keys in one flat list, each naming its parent's place in the list.
constexpr int kFormatVersion = 2;

int compareNames(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

// Names compare without regard to case: a value is found by its folded name.
QString nameKey(const QString &name) { return name.toCaseFolded(); }

struct Node {
    QString name;
    QList<Registry::Value> values;
    QHash<QString, qsizetype> valueIndex;         // nameKey -> place in values
    std::vector<std::unique_ptr<Node>> children;  // sorted by compareNames

    std::vector<std::unique_ptr<Node>>::iterator lowerBound(const QString &childName)
    {
        // Children read from the file come in their sorted order: most land at the end.
        if (children.empty() || compareNames(children.back()->name, childName) < 0)
            return children.end();
        return std::lower_bound(children.begin(), children.end(), childName,
                                [](const std::unique_ptr<Node> &n, const QString &wanted) {
                                    return compareNames(n->name, wanted) < 0;
                                });
    }

    Node *child(const QString &childName)
    {
        const auto it = lowerBound(childName);
        return it != children.end() && compareNames((*it)->name, childName) == 0 ? it->get()
                                                                                 : nullptr;
    }

    // The child of that name, created when missing; `created` tells which.
    Node *childOrNew(const QString &childName, bool *created)
    {
        const auto it = lowerBound(childName);
        if (it != children.end() && compareNames((*it)->name, childName) == 0) {
            *created = false;
            return it->get();
        }
        auto node = std::make_unique<Node>();
        node->name = childName;
        *created = true;
        return children.insert(it, std::move(node))->get();
    }

    qsizetype findValue(const QString &valueName) const
    {
        return valueIndex.value(nameKey(valueName), -1);
    }

    // True when something changed.
    bool setValue(const QString &valueName, const QString &text)
    {
        const QString key = nameKey(valueName);
        const auto found = valueIndex.constFind(key);
        if (found == valueIndex.cend()) {
            valueIndex.insert(key, values.size());
            values.append({valueName, text});
            return true;
        }
        Registry::Value &v = values[*found];
        // Compare the texts exactly, with their null state: a stored empty text is a value.
        if (v.text == text)
            return false;
        v.text = text;
        return true;
    }

    void removeValue(qsizetype i)
    {
        values.removeAt(i);
        valueIndex.clear();
        for (qsizetype j = 0; j < values.size(); ++j)
            valueIndex.insert(nameKey(values[j].name), j);
    }

    void clear()
    {
        values.clear();
        valueIndex.clear();
        children.clear();
    }
};

QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

bool validKeyName(const QString &name) { return !name.isEmpty() && !name.contains(QLatin1Char('\\')); }

// ---- the file's format ----

QJsonArray valuesToJson(const Node &node)
{
    QJsonArray values;
    for (const Registry::Value &v : node.values)
        values.append(QJsonObject{{QStringLiteral("name"), v.name}, {QStringLiteral("text"), v.text}});
    return values;
}

void valuesFromJson(const QJsonValue &json, Node *node)
{
    const QJsonArray values = json.toArray();
    for (const QJsonValue &v : values) {
        const QJsonObject vo = v.toObject();
        const QJsonValue name = vo.value(QStringLiteral("name"));
        if (!name.isString())
            continue;
        // Keep the text non-null, so that an empty text reads back the same as it was written.
        QString text = vo.value(QStringLiteral("text")).toString();
        if (text.isNull())
            text = QLatin1String("");
        node->setValue(name.toString(), text);
    }
}

// The tree as a flat list of keys, every key after its parent; no recursion, so no depth of
// keys can exhaust the stack.
QByteArray serialize(const Node &root)
{
    QJsonArray keys;
    struct Pending {
        const Node *node;
        qsizetype parent;  // place of the parent in `keys`; -1 for the root
    };
    std::vector<Pending> stack;
    const auto pushChildren = [&stack](const Node &node, qsizetype place) {
        for (auto it = node.children.rbegin(); it != node.children.rend(); ++it)
            stack.push_back({it->get(), place});
    };
    pushChildren(root, -1);
    while (!stack.empty()) {
        const Pending p = stack.back();
        stack.pop_back();
        QJsonObject key{{QStringLiteral("name"), p.node->name}, {QStringLiteral("parent"), p.parent}};
        if (!p.node->values.isEmpty())
            key.insert(QStringLiteral("values"), valuesToJson(*p.node));
        const qsizetype place = keys.size();
        keys.append(key);
        pushChildren(*p.node, place);
    }
    QJsonObject top{{QStringLiteral("format"), QLatin1String(kFormatName)},
                    {QStringLiteral("version"), kFormatVersion},
                    {QStringLiteral("keys"), keys}};
    if (!root.values.isEmpty())
        top.insert(QStringLiteral("values"), valuesToJson(root));
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

// Format 2 (and newer ones, as far as they keep its shape). An entry that names no valid parent
// or lies deeper than the limit is skipped.
void readFlat(const QJsonObject &top, Node *root)
{
    valuesFromJson(top.value(QStringLiteral("values")), root);
    const QJsonArray keys = top.value(QStringLiteral("keys")).toArray();
    std::vector<std::pair<Node *, int>> placed;  // node and depth of each entry; null when skipped
    placed.reserve(size_t(keys.size()));
    for (const QJsonValue &k : keys) {
        const QJsonObject ko = k.toObject();
        const QString name = ko.value(QStringLiteral("name")).toString();
        const qint64 parent = ko.value(QStringLiteral("parent")).toInteger(-2);
        Node *parentNode = nullptr;
        int depth = 1;
        if (parent == -1) {
            parentNode = root;
        } else if (parent >= 0 && parent < qint64(placed.size())) {
            parentNode = placed[size_t(parent)].first;
            depth = placed[size_t(parent)].second + 1;
        }
        if (!parentNode || !validKeyName(name) || depth > Registry::kMaxDepth) {
            placed.emplace_back(nullptr, 0);
            continue;
        }
        bool created = false;
        Node *node = parentNode->childOrNew(name, &created);
        valuesFromJson(ko.value(QStringLiteral("values")), node);
        placed.emplace_back(node, depth);
    }
}

// Format 1: keys nested in their parents. The JSON reader refuses nesting beyond its own limit
// long before this recursion could run deep.
void readNested(const QJsonObject &o, Node *node)
{
    valuesFromJson(o.value(QStringLiteral("values")), node);
    const QJsonArray keys = o.value(QStringLiteral("keys")).toArray();
    for (const QJsonValue &k : keys) {
        const QJsonObject ko = k.toObject();
        const QString name = ko.value(QStringLiteral("name")).toString();
        if (!validKeyName(name))
            continue;
        bool created = false;
        readNested(ko, node->childOrNew(name, &created));
    }
}

enum class Parsed { Good, Damaged, Newer };

Parsed parse(const QByteArray &bytes, Node *root, int *version)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    const QJsonObject top = doc.object();
    if (error.error != QJsonParseError::NoError || !doc.isObject()
        || top.value(QStringLiteral("format")).toString() != QLatin1String(kFormatName))
        return Parsed::Damaged;
    const QJsonValue v = top.value(QStringLiteral("version"));
    *version = v.toInt(0);
    if (!v.isDouble() || *version < 1)
        return Parsed::Damaged;
    if (*version == 1)
        readNested(top.value(QStringLiteral("root")).toObject(), root);
    else
        readFlat(top, root);
    return *version > kFormatVersion ? Parsed::Newer : Parsed::Good;
}

// ---- files ----

// What identifies one state of a file on disk. Every save replaces the file by a new one
// (a new inode), so a change is seen even when size and time stay the same.
struct FileStamp {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    time_t seconds = 0;
    long nanoseconds = 0;

    friend bool operator==(const FileStamp &, const FileStamp &) = default;
};

FileStamp stampOf(const QString &path)
{
    FileStamp s;
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.device = st.st_dev;
    s.inode = st.st_ino;
    s.size = st.st_size;
    s.seconds = st.st_mtim.tv_sec;
    s.nanoseconds = st.st_mtim.tv_nsec;
    return s;
}

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Writes the bytes to a new file beside the target and renames it over the target: the target
// holds either its old or its new contents, whole. `durable` flushes the file and the rename to
// the disk before returning, so that they also outlast a power cut. On failure the system's
// description of the error.
enum class Flush { ToDisk, Later };
std::optional<QString> writeAtomically(const QString &target, const QByteArray &bytes, Flush flush)
{
    QByteArray temporary = QFile::encodeName(target) + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);  // readable by the user alone
    if (fd < 0)
        return systemError(errno);
    int error = 0;
    for (qsizetype done = 0; done < bytes.size() && !error;) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n >= 0)
            done += n;
        else if (errno != EINTR)
            error = errno;
    }
    if (!error && flush == Flush::ToDisk && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && !error)
        error = errno;
    if (!error && ::rename(temporary.constData(), QFile::encodeName(target).constData()) != 0)
        error = errno;
    if (error) {
        ::unlink(temporary.constData());
        return systemError(error);
    }
    if (flush == Flush::Later)
        return std::nullopt;
    // The rename itself lasts only once the folder is flushed too.
    const int dir = ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return std::nullopt;
}

// The writers' lock: an advisory lock on a file beside the store, waited for as long as another
// writer holds it. The system releases it when its holder ends, however it ends.
class WriterLock {
public:
    explicit WriterLock(const QString &path)
    {
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0) {
            m_error = errno;
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_error = errno;
                ::close(m_fd);
                m_fd = -1;
                return;
            }
        }
    }
    ~WriterLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    WriterLock(const WriterLock &) = delete;
    WriterLock &operator=(const WriterLock &) = delete;

    bool locked() const { return m_fd >= 0; }
    int error() const { return m_error; }

private:
    int m_fd = -1;
    int m_error = 0;
};

enum class Outcome { Failed, Unchanged, Changed };

}  // namespace

struct Registry::Store {
    QString path;
    QString backupPath;
    // The tree as last read from (or written to) the files, and the states of the files it matches.
    Node root;
    std::optional<std::pair<FileStamp, FileStamp>> loaded;  // the file and its backup
    bool fileDamaged = false;    // the file exists but holds no readable registry
    bool backupDamaged = false;  // likewise its backup
    bool recovered = false;      // the tree comes from the backup
    QString unreadable;          // why the file, which is there, could not be read; never written then
    QString unreadableLogged;    // the last such reason logged: it is read again at every access
    int newerVersion = 0;        // the format version of a newer program's file; 0 otherwise
    QString lastError;

    void resetState()
    {
        root.clear();
        fileDamaged = backupDamaged = recovered = false;
        newerVersion = 0;
        unreadable.clear();
    }

    // Reads one file into the tree; false when it is damaged (the tree is then empty).
    bool readInto(const QByteArray &bytes)
    {
        int version = 0;
        switch (parse(bytes, &root, &version)) {
        case Parsed::Good:
            return true;
        case Parsed::Newer:
            newerVersion = version;
            return true;
        case Parsed::Damaged:
            break;
        }
        root.clear();
        return false;
    }

    void refresh()
    {
        const std::pair<FileStamp, FileStamp> now{stampOf(path), stampOf(backupPath)};
        if (loaded && *loaded == now)
            return;
        resetState();
        loaded = now;
        // No file is no settings yet, or settings removed on purpose: the backup is not used.
        if (!now.first.exists)
            return;
        db::ReadStatus status = db::ReadStatus::Failed;
        const std::optional<QByteArray> bytes = db::readFile(path, db::kTextLimit, &status);
        if (!bytes) {
            // Not settings that are empty: the file holds them still, and a write would lose them.
            unreadable = db::readFailureMessage(path, status, db::kTextLimit);
            if (std::exchange(unreadableLogged, unreadable) != unreadable)
                qCWarning(lcSettings).noquote() << unreadable;
            loaded.reset();  // try again on the next access
            return;
        }
        if (readInto(*bytes))
            return;
        fileDamaged = true;
        qCWarning(lcSettings).noquote() << "the settings file" << path << "is damaged";
        if (!now.second.exists)
            return;
        const std::optional<QByteArray> backup = db::readFile(backupPath, db::kTextLimit);
        if (backup && readInto(*backup)) {
            recovered = true;
            qCWarning(lcSettings).noquote() << "settings read from the backup" << backupPath;
            return;
        }
        backupDamaged = backup.has_value();
    }

    bool fail(const QString &reason)
    {
        lastError = reason;
        qCWarning(lcSettings).noquote() << "settings not written:" << reason;
        return false;
    }

    // Keeps a damaged file under a name of its own before the file is replaced: a second link
    // to it, so that the replacement never touches its bytes.
    void keepDamaged(const QString &file)
    {
        const QString base = file + QStringLiteral(".damaged-")
                             + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        for (int n = 1; n < 1000; ++n) {
            const QString kept = n == 1 ? base : base + QStringLiteral("-%1").arg(n);
            const bool linked = ::link(QFile::encodeName(file).constData(), QFile::encodeName(kept).constData()) == 0;
            if (!linked && errno == EEXIST)
                continue;  // an earlier damaged copy keeps its name
            // A file system without links gets a copy.
            if (linked || QFile::copy(file, kept)) {
                qCWarning(lcSettings).noquote() << "the damaged file" << file << "is kept as" << kept;
                return;
            }
            break;
        }
        qCWarning(lcSettings).noquote() << "the damaged file" << file << "could not be kept";
    }

    bool save()
    {
        const QByteArray bytes = serialize(root);
        if (fileDamaged)
            keepDamaged(path);
        if (backupDamaged)
            keepDamaged(backupPath);
        if (const std::optional<QString> error = writeAtomically(path, bytes, Flush::ToDisk))
            return fail(path + QStringLiteral(": ") + *error);
        // The file is on the disk before its backup changes: one of the two is always sound.
        if (const std::optional<QString> error = writeAtomically(backupPath, bytes, Flush::Later))
            qCWarning(lcSettings).noquote() << "the settings backup" << backupPath << "not written:" << *error;
        fileDamaged = backupDamaged = recovered = false;
        loaded = std::pair{stampOf(path), stampOf(backupPath)};
        return true;
    }

    // Applies one change to the current state of the file and writes it back, under the lock
    // that keeps two writers from losing each other's changes.
    template <typename Change>
    bool change(Change &&apply)
    {
        lastError.clear();
        const QString folder = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(folder))
            return fail(QStringLiteral("nie można utworzyć folderu ") + folder);
        const WriterLock lock(path + QStringLiteral(".lock"));
        if (!lock.locked())
            return fail(path + QStringLiteral(".lock: ") + systemError(lock.error()));
        refresh();
        if (!unreadable.isEmpty()) {
            lastError = unreadable;
            return false;
        }
        if (newerVersion > 0) {
            // Said once through problem(), not at every refused write.
            lastError = path + QStringLiteral(": plik nowszej wersji programu, tylko do odczytu");
            return false;
        }
        const Outcome outcome = apply(root);
        if (outcome != Outcome::Changed)
            return outcome == Outcome::Unchanged;
        if (save())
            return true;
        loaded.reset();  // the tree in memory no longer matches the file: read it again
        return false;
    }

    Node *find(const QString &keyPath)
    {
        refresh();
        Node *node = &root;
        for (const QString &part : splitPath(keyPath)) {
            node = node->child(part);
            if (!node)
                return nullptr;
        }
        return node;
    }

    // The parts of a key path a change may create; nothing when the path is too deep.
    std::optional<QStringList> partsToWrite(const QString &keyPath)
    {
        QStringList parts = splitPath(keyPath);
        if (parts.size() > kMaxDepth) {
            fail(QStringLiteral("klucz ma %1 poziomów, najwięcej można zapisać %2").arg(parts.size()).arg(kMaxDepth));
            return std::nullopt;
        }
        return parts;
    }
};

Registry::Registry() : Registry(defaultFilePath()) {}

Registry::Registry(const QString &filePath) : d(std::make_unique<Store>())
{
    d->path = QFileInfo(filePath).absoluteFilePath();
    d->backupPath = d->path + QStringLiteral(".bak");
}

Registry::~Registry() = default;

QString Registry::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/korvelin/registry.json");
}

QString Registry::filePath() const { return d->path; }

bool Registry::isReadOnly() const
{
    d->refresh();
    return d->newerVersion > 0;
}

QString Registry::problem() const
{
    d->refresh();
    if (!d->unreadable.isEmpty())
        return d->unreadable
               + QStringLiteral(" Do tego czasu program działa na ustawieniach domyślnych i nie zapisze w tym pliku "
                                "żadnej zmiany ustawień.");
    if (d->newerVersion > 0)
        return QStringLiteral("Plik ustawień %1 został zapisany przez nowszą wersję programu. Ustawienia są odczytywane, "
                              "ale żadna zmiana ustawień nie zostanie w nim zapisana.")
            .arg(d->path);
    if (d->recovered)
        return QStringLiteral("Plik ustawień %1 jest uszkodzony. Ustawienia odczytano z kopii zapasowej %2; przy "
                              "najbliższej zmianie ustawień uszkodzony plik zostanie zachowany pod osobną nazwą.")
            .arg(d->path, d->backupPath);
    if (d->fileDamaged)
        return QStringLiteral("Plik ustawień %1 jest uszkodzony i nie ma jego dobrej kopii zapasowej. Program użyje "
                              "ustawień domyślnych; przy najbliższej zmianie ustawień uszkodzony plik zostanie "
                              "zachowany pod osobną nazwą.")
            .arg(d->path);
    return QString();
}

QString Registry::lastError() const { return d->lastError; }

bool Registry::createKey(const QString &path)
{
    d->lastError.clear();
    const std::optional<QStringList> parts = d->partsToWrite(path);
    if (!parts)
        return false;
    return d->change([&](Node &root) {
        Node *node = &root;
        bool changed = false;
        for (const QString &part : *parts) {
            bool created = false;
            node = node->childOrNew(part, &created);
            changed = changed || created;
        }
        return changed ? Outcome::Changed : Outcome::Unchanged;
    });
}

bool Registry::keyExists(const QString &path) const { return d->find(path) != nullptr; }

bool Registry::deleteKey(const QString &path)
{
    QStringList parts = splitPath(path);
    if (parts.isEmpty())
        return false;
    const QString last = parts.takeLast();
    return d->change([&](Node &root) {
        Node *parent = &root;
        for (const QString &part : parts) {
            parent = parent->child(part);
            if (!parent)
                return Outcome::Failed;
        }
        const auto it = parent->lowerBound(last);
        if (it == parent->children.end() || compareNames((*it)->name, last) != 0)
            return Outcome::Failed;
        parent->children.erase(it);
        return Outcome::Changed;
    });
}

bool Registry::replaceKey(const QString &path, const QList<Subkey> &subkeys)
{
    d->lastError.clear();
    for (const Subkey &subkey : subkeys) {
        if (subkey.name.isEmpty() || subkey.name.contains(u'\\'))
            return false;
    }
    std::optional<QStringList> parts = d->partsToWrite(path);
    if (!parts || parts->isEmpty() || parts->size() >= kMaxDepth)
        return false;
    const QString last = parts->takeLast();
    return d->change([&](Node &root) {
        Node *parent = &root;
        bool created = false;
        for (const QString &part : *parts)
            parent = parent->childOrNew(part, &created);
        auto node = std::make_unique<Node>();
        node->name = last;
        for (const Subkey &subkey : subkeys) {
            Node *child = node->childOrNew(subkey.name, &created);
            for (const Value &v : subkey.values)
                child->setValue(v.name, v.text.isNull() ? QLatin1String("") : v.text);
        }
        const auto it = parent->lowerBound(last);
        if (it != parent->children.end() && compareNames((*it)->name, last) == 0) {
            node->name = (*it)->name;
            *it = std::move(node);
        } else {
            parent->children.insert(it, std::move(node));
        }
        return Outcome::Changed;
    });
}

std::optional<QString> Registry::value(const QString &keyPath, const QString &name) const
{
    const Node *node = d->find(keyPath);
    if (!node)
        return std::nullopt;
    const qsizetype i = node->findValue(name);
    if (i < 0)
        return std::nullopt;
    return node->values[i].text;
}

QString Registry::value(const QString &keyPath, const QString &name, const QString &fallback) const
{
    return value(keyPath, name).value_or(fallback);
}

bool Registry::setValue(const QString &keyPath, const QString &name, const QString &text,
                        KeyCreation creation)
{
    d->lastError.clear();
    const std::optional<QStringList> parts = d->partsToWrite(keyPath);
    if (!parts)
        return false;
    // A null text is stored as the empty text it stands for.
    const QString stored = text.isNull() ? QLatin1String("") : text;
    return d->change([&](Node &root) {
        Node *node = &root;
        bool changed = false;
        for (const QString &part : *parts) {
            if (creation == KeyCreation::ExistingOnly) {
                node = node->child(part);
                if (!node)
                    return Outcome::Failed;
            } else {
                bool created = false;
                node = node->childOrNew(part, &created);
                changed = changed || created;
            }
        }
        changed = node->setValue(name, stored) || changed;
        return changed ? Outcome::Changed : Outcome::Unchanged;
    });
}

bool Registry::deleteValue(const QString &keyPath, const QString &name)
{
    const QStringList parts = splitPath(keyPath);
    return d->change([&](Node &root) {
        Node *node = &root;
        for (const QString &part : parts) {
            node = node->child(part);
            if (!node)
                return Outcome::Failed;
        }
        const qsizetype i = node->findValue(name);
        if (i < 0)
            return Outcome::Failed;
        node->removeValue(i);
        return Outcome::Changed;
    });
}

QStringList Registry::subkeys(const QString &path) const
{
    QStringList names;
    if (const Node *node = d->find(path)) {
        names.reserve(static_cast<qsizetype>(node->children.size()));
        for (const auto &child : node->children)
            names.append(child->name);
    }
    return names;
}

QStringList Registry::valueNames(const QString &path) const
{
    QStringList names;
    if (const Node *node = d->find(path)) {
        names.reserve(node->values.size());
        for (const Value &v : node->values)
            names.append(v.name);
    }
    return names;
}

QList<Registry::Value> Registry::values(const QString &path) const
{
    const Node *node = d->find(path);
    return node ? node->values : QList<Value>{};
}

}  // namespace kv::settings
