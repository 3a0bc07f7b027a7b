// What a list tells of its marked rows that a printout of them did not find.
#include "lists/list_window.h"

#include "platform/ui/dialogs.h"

#include <exception>
#include <utility>

namespace kv::lists {

namespace {

// Those told one by one; of the rest only how many.
constexpr qsizetype kToldOneByOne = 5;

// A row stored as its list read it that the list's conditions no longer give (a row it joins
// changed since), ending in a blank.
QString notListedStatement(RowKind kind, const QString &number)
{
    switch (kind) {
    case RowKind::Note: return QStringLiteral("Notatka nr ") + number + QStringLiteral(" nie spełnia już warunków listy. ");
    case RowKind::Contractor: return QStringLiteral("Kontrahent nr ") + number + QStringLiteral(" nie spełnia już warunków listy. ");
    default: break;
    }
    return QStringLiteral("Dokument nr ") + number + QStringLiteral(" nie spełnia już warunków listy. ");
}

QString notToldStatement(qsizetype count)
{
    return count == 1 ? QStringLiteral("Na liście nie ma też jeszcze jednego zaznaczonego wiersza. ")
                      : QStringLiteral("Na liście nie ma też jeszcze %1 zaznaczonych wierszy. ").arg(count);
}

}  // namespace

void ListWindow::tellMarkedRowsMissing(const QList<shell::MarkedRow> &missing, const QString &notDone, const VersionedTable &table,
                                       qint32 registerId, RowKind kind)
{
    if (missing.isEmpty() || !m_env.database || !m_env.dialogs)
        return;
    QString versionExpression;
    for (const QString &carried : m_model->query().carried) {
        if (isShownVersionExpression(carried))
            versionExpression = carried;
    }
    ShownRowCommand command;
    command.database = m_env.database;
    command.dialogs = m_env.dialogs;
    command.seenIn = SeenIn::List;
    command.notDone = notDone;
    const qsizetype told = qMin(missing.size(), kToldOneByOne);
    QString text;
    try {
        for (qsizetype i = 0; i < told; ++i) {
            const shell::MarkedRow &row = missing.at(i);
            // The version its page read, by which a row saved since is told so: a marked row's,
            // or the current row's, which a printout of it alone took.
            QVariant version;
            for (const MarkedShown &kept : std::as_const(m_markedIdentities)) {
                if (row.identity && kept.identity == *row.identity)
                    version = kept.version;
            }
            if (version.isNull() && row.identity && shownIdentity(currentRow()) == row.identity)
                version = shownVersion(currentRow());
            const ShownRow shown = shownInRegister(table, kind, registerId, row.text, row.identity, version, versionExpression);
            const StoredRow stored = loadShownRow(command, shown, {});
            const bool last = i == told - 1 && told == missing.size();
            if (stored.fate.kind == RowFate::Kind::AsSeen)
                text += notListedStatement(kind, row.text);
            if (!last && stored.fate.kind != RowFate::Kind::AsSeen)
                text += rowFateStatement(kind, row.text, stored.fate, SeenIn::List, {}, stored.version);
            else if (last)
                text += rowFateMessage(kind, row.text, stored.fate, SeenIn::List, notDone, {}, stored.version);
        }
        if (told < missing.size())
            text += notToldStatement(missing.size() - told)
                    + rowFateMessage(kind, QString(), {}, SeenIn::List, notDone);
    } catch (const std::exception &) {
        // What cannot be read now is told by the rows' numbers alone.
        QStringList numbers;
        for (const shell::MarkedRow &row : missing)
            numbers << row.text;
        text = QStringLiteral("Zaznaczonych wierszy nie ma już na liście: ") + numbers.join(QStringLiteral(", "))
               + QStringLiteral(". ") + notDone;
    }
    m_env.dialogs->message(text.trimmed(), QStringLiteral("Komunikat"), ui::Buttons::Ok, ui::Icon::Information);
    KarRefresh(true);
}

}  // namespace kv::lists
