#pragma once

#include "scheduler/calendar/polecenia.h"
#include "scheduler/calendar/siatka.h"
#include "scheduler/calendar/srodowisko.h"
#include "scheduler/calendar/zalegle.h"
#include "shell/kartoteka.h"

#include <QDate>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QAction;
class QActionGroup;
class QCalendarWidget;
class QPushButton;
class QTableWidget;
class QToolBar;

namespace kv::shell {
class NoteEditor;
}

namespace kv::scheduler {

// "Kalendarz": the notes of the active scheduler register as time bands by day, by week or by
// register, the month view and the overdue list beside them.
class karTETER final : public QWidget, public shell::CalendarView {
public:
    explicit karTETER(const SrodowiskoKalendarza &srodowisko, QWidget *parent = nullptr);
    ~karTETER() override;

    // ---- Kartoteka ----
    QString RegSection() const override { return QStringLiteral("Kalendarz"); }
    void KarSaveParam(const QString &opcja) override;
    void cmdNowy_Click() override;
    void cmdPopraw_Click() override;
    void cmdUsun_Click() override;
    void BaseChange() override;
    void RejestrChange() override;
    void MonthChange() override;
    void GridRefresh() override {}

    // ---- CalendarView ----
    void KarRefreshCalendar(bool useFilter, bool ustawSzerokosc) override;
    void ZmienRTStatus(int index) override;
    void RTKopiuj(const QString &opcja) override;
    void RTWklej() override;
    bool TerSchowekHeld() const override;
    void ZaznaczFGrid(const QString &grid) override;
    void KopiujFGrid(const QString &grid) override;
    QDate aktDatapocz() const override { return m_aktDatapocz; }
    bool registersView() const override { return m_widok == Widok::Rejestry; }
    QString drag_icon() const override { return m_dragIcon; }
    void showNoDropIcon() override { m_dragIcon = QStringLiteral("no"); }
    QList<QStringList> KarGridContents() const override;

    // ---- the window's own members ----
    void UstawWidokGrid(const QDate &data);
    void UsunDok(const QString &opcja);
    bool MoveNote(const KluczNotatki &klucz, const QDate &data, const QString &etykieta, qint32 rejestr);
    Widok widok() const { return m_widok; }
    // The toolbar's commands by their tags ("rejestry", "tydzien", "dzien", "poprzedni", ...).
    void toolTERMI_Click(const QString &tag);

    const SiatkaKalendarza &siatka() const { return m_siatka; }
    const ListaZaleglych &zalegle() const { return m_zalegle; }

    QCalendarWidget *kalData = nullptr;
    QTableWidget *gridZALEG = nullptr;
    QTableWidget *gridTERMI = nullptr;
    QToolBar *toolTERMI = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdUsun = nullptr;
    QPushButton *cmdZamknij = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Siatka { Brak, Termi, Zaleg };

    void zbuduj();
    void Load();
    void KarRefreshLocked();
    void odswiezZablokowany(bool ustawSzerokosc = false);
    void wypelnijSiatke();
    void wypelnijZalegle();
    void SetDefaultColumnWidths(bool zSzerokosciami);
    void UstawWymiarZalegGrid();
    void oznaczTydzien();
    void ustawPrzyciskWidoku();
    Siatka wybranaSiatka(QWidget *przycisk) const;
    KluczNotatki kluczPodKursorem() const;
    QDate dataKomorki() const;
    QString godzinaKomorki() const;
    GodzinyKalendarza godziny() const;
    qint32 rejestr() const;
    qint32 podRejestr() const;
    bool tylkoDoOdczytu() const;
    QString uzytkownik() const;
    QDate dzis() const;
    QString flagaSzerokosci() const;
    shell::NoteEditor *edytor(bool poprawa);
    void PoprawDok(shell::NoteEditor &e, const KluczNotatki &klucz);
    void otworzZalegla();
    void przesunOkres(int kierunek, bool klawisz);
    void ShowCalendarMenu(QTableWidget *siatka, const QPoint &globalPos, bool zModyfikatorem);
    void rozpocznijPrzeciaganie(QTableWidget *zrodlo);
    bool upusc(QTableWidget *cel, QDropEvent *event);
    QDate dataPodMysza(const QPoint &pos) const;
    void pokaz(const std::optional<Komunikat> &k);
    void zglos(const QString &procedura);

    SrodowiskoKalendarza m_e;
    Widok m_widok = Widok::Tydzien;
    QDate m_aktDatapocz;
    QDate m_ostatnia;
    std::array<bool, 7> m_swieta{};
    QList<RejestrKolumny> m_rejestry;
    QString m_ostatniaSiatka;
    QString m_dragIcon;
    int m_najnizszyWiersz = 0;   // twips
    SiatkaKalendarza m_siatka;
    ListaZaleglych m_zalegle;
    QList<QDate> m_oznaczone;
    QAction *m_rejestryAkcja = nullptr;
    QActionGroup *m_widoki = nullptr;
    QPoint m_nacisk;
    QPointer<QTableWidget> m_nacisnieta;

    // The note being dragged.
    int drag_wiersz = 0;
    int drag_kolumna = 0;
    KluczNotatki m_przeciagana;
    QDate drag_data;
};

}  // namespace kv::scheduler
