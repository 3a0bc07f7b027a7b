#include "platform/settings/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLockFile>
#include <QSaveFile>
#include <QStandardPaths>

#include <sys/stat.h>

#include <algorithm>
#include <vector>

namespace kv::settings {

namespace {

constexpr auto kFormatName = "korvelin-registry";
constexpr int kFormatVersion = 1;
constexpr int kLockWaitMs = 5000;

int compareNames(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

struct Node {
    QString name;
    QList<Registry::Value> values;
    std::vector<std::unique_ptr<Node>> children;  // sorted by compareNames

    std::vector<std::unique_ptr<Node>>::iterator lowerBound(const QString &childName)
    {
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

    qsizetype valueIndex(const QString &valueName) const
    {
        for (qsizetype i = 0; i < values.size(); ++i) {
            if (compareNames(values[i].name, valueName) == 0)
                return i;
        }
        return -1;
    }

    // True when something changed.
    bool setValue(const QString &valueName, const QString &text)
    {
        const qsizetype i = valueIndex(valueName);
        if (i < 0) {
            values.append({valueName, text});
            return true;
        }
        // Compare the texts exactly, with their null state: a stored empty text is a value.
        if (values[i].text == text)
            return false;
        values[i].text = text;
        return true;
    }
};

QStringList splitPath(const QString &path)
{
    return path.split(QLatin1Char('\\'), Qt::SkipEmptyParts);
}

QJsonObject toJson(const Node &node)
{
    QJsonArray values;
    for (const Registry::Value &v : node.values)
        values.append(QJsonObject{{QStringLiteral("name"), v.name}, {QStringLiteral("text"), v.text}});
    QJsonArray keys;
    for (const auto &child : node.children) {
        QJsonObject c = toJson(*child);
        c.insert(QStringLiteral("name"), child->name);
        keys.append(c);
    }
    QJsonObject o;
    if (!values.isEmpty())
        o.insert(QStringLiteral("values"), values);
    if (!keys.isEmpty())
        o.insert(QStringLiteral("keys"), keys);
    return o;
}

// Entries that repeat a name (in another case) are merged into the first one.
void fromJson(const QJsonObject &o, Node *node)
{
    const QJsonArray values = o.value(QStringLiteral("values")).toArray();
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
    const QJsonArray keys = o.value(QStringLiteral("keys")).toArray();
    for (const QJsonValue &k : keys) {
        const QJsonObject ko = k.toObject();
        const QString name = ko.value(QStringLiteral("name")).toString();
        if (name.isEmpty() || name.contains(QLatin1Char('\\')))
            continue;
        bool created = false;
        fromJson(ko, node->childOrNew(name, &created));
    }
}

// What identifies one state of the file on disk. Every save replaces the file by a new one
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

enum class Outcome { Failed, Unchanged, Changed };

}  // namespace

struct Registry::Store {
    QString path;
    // The tree as last read from (or written to) the file, and the state of the file it matches.
    Node root;
    std::optional<FileStamp> loaded;
    bool unreadable = false;  // the file exists but does not hold a registry

    void clear()
    {
        root.values.clear();
        root.children.clear();
    }

    void refresh()
    {
        const FileStamp now = stampOf(path);
        if (loaded && *loaded == now)
            return;
        clear();
        unreadable = false;
        loaded = now;
        if (!now.exists)
            return;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            loaded.reset();  // try again on the next access
            return;
        }
        const QByteArray bytes = file.readAll();
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
        const QJsonObject top = doc.object();
        if (error.error != QJsonParseError::NoError || !doc.isObject()
            || top.value(QStringLiteral("format")).toString() != QLatin1String(kFormatName)) {
            unreadable = !bytes.trimmed().isEmpty();
            return;
        }
        fromJson(top.value(QStringLiteral("root")).toObject(), &root);
    }

    bool save()
    {
        QJsonObject top{{QStringLiteral("format"), QLatin1String(kFormatName)},
                        {QStringLiteral("version"), kFormatVersion},
                        {QStringLiteral("root"), toJson(root)}};
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        file.write(QJsonDocument(top).toJson(QJsonDocument::Indented));
        if (!file.commit())
            return false;
        loaded = stampOf(path);
        return true;
    }

    // Applies one change to the current state of the file and writes it back, under the lock
    // that keeps two writers from losing each other's changes.
    template <typename Change>
    bool change(Change &&apply)
    {
        if (!QDir().mkpath(QFileInfo(path).absolutePath()))
            return false;
        QLockFile lock(path + QStringLiteral(".lock"));
        if (!lock.tryLock(kLockWaitMs))
            return false;
        refresh();
        const Outcome outcome = apply(root);
        if (outcome != Outcome::Changed)
            return outcome == Outcome::Unchanged;
        if (unreadable) {
            // Keep a damaged file for inspection instead of silently replacing it.
            const QString kept = path + QStringLiteral(".bad");
            QFile::remove(kept);
            QFile::copy(path, kept);
        }
        if (save()) {
            unreadable = false;
            return true;
        }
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
};

Registry::Registry() : Registry(defaultFilePath()) {}

Registry::Registry(const QString &filePath) : d(std::make_unique<Store>())
{
    d->path = QFileInfo(filePath).absoluteFilePath();
}

Registry::~Registry() = default;

QString Registry::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/korvelin/registry.json");
}

QString Registry::filePath() const { return d->path; }

bool Registry::createKey(const QString &path)
{
    const QStringList parts = splitPath(path);
    return d->change([&](Node &root) {
        Node *node = &root;
        bool changed = false;
        for (const QString &part : parts) {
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

std::optional<QString> Registry::value(const QString &keyPath, const QString &name) const
{
    const Node *node = d->find(keyPath);
    if (!node)
        return std::nullopt;
    const qsizetype i = node->valueIndex(name);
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
    const QStringList parts = splitPath(keyPath);
    // A null text is stored as the empty text it stands for.
    const QString stored = text.isNull() ? QLatin1String("") : text;
    return d->change([&](Node &root) {
        Node *node = &root;
        bool changed = false;
        for (const QString &part : parts) {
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
        const qsizetype i = node->valueIndex(name);
        if (i < 0)
            return Outcome::Failed;
        node->values.removeAt(i);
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
