#pragma once

// "Wybierz filtr": the saved filters of a list window (the visible picker, else the active
// window). Applies the chosen one to the list, and opens the filter editor to create or change
// one.

#include "lists/find_environment.h"
#include "lists/saved_filter.h"

#include <QDialog>
#include <QPointer>

#include <functional>
#include <optional>

class QPushButton;

namespace kv::controls {
class DrvList;
}
namespace kv::shell {
class Kartoteka;
}

namespace kv::lists {

class dlgFiltrEdycja;

class dlgFiltrUstaw : public QDialog {
public:
    explicit dlgFiltrUstaw(FindEnvironment env, QWidget *owner = nullptr);

    // Refills the list of filters from the settings store; the first is selected.
    void RefreshFiltr();
    // The condition and description of the selected filter; nothing when there is nothing to
    // apply. A stored condition that cannot be applied is reported (":UtwórzFiltr") and gives
    // nothing.
    std::optional<AppliedFilter> buildFilter();
    // "&applyFilter" (and "OK", which then closes): true when a filter was applied.
    bool applyFilter();
    void Nowy();
    void Popraw();
    void Usun();

    shell::Kartoteka *target() const;
    // How the editor is shown: modally by default; tests answer it in place.
    void setEditorRunner(std::function<void(dlgFiltrEdycja &)> run) { m_runEditor = std::move(run); }

    controls::DrvList *lstFiltr = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdZastosuj = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QPushButton *cmdNowy = nullptr;
    QPushButton *cmdPopraw = nullptr;
    QPushButton *cmdUsun = nullptr;

private:
    ui::DialogService &dialogs() const;
    QString selectedName() const;
    QString section() const;
    void edit(const QString &opcja);

    FindEnvironment m_env;
    QPointer<QWidget> m_target;
    std::function<void(dlgFiltrEdycja &)> m_runEditor;
};

}  // namespace kv::lists
