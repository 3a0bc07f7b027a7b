/*
 * Keeps the text of a line edit and one stored date in step. Typing arrives through onTextEdited
 * and a calendar pick through a handler in showCalendar; both end in userChanged, which marks the
 * data changed and raises both signals. Dates set by code go through setDateFromCode, which raises
 * valueChanged alone. While the user types, the text may run ahead of the stored date; settleText
 * writes the stored date back once editing ends.
 */
#include "platform/controls/drvdate.h"

#include "platform/controls/field_focus.h"
#include "platform/controls/value_text.h"
#include "platform/ui/formats.h"

#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QShortcut>

namespace kv::controls {

namespace {

// A small sheet of a calendar: a coloured head over a grid of days.
QIcon calendarIcon(const QPalette &palette)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const QColor ink = palette.color(QPalette::Text);
    painter.setPen(ink);
    painter.setBrush(palette.color(QPalette::Base));
    painter.drawRect(1, 2, 13, 12);
    painter.fillRect(2, 3, 12, 3, palette.color(QPalette::Highlight));
    // Three rows of marks (y 8, 10, 12) with four in each (x 3, 6, 9, 12), all inside the frame
    // drawn above.
    for (int y = 8; y <= 12; y += 2) {
        for (int x = 3; x <= 12; x += 3)
            painter.fillRect(x, y, 2, 1, ink);
    }
    return QIcon(pixmap);
}

}  // namespace

DrvDate::DrvDate(QWidget *parent) : QLineEdit(parent)
{
    // Limits the characters and the length only: "24.12.2026" fills all ten places, and
    // "99.99.9999" passes too, so whether a text is a date is left to parseDate. An empty text
    // also matches, so Enter still raises editingFinished in an empty box.
    setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]{0,10}")), this));
    setPlaceholderText(QStringLiteral("dd.mm.rrrr"));
    m_calendarAction = addAction(calendarIcon(palette()), QLineEdit::TrailingPosition);
    m_calendarAction->setToolTip(QStringLiteral("Kalendarz (F4)"));
    connect(m_calendarAction, &QAction::triggered, this, &DrvDate::showCalendar);
    // textEdited is raised for the user's typing but not for setText, so the texts written by this
    // class do not come back as user changes.
    connect(this, &QLineEdit::textEdited, this, &DrvDate::onTextEdited);
    connect(this, &QLineEdit::editingFinished, this, &DrvDate::settleText);
    const int width = fontMetrics().horizontalAdvance(QStringLiteral("00.00.00000")) + 40;
    setMinimumWidth(width);
}

void DrvDate::setValue(const QVariant &value)
{
    QDate date;
    if (value.metaType() == QMetaType::fromType<QDate>())
        date = value.toDate();
    else if (value.metaType() == QMetaType::fromType<QDateTime>())
        date = value.toDateTime().date();
    else if (value.isValid())
        date = parseDate(value.toString()).value_or(QDate::fromString(value.toString(), Qt::ISODate));
    setDateFromCode(date);
}

QString DrvDate::DateText() const { return ui::formatDate(m_date); }

void DrvDate::setDateText(const QString &text) { setDateFromCode(parseDate(text).value_or(QDate())); }

void DrvDate::setEnabledclick(bool enabled)
{
    m_enabledClick = enabled;
    m_calendarAction->setVisible(enabled);
}

void DrvDate::setDateFromCode(const QDate &date)
{
    const QDate valid = date.isValid() ? date : QDate();
    // The text is written before the dates are compared: the box may hold a half-typed text over
    // an unchanged date, and that text must go even though no signal follows.
    setText(ui::formatDate(valid));
    if (valid == m_date)
        return;
    m_date = valid;
    Q_EMIT valueChanged();
}

void DrvDate::userChanged(const QDate &date)
{
    // The same date typed in another form, such as "1.2.2026" over "01.02.2026", is no change and
    // raises nothing.
    if (date == m_date)
        return;
    // The date and the flag are stored before the signals, so a handler that reads Value or
    // DataChanged sees the new state.
    m_date = date;
    m_dataChanged = true;
    Q_EMIT valueChanged();
    Q_EMIT userEdited();
}

void DrvDate::onTextEdited(const QString &text)
{
    // Emptying the box makes the value Null at once, while a text that is not yet a date leaves
    // the last date in place.
    if (text.trimmed().isEmpty()) {
        userChanged(QDate());
        return;
    }
    if (const std::optional<QDate> date = parseDate(text))
        userChanged(*date);
}

void DrvDate::settleText()
{
    if (stillInField(*this))
        return;
    const QString shown = ui::formatDate(m_date);
    // setText moves the cursor to the end and drops the undo history, so it is called only when
    // the text really differs.
    if (text() != shown)
        setText(shown);
}

void DrvDate::showCalendar()
{
    if (!m_enabledClick || isReadOnly() || !isEnabled())
        return;
    if (m_calendar.isNull()) {
        // Built at the first opening and kept for later ones. The box owns it as parent, while the
        // Popup flag makes it a window of its own, hence the global position used below.
        m_calendar = new QCalendarWidget(this);
        m_calendar->setWindowFlags(Qt::Popup);
        m_calendar->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
        m_calendar->setFirstDayOfWeek(Qt::Monday);
        m_calendar->setGridVisible(true);
        connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate &date) {
            m_calendar->hide();
            // The text is written before userChanged, so handlers find text and date in agreement;
            // picking the date already stored still replaces a half-typed text.
            setText(ui::formatDate(date));
            userChanged(date);
            setFocus();
        });
        // The calendar raises activated on a double click or Enter; passing clicked on to it lets
        // a single click choose the day.
        connect(m_calendar, &QCalendarWidget::clicked, m_calendar, &QCalendarWidget::activated);
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_calendar);
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, this, [this] {
            m_calendar->hide();
            setFocus();
        });
    }
    m_calendar->setSelectedDate(m_date.isValid() ? m_date : QDate::currentDate());
    m_calendar->adjustSize();
    m_calendar->move(mapToGlobal(QPoint(0, height())));
    m_calendar->show();
    m_calendar->setFocus();
}

void DrvDate::keyPressEvent(QKeyEvent *event)
{
    const bool f4 = event->key() == Qt::Key_F4 && event->modifiers() == Qt::NoModifier;
    const bool altDown = event->key() == Qt::Key_Down && event->modifiers() == Qt::AltModifier;
    // The key is taken even when the box is read-only or disabled; showCalendar then declines to
    // open.
    if ((f4 || altDown) && m_enabledClick) {
        showCalendar();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void DrvDate::focusOutEvent(QFocusEvent *event)
{
    // Runs before the base class, which may raise editingFinished while handling the focus loss,
    // so its listeners meet a settled text.
    settleText();
    QLineEdit::focusOutEvent(event);
}

}  // namespace kv::controls
