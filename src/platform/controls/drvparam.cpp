#include "platform/controls/drvparam.h"

#include "platform/controls/drvcombo.h"

#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace kv::controls {

DrvParam::DrvParam(QWidget *parent) : QTableWidget(0, 2, parent)
{
    verticalHeader()->hide();
    horizontalHeader()->setStretchLastSection(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setFocusPolicy(Qt::NoFocus);
}

void DrvParam::setCaptions(const QString &title, const QString &value)
{
    setHorizontalHeaderLabels({title, value});
}

bool DrvParam::isCombo(const ParamRow &row) const { return row.kind.compare(u"COMBO", Qt::CaseInsensitive) == 0; }

void DrvParam::RowAdd(const QString &title, const QVariant &key, const QString &kind, const QVariant &value,
                      const QString &valueType, int number, const QString &field, const QString &valueList,
                      const QString &emptyText)
{
    ParamRow row{title, key, kind, valueType, number, field, valueList, emptyText, nullptr};
    const int index = int(m_rows.size());
    if (isCombo(row)) {
        auto *combo = new DrvCombo;
        combo->setCanbenull(true);
        combo->setNullstring(emptyText);
        combo->setDatabase(m_database);
        combo->setSql(valueList);
        try {
            combo->Refresh();
        } catch (...) {
            delete combo;
            throw;
        }
        combo->setValue(value);
        connect(combo, &DrvCombo::valueChanged, this, [this, combo] { Q_EMIT valueChanged(rowOfEditor(combo)); });
        row.editor = combo;
    } else {
        auto *edit = new QLineEdit;
        if (valueType.compare(u"NUMBER", Qt::CaseInsensitive) == 0)
            edit->setValidator(new QRegularExpressionValidator(
                QRegularExpression(QStringLiteral("[-+]?[0-9 ]*[.,]?[0-9]*")), edit));
        edit->setText(value.toString());
        connect(edit, &QLineEdit::textChanged, this, [this, edit] { Q_EMIT valueChanged(rowOfEditor(edit)); });
        row.editor = edit;
    }
    row.editor->installEventFilter(this);
    m_rows.append(row);
    insertRow(index);
    auto *titleItem = new QTableWidgetItem(title);
    titleItem->setFlags(Qt::ItemIsEnabled);
    setItem(index, 0, titleItem);
    setCellWidget(index, 1, row.editor);
    if (m_current == 0)
        m_current = 1;
}

void DrvParam::setRows(int rows)
{
    const int keep = std::max(0, rows - 1);
    while (m_rows.size() > keep) {
        m_rows.removeLast();
        removeRow(int(m_rows.size()));
    }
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
    if (isCombo(r))
        return static_cast<DrvCombo *>(r.editor)->Value();
    const QString text = static_cast<QLineEdit *>(r.editor)->text();
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void DrvParam::setValue(int row, const QVariant &value)
{
    if (row < 1 || row > m_rows.size())
        return;
    const ParamRow &r = m_rows.at(row - 1);
    if (isCombo(r))
        static_cast<DrvCombo *>(r.editor)->setValue(value);
    else
        static_cast<QLineEdit *>(r.editor)->setText(value.toString());
}

void DrvParam::CmbRefresh()
{
    for (const ParamRow &row : std::as_const(m_rows)) {
        if (!isCombo(row))
            continue;
        auto *combo = static_cast<DrvCombo *>(row.editor);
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
    return 0;
}

bool DrvParam::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        if (const int row = rowOfEditor(watched); row > 0)
            m_current = row;
    }
    return QTableWidget::eventFilter(watched, event);
}

}  // namespace kv::controls
