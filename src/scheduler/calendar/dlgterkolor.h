#pragma once

#include "scheduler/calendar/environment.h"

#include <QDialog>
#include <QMap>

class QCheckBox;
class QPushButton;
class QTabWidget;
class QTextEdit;
class QToolButton;

namespace kv::controls {
class DrvClick;
class DrvColor;
class DrvList;
class DrvListCheck;
}  // namespace kv::controls

namespace kv::scheduler {

// "Parametry terminarza": the calendar's looks, marks and colours, the overdue list's and the
// reminders' choices. Works on copies; "OK" and "&Zastosuj" hand them to the settings, the store
// and an open calendar.
class dlgTerKolor final : public QDialog {
public:
    explicit dlgTerKolor(const CalendarEnvironment &environment, QWidget *parent = nullptr);

    // Applies the copies; false when the store could not be written (the dialog then stays).
    bool Zapisz();

    QTabWidget *tabTer = nullptr;
    QCheckBox *cbAktdzien = nullptr;
    QCheckBox *cbAktgodz = nullptr;
    QCheckBox *cbGodzina = nullptr;
    controls::DrvColor *kolSobota = nullptr;
    controls::DrvColor *kolNiedziela = nullptr;
    controls::DrvColor *kolObcy = nullptr;
    controls::DrvList *lstRodzaj = nullptr;
    QTextEdit *txtRodzaj = nullptr;
    controls::DrvColor *kolRodzaj = nullptr;
    controls::DrvList *lstStatus = nullptr;
    QTextEdit *txtStatus = nullptr;
    QToolButton *cbStatBold = nullptr;
    QToolButton *cbStatItalic = nullptr;
    QToolButton *cbStatUnder = nullptr;
    QToolButton *cbStatStrike = nullptr;
    controls::DrvColor *kolStatus = nullptr;
    controls::DrvListCheck *chkStatus = nullptr;
    controls::DrvListCheck *chkRodzaj = nullptr;
    QCheckBox *cbTray = nullptr;
    QCheckBox *cbPrzypo = nullptr;
    controls::DrvListCheck *chkPrzyStatus = nullptr;
    controls::DrvListCheck *chkPrzyRodzaj = nullptr;
    controls::DrvClick *txtPrzypoplik = nullptr;
    QPushButton *cmdTest = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdZamknij = nullptr;
    QPushButton *cmdZastosuj = nullptr;

private:
    void build();
    void Load();
    void zmiana();
    void chosenStatus();
    void saveStatusLook();
    void statusPreview();
    void chosenKind();
    void browse();
    void play();
    bool soundKept();
    void tell(const QString &text);
    qint32 kindId() const;

    CalendarEnvironment m_e;
    QString m_saturday;
    QString m_sunday;
    QString m_foreign;
    QMap<qint32, QString> m_statuses;
    QMap<qint32, QString> m_kinds;
    bool m_loading = false;
    QWidget *m_reminderPage = nullptr;
};

}  // namespace kv::scheduler
