// The list window's copies to the clipboard: its rows ("Kopiuj wiersze") and the addresses of its
// rows ("Kopiuj adresy"), the marked ones or every row of the list, read in pages of their own.
#include "lists/list_window.h"

#include "platform/db/database.h"
#include "platform/db/recordset.h"
#include "platform/grid/copy_text.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/dialogs.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTableView>

#include <limits>

namespace kv::lists {

namespace {

const QString kRowsCopyTitle = QStringLiteral("kopiowanie wierszy do schowka");

// The values of a row as they are copied: amounts as amounts, not in their stored scale, and
// dates in the program's fixed form.
QVariantList copyValues(const QList<grid::ListColumn> &columns, QVariantList row)
{
    // Stops at the shorter of the two lists, so values beyond the last described column pass
    // through unchanged.
    for (qsizetype i = 0; i < row.size() && i < columns.size(); ++i) {
        if (row.at(i).isNull())
            continue;
        // In an amount column a Double is copied as it is; a value of another type is read as the
        // stored whole number and goes through plainAmount. Nulls never get this far and stay
        // null.
        if (columns.at(i).format == u"#,##0.00" && row.at(i).typeId() != QMetaType::Double)
            row[i] = grid::plainAmount(row.at(i).toLongLong());
        else if (columns.at(i).format == u"dd.MM.yyyy")
            row[i] = grid::formatValue(row.at(i), columns.at(i).format);
    }
    return row;
}

}  // namespace

// The returned function keeps a reference to the database and so must not outlive it. Each call
// runs its own query. IFNULL keeps one missing part from turning the whole line null: with only
// Ulica filled, the first field is the street followed by a space. No row for the id gives
// nullopt.
std::function<std::optional<grid::ContractorAddress>(qint64)> contractorAddressReader(db::Database &database)
{
    return [&database](qint64 indkon) -> std::optional<grid::ContractorAddress> {
        db::Recordset rs = database.openRecordset(
            QStringLiteral("SELECT IFNULL(Ulica, '') || ' ' || IFNULL(NrDomu, ''), IFNULL(Kod, '') || ' ' || IFNULL(Miejscowosc, '') "
                           "FROM swkon WHERE Indkon = ?"),
            {indkon}, db::RecordsetType::ForwardOnly);
        if (rs.eof())
            return std::nullopt;
        return grid::ContractorAddress{rs.field(0).toString(), rs.field(1).toString()};
    };
}

// The text begins with the captions, so a text comes back even when no row is marked or the first
// read fails. With everything selected the model walks its rows; otherwise each marked key is
// looked up through rowValues.
std::optional<QString> ListWindow::RowsCopy()
{
    status(QStringLiteral("Kopiowanie wierszy do schowka...."));
    ui::BusyCursor busy;
    const int top = m_grid->verticalScrollBar()->value();
    const int current = currentRow();
    grid::Progress progress(m_env.progress);
    QStringList captions;
    for (const grid::ListColumn &c : m_model->query().columns)
        captions << c.caption;
    QString text = grid::copyLine(captions);
    try {
        if (m_selection.all()) {
            const qint64 total = m_model->totalCount();
            // The progress range is an int, so a larger row count is capped here; the status line
            // still shows the full total.
            progress.ProgressStart(0, int(qMin<qint64>(total, std::numeric_limits<int>::max())));
            m_escapePressed = false;
            qint64 copied = 0;
            const QList<grid::ListColumn> columns = m_model->query().columns;
            m_model->walk([&](const QVariantList &row) {
                text += grid::copyLine(copyValues(columns, row));
                progress.ProgressStep();
                // Tested before the count goes up, so events run on the 1st, 101st, 201st row and
                // so on. Handlers can therefore run in the middle of the walk.
                if (copied % 100 == 0)
                    QCoreApplication::processEvents();  // drawing, and the Esc key
                const bool esc = m_escapeCheck ? m_escapeCheck() : m_escapePressed;
                if (esc) {
                    // Cleared before the question, so that after No the copying goes on without
                    // asking again for the same key press.
                    m_escapePressed = false;
                    busy.restore();
                    // Yes ends the walk, not the whole copy: the lines built so far are still
                    // returned.
                    if (m_env.dialogs->message(QStringLiteral("Przerwać kopiowanie wierszy?"), kRowsCopyTitle, ui::Buttons::YesNo,
                                               ui::Icon::Question, ui::Button::No) == ui::Button::Yes)
                        return false;
                }
                ++copied;
                // With 250 rows the status changes at 100, 200 and 250.
                if (copied % 100 == 0 || copied == total)
                    status(QStringLiteral("Kopiowanie wierszy do schowka %1/%2 - naciśnij ESC aby przerwać").arg(copied).arg(total));
                return true;
            });
        } else {
            const QList<QVariantList> keys = m_selection.keys();
            progress.ProgressStart(0, int(keys.size()));
            for (const QVariantList &key : keys) {
                text += grid::copyLine(copyValues(m_model->query().columns, rowValues(key)));
                progress.ProgressStep();
            }
        }
    } catch (const std::exception &) {
        // The rows built so far go to the clipboard.
    }
    // Reached after a full copy, a stopped one and a failed one alike, because the catch above
    // swallows the exception.
    endSelection();
    restorePosition(top);
    setCurrentRow(current);
    progress.ProgressReset();
    status(QString());
    return text;
}

// A row without an address still gives an empty line, so the lines keep step with the rows. The
// trailing tab needs both a copy of the whole list and addressTrailingTab().
QString ListWindow::addressLineOf(const QVariantList &row, bool everyRow) const
{
    const std::optional<QStringList> fields = addressFields(row);
    if (!fields)
        return QStringLiteral("\r\n");
    return grid::addressLine(*fields, everyRow && addressTrailingTab());
}

std::optional<QString> ListWindow::AddressCopy()
{
    status(QStringLiteral("Kopiowanie adresów do schowka...."));
    ui::BusyCursor busy;
    const int top = m_grid->verticalScrollBar()->value();
    const int current = currentRow();
    grid::Progress progress(m_env.progress);
    QString text;
    try {
        if (m_selection.all()) {
            progress.ProgressStart(0, int(qMin<qint64>(m_model->totalCount(), std::numeric_limits<int>::max())));
            m_model->walk([&](const QVariantList &row) {
                text += addressLineOf(row, true);
                progress.ProgressStep();
                return true;
            });
        } else {
            QList<QVariantList> keys = m_selection.keys();
            // Nothing selected: the current row, wherever it stands on the screen.
            if (keys.isEmpty() && currentScreenLine() >= 0)
                keys << m_model->rowKey(current);
            // With no marked row and no current row on the screen, keys is still empty here and
            // the result ends as nullopt.
            progress.ProgressStart(0, int(keys.size()));
            for (const QVariantList &key : keys) {
                text += addressLineOf(rowValues(key), false);
                progress.ProgressStep();
            }
        }
    } catch (const std::exception &) {
        // What was built goes to the clipboard.
    }
    endSelection();
    restorePosition(top);
    setCurrentRow(current);
    progress.ProgressReset();
    status(QString());
    // Rows without an address add their line break, so the text is empty only when no row was
    // added at all.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

}  // namespace kv::lists
