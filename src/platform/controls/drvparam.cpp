/*
 * Shows a two-column grid of titles and editors, where m_rows and the table's rows run in parallel
 * and must grow and shrink together. RowAdd and RowAddPaged meet in addRow, which has makeEditor
 * build the widget for the row's kind, watches it through eventFilter and links it into the tab
 * order. Values live in the editors and are read back on demand, except that a CLICK row keeps its
 * own in clickValue. Row numbers are 1-based for callers and in m_current, but 0-based in m_rows
 * and in the table.
 */
#include "platform/controls/drvparam.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/paged_combo.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace kv::controls {

DrvParam::DrvParam(QWidget *parent) : QTableWidget(0, 2, parent)
{
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // With the table's own Tab handling on, Tab would step through cells instead of going from
    // editor to editor.
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::NoFocus);
}

void DrvParam::setCaptions(const QString &title, const QString &value)
{
    setHorizontalHeaderLabels({title, value});
}

// Case does not matter, and an unknown kind falls back to a text box. Value, RowText and setValue
// cast the editor by this answer, so a row's kind must not change once its editor is built.
DrvParam::Editor DrvParam::editorOf(const ParamRow &row)
{
    const auto is = [&row](const char16_t *kind) { return row.kind.compare(QStringView(kind), Qt::CaseInsensitive) == 0; };
    if (is(u"COMBO"))
        return Editor::Combo;
    if (is(u"NUMBER"))
        return Editor::Number;
    if (is(u"DATE"))
        return Editor::Date;
    if (is(u"CLICK"))
        return Editor::Click;
    return Editor::Text;
}

bool DrvParam::isCombo(const ParamRow &row) const { return editorOf(row) == Editor::Combo; }

namespace {

// A number typed with a decimal comma (or point) and blanks between its thousands.
QVariant numberOf(const QString &text)
{
    QString plain = text;
    // "1 734,50" becomes "1734.50" and gives 1734.5. An empty text or a lone sign fails to convert
    // and gives Null.
    plain.remove(QLatin1Char(' ')).replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double number = plain.toDouble(&ok);
    return ok ? QVariant(number) : QVariant();
}

// What the button of a CLICK row without a value shows: its empty text, else a sign that a
// press chooses the value.
QString clickPlaceholder(const QString &emptyText) { return emptyText.isEmpty() ? QStringLiteral("...") : emptyText; }

QString numberText(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || value.toString().isEmpty())
        return QString();
    bool ok = false;
    const double number = value.toString().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // Fifteen significant digits hide binary noise and drop trailing zeros: 0.1 + 0.2 shows as
    // "0,3" and 1734.50 as "1734,5". A text that does not convert, such as one with blanks between
    // thousands, is shown as it came.
    return ok ? QString::number(number, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(',')) : value.toString();
}

}  // namespace

// Builds the editor without a parent, so the caller owns it until it is put in a cell. Each branch
// sets the starting value before connecting the signal, so adding a row raises no valueChanged.
// The lambdas capture the widget and look up its row when they fire. The row is taken by reference
// because the CLICK branch fills in clickValue.
QWidget *DrvParam::makeEditor(ParamRow &row, const QVariant &value, const db::Params &listParams)
{
    switch (editorOf(row)) {
    case Editor::Combo: {
        // Pages, not the kind, tell the two sorts of COMBO apart; the other methods find out again
        // with qobject_cast.
        if (row.pages) {
            auto *paged = new PagedCombo;
            paged->setCanbenull(true);
            paged->setNullstring(row.emptyText);
            paged->setPages(row.pages);
            paged->setValue(value);
            connect(paged, &PagedCombo::valueChanged, this, [this, paged] { Q_EMIT valueChanged(rowOfEditor(paged)); });
            return paged;
        }
        auto *combo = new DrvCombo;
        combo->setCanbenull(true);
        combo->setNullstring(row.emptyText);
        combo->setDatabase(m_database);
        combo->setSql(row.valueList, listParams);
        try {
            combo->Refresh();
        } catch (...) {
            // The combo has no parent yet, so nothing else would free it when the query fails.
            delete combo;
            throw;
        }
        combo->setValue(value);
        connect(combo, &DrvCombo::valueChanged, this, [this, combo] { Q_EMIT valueChanged(rowOfEditor(combo)); });
        return combo;
    }
    case Editor::Date: {
        auto *date = new DrvDate;
        date->setValue(value);
        connect(date, &DrvDate::valueChanged, this, [this, date] { Q_EMIT valueChanged(rowOfEditor(date)); });
        return date;
    }
    case Editor::Click: {
        auto *button = new QPushButton;
        // Inside a dialog a push button is otherwise a candidate for the default button that Enter
        // presses.
        button->setAutoDefault(false);
        button->setStyleSheet(QStringLiteral("text-align: left; padding-left: 4px"));
        // A typed null is turned into an invalid QVariant, so isValid alone tells later whether
        // the row has a value.
        row.clickValue = value.isValid() && !value.isNull() ? value : QVariant();
        button->setText(row.clickValue.isValid() ? row.clickValue.toString() : clickPlaceholder(row.emptyText));
        connect(button, &QPushButton::clicked, this, [this, button] { clicked(rowOfEditor(button)); });
        return button;
    }
    case Editor::Number:
    case Editor::Text: {
        auto *edit = new QLineEdit;
        const bool number = editorOf(row) == Editor::Number;
        // A TEXT row of value type NUMBER gets the same character filter, but its value stays the
        // typed text; only the NUMBER kind converts it.
        if (number || row.valueType.compare(u"NUMBER", Qt::CaseInsensitive) == 0)
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[-+]?[0-9 ]*[.,]?[0-9]*")), edit));
        edit->setText(number ? numberText(value) : value.toString());
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { Q_EMIT valueChanged(rowOfEditor(edit)); });
        return edit;
    }
    }
    return nullptr;
}

void DrvParam::RowAdd(const QString &title, const QVariant &key, const QString &kind, const QVariant &value,
                      const QString &valueType, int number, const QString &field, const QString &valueList,
                      const QString &emptyText, const db::Params &listParams)
{
    // The empty last member, pages, makes a COMBO row read its whole list through valueList.
    addRow({title, key, kind, valueType, number, field, valueList, emptyText, nullptr, {}, {}}, value, listParams);
}

void DrvParam::RowAddPaged(const QString &title, const QVariant &key, const QVariant &value, const QString &valueType,
                           int number, const QString &field, std::shared_ptr<const grid::EntryPages> pages,
                           const QString &emptyText)
{
    // The kind is fixed and the value list stays empty, since the entries come from pages.
    addRow({title, key, QStringLiteral("COMBO"), valueType, number, field, QString(), emptyText, nullptr, {}, std::move(pages)},
           value, {});
}

void DrvParam::addRow(ParamRow row, const QVariant &value, const db::Params &listParams)
{
    const int index = int(m_rows.size());
    // Comes before any change to m_rows or the table, so an exception from a failing query leaves
    // the grid as it was.
    row.editor = makeEditor(row, value, listParams);
    row.editor->installEventFilter(this);
    // The list stores a copy, so editor and clickValue must be filled in by now.
    m_rows.append(row);
    insertRow(index);
    auto *titleItem = new QTableWidgetItem(row.title);
    // Enabled only: the title can be neither selected nor edited.
    titleItem->setFlags(Qt::ItemIsEnabled);
    setItem(index, 0, titleItem);
    // The table takes ownership of the editor here and deletes it with the row.
    setCellWidget(index, 1, row.editor);
    // Needs the row in m_rows and the editor in its cell, because setTabOrder links only widgets
    // of the same window.
    chainEditor(index);
    // The first row added becomes current, so the calls without a row number have one to work on.
    if (m_current == 0)
        m_current = 1;
}

void DrvParam::chainEditor(int index)
{
    // An editor joins the focus chain of its window at the end, after every other control, when
    // its row is added to a grid already on a window (rows come and go with the data). Tab must
    // walk the rows in order where the grid stands, so each editor goes right after the one above
    // it, the first right after the grid itself. Qt chains nothing after a widget that takes no
    // focus, so the grid takes Tab focus for the moment.
    QWidget *above = index > 0 ? m_rows.at(index - 1).editor : static_cast<QWidget *>(this);
    const Qt::FocusPolicy own = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(above, m_rows.at(index).editor);
    setFocusPolicy(own);
}

void DrvParam::clicked(int row)
{
    // Row 0 means the button is no longer in m_rows.
    if (row < 1)
        return;
    // Row and name are set before the signal, so a slot can read RowName and call setRowValue or
    // setRowText for the pressed row.
    m_current = row;
    m_clickedName = RowTitle(row);
    Q_EMIT clickRow(row);
}

void DrvParam::setRows(int rows)
{
    // The count includes the caption row: setRows(3) on five parameters keeps two. Zero or less
    // empties the grid like 1, and a count above the present one adds nothing.
    const int keep = std::max(0, rows - 1);
    while (m_rows.size() > keep) {
        // The entry goes first, so its size is then the index of the table row to remove, and
        // events from the vanishing editor no longer match a row.
        m_rows.removeLast();
        removeRow(int(m_rows.size()));
    }
    // Falls back to the new last row, or to 0 when none is left.
    if (m_current > int(m_rows.size()))
        m_current = int(m_rows.size());
}

void DrvParam::setRow(int row)
{
    if (row < 0 || row > int(m_rows.size()))
        return;
    m_current = row;
    if (row > 0) {
        scrollToItem(item(row - 1, 0));
        // Focus moves only if it is already within the grid, so code that changes the row does not
        // pull the user out of another control.
        if (hasFocus() || isAncestorOf(QApplication::focusWidget()))
            m_rows.at(row - 1).editor->setFocus();
    }
}

QString DrvParam::RowField(int row) const
{
    return row >= 1 && row <= m_rows.size() ? m_rows.at(row - 1).field : QString();
}

QVariant DrvParam::RowKey(int row) const
{
    return row >= 1 && row <= m_rows.size() ? m_rows.at(row - 1).key : QVariant();
}

QString DrvParam::RowTitle(int row) const
{
    return row >= 1 && row <= m_rows.size() ? m_rows.at(row - 1).title : QString();
}

QVariant DrvParam::Value(int row) const
{
    if (row < 1 || row > m_rows.size())
        return {};
    const ParamRow &r = m_rows.at(row - 1);
    switch (editorOf(r)) {
    case Editor::Combo:
        // The cast fails for a DrvCombo, which leaves that as the other possible widget of a COMBO
        // row.
        if (const auto *paged = qobject_cast<const PagedCombo *>(r.editor))
            return paged->Value();
        return static_cast<DrvCombo *>(r.editor)->Value();
    case Editor::Date: return static_cast<DrvDate *>(r.editor)->Value();
    case Editor::Click: return r.clickValue;
    case Editor::Number: return numberOf(static_cast<QLineEdit *>(r.editor)->text());
    case Editor::Text: break;
    }
    const QString text = static_cast<QLineEdit *>(r.editor)->text();
    // An emptied text box counts as Null, not as an empty string.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString DrvParam::RowText(int row) const
{
    if (row < 1 || row > m_rows.size())
        return {};
    const ParamRow &r = m_rows.at(row - 1);
    switch (editorOf(r)) {
    case Editor::Combo:
        if (const auto *paged = qobject_cast<const PagedCombo *>(r.editor))
            return paged->ItemText();
        return static_cast<DrvCombo *>(r.editor)->ItemText();
    case Editor::Date: return static_cast<DrvDate *>(r.editor)->DateText();
    // Without a value the button may show "..."; callers get the row's real empty text instead.
    case Editor::Click: return r.clickValue.isValid() ? static_cast<QPushButton *>(r.editor)->text() : r.emptyText;
    case Editor::Number:
    case Editor::Text: break;
    }
    return static_cast<QLineEdit *>(r.editor)->text();
}

void DrvParam::setValue(int row, const QVariant &value)
{
    if (row < 1 || row > m_rows.size())
        return;
    ParamRow &r = m_rows[row - 1];
    switch (editorOf(r)) {
    case Editor::Combo:
        if (auto *paged = qobject_cast<PagedCombo *>(r.editor))
            paged->setValue(value);
        else
            static_cast<DrvCombo *>(r.editor)->setValue(value);
        return;
    case Editor::Date: static_cast<DrvDate *>(r.editor)->setValue(value); return;
    case Editor::Click:
        r.clickValue = value.isValid() && !value.isNull() ? value : QVariant();
        // Only emptying resets the caption. For a new value the button keeps its text until
        // setRowText is called.
        if (!r.clickValue.isValid())
            static_cast<QPushButton *>(r.editor)->setText(clickPlaceholder(r.emptyText));
        // The button has no value signal of its own, so it is raised here, even for an equal
        // value. The other kinds raise it through the connections made in makeEditor.
        Q_EMIT valueChanged(row);
        return;
    case Editor::Number: static_cast<QLineEdit *>(r.editor)->setText(numberText(value)); return;
    case Editor::Text: break;
    }
    static_cast<QLineEdit *>(r.editor)->setText(value.toString());
}

void DrvParam::setRowText(const QString &text)
{
    if (m_current < 1 || m_current > m_rows.size())
        return;
    const ParamRow &r = m_rows.at(m_current - 1);
    // Works on the current row and ignores other kinds, whose text follows their value.
    if (editorOf(r) == Editor::Click)
        static_cast<QPushButton *>(r.editor)->setText(text);
}

void DrvParam::CmbRefresh()
{
    for (const ParamRow &row : std::as_const(m_rows)) {
        if (!isCombo(row))
            continue;
        if (auto *paged = qobject_cast<PagedCombo *>(row.editor)) {
            paged->Refresh();
            continue;
        }
        auto *combo = static_cast<DrvCombo *>(row.editor);
        // Passed again because setDatabase may have been called after the row was added. An
        // exception from Refresh ends the loop.
        combo->setDatabase(m_database);
        combo->Refresh();
    }
}

int DrvParam::rowOfEditor(const QObject *editor) const
{
    for (qsizetype i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).editor == editor)
            return int(i) + 1;
    }
    // 0 is no valid row number, so callers use it for a widget that is not an editor of this grid.
    return 0;
}

bool DrvParam::eventFilter(QObject *watched, QEvent *event)
{
    const int row = rowOfEditor(watched);
    switch (event->type()) {
    case QEvent::FocusIn:
        // This is how Tab or a mouse click in an editor makes its row current; the event itself
        // still goes on to the editor.
        if (row > 0)
            m_current = row;
        break;
    case QEvent::ContextMenu:
        if (row > 0) {
            m_clickedName = RowTitle(row);
            Q_EMIT mouseButton(2);
            // Consumed, so the editor does not open its own menu, such as the copy and paste menu
            // of a line edit.
            return true;
        }
        break;
    case QEvent::KeyPress:
        // Delete empties a CLICK row, whose value only code can set.
        if (row > 0 && editorOf(m_rows.at(row - 1)) == Editor::Click &&
            static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete) {
            // Going through setValue also restores the placeholder and raises valueChanged.
            setValue(row, QVariant());
            return true;
        }
        break;
    default: break;
    }
    return QTableWidget::eventFilter(watched, event);
}

void DrvParam::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
    // rowAt gives -1 below the last row, which becomes 0; the name of the row last clicked is then
    // kept, and the signal is still raised.
    const int row = rowAt(event->pos().y()) + 1;
    if (row > 0)
        m_clickedName = RowTitle(row);
    Q_EMIT mouseButton(2);
}

}  // namespace kv::controls
