#pragma once

#include <QDate>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QVariant>

class QAction;
class QCalendarWidget;

namespace kv::controls {

// A date box: the date as "dd.MM.yyyy", or empty for none. The user types the date (also
// "d.M.yyyy" or eight digits "ddMMyyyy") or picks it from a calendar opened by the button in the
// box, F4 or Alt+Down (unless `enabledclick` is off). A typed text that is no date is put back
// to the last date when the box is left (not when another window or a pop-up takes the input: the
// user comes back to the box as it was).
//
// Value is a QDate, or Null (an invalid QVariant) when the box is empty. DateText "" empties it.
//
// Signals:
// - valueChanged: the date changed, by the user or because code set Value or DateText.
// - userEdited: the user changed the date (typing or the calendar), not raised for code.
// DataChanged turns true on the user's changes; windows clear it.
class DrvDate : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE setDataChanged)

public:
    explicit DrvDate(QWidget *parent = nullptr);

    QVariant Value() const { return m_date.isValid() ? QVariant(m_date) : QVariant(); }
    QDate date() const { return m_date; }
    // A QDate (or a text in either typed form); Null or anything else empties the box.
    void setValue(const QVariant &value);
    QString DateText() const;
    void setDateText(const QString &text);

    bool DataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed) { m_dataChanged = changed; }

    bool enabledclick() const { return m_enabledClick; }
    void setEnabledclick(bool enabled);

    // Opens the calendar under the box.
    void showCalendar();

Q_SIGNALS:
    void valueChanged();
    void userEdited();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void setDateFromCode(const QDate &date);
    void userChanged(const QDate &date);
    void onTextEdited(const QString &text);
    void settleText();

    QDate m_date;
    QAction *m_calendarAction = nullptr;
    QPointer<QCalendarWidget> m_calendar;
    bool m_enabledClick = true;
    bool m_dataChanged = false;
};

}  // namespace kv::controls
