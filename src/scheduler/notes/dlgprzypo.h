#pragma once

#include "scheduler/notes/przypomnienia.h"
#include "scheduler/notes/srodowisko.h"
#include "shell/reminderhook.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;

namespace kv::controls {
class DrvUpDown;
}

namespace kv::scheduler {

struct TerminarzUstawienia;

// "Welkar Terminarz - przypomienie": today's due notes one at a time, at the bottom right of the
// screen above the other windows, with paging, the status menu, the put-off and the way back to
// the program.
class dlgPrzypo final : public QWidget {
    Q_OBJECT
public:
    // `odliczanie` is the put-off that "OK" sets; `program` brings the main window back.
    dlgPrzypo(const SrodowiskoTerminarza &srodowisko, const TerminarzUstawienia &ustawienia, OdliczaniePrzypomnien &odliczanie,
              std::function<void()> program, QWidget *parent = nullptr);

    // Shows the list: its count, the latest note, the paging buttons.
    void Odczyt(const QList<Przypomnienie> &lista);
    // One step back (-1) or forward (+1).
    void Przewin(int kierunek);
    // Prepares the status menu for the note shown and opens it through `pokaz`.
    void PokazMenuStatus(const QPoint &gdzie);
    // The status of item `index` of the menu for the note shown.
    void wybierzStatus(int index);

    int pozycja() const { return m_pozycja; }
    int liczba() const { return m_lista.size() > 0 ? m_liczba : 0; }

    // The controls, by their names.
    QLabel *gridTresc = nullptr;
    QToolButton *cmdPoprzednia = nullptr;
    QToolButton *cmdNastepna = nullptr;
    QLineEdit *txtNumer = nullptr;
    QLineEdit *txtLiczba = nullptr;
    controls::DrvUpDown *txtZamin = nullptr;
    QPushButton *cmdProgram = nullptr;
    QPushButton *cmdOk = nullptr;
    QMenu *mnuStatus = nullptr;
    // How the status menu is opened (tests look at it instead of a modal menu).
    std::function<void(QMenu *menu, const QPoint &gdzie)> pokaz;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void zbuduj();
    void Load();
    void pokazPozycje();
    void ZapiszStatus(qint32 indstt);

    SrodowiskoTerminarza m_s;
    const TerminarzUstawienia &m_ustawienia;
    OdliczaniePrzypomnien &m_odliczanie;
    std::function<void()> m_program;
    QList<Przypomnienie> m_lista;  // the last non-empty list
    int m_pozycja = 0;
    int m_liczba = 0;
};

// The reminder step at each minute tick and the put-off that minimising ends.
class Przypominacz final : public shell::ReminderHook {
public:
    Przypominacz(const SrodowiskoTerminarza &srodowisko, const TerminarzUstawienia &ustawienia, std::function<void()> program,
                 QWidget *wlasciciel);
    ~Przypominacz() override;

    void SprawdzPrzypomnienia() override;
    void minimisedToTray() override { m_odliczanie.setPrzypomnijZa(0); }

    OdliczaniePrzypomnien &odliczanie() { return m_odliczanie; }
    dlgPrzypo *okno() const { return m_okno; }

private:
    SrodowiskoTerminarza m_s;
    const TerminarzUstawienia &m_ustawienia;
    std::function<void()> m_program;
    QPointer<QWidget> m_wlasciciel;
    OdliczaniePrzypomnien m_odliczanie;
    QPointer<dlgPrzypo> m_okno;
};

// The reminder rules of the settings and the active register.
ZasadyPrzypomnien zasadyPrzypomnien(const SrodowiskoTerminarza &srodowisko, const TerminarzUstawienia &ustawienia);

}  // namespace kv::scheduler
