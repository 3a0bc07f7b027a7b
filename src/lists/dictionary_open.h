#pragma once

// The dictionary binding: a control names in its Slownik the dictionary table whose rows it shows
// ("SWKOM"); the dictionary's window is "slo" + that name ("sloSWKOM"). Insert in a bound combo
// opens the dictionary modally over the editor; every write to a dictionary reloads the bound
// controls of every open window.

#include <QString>
#include <QWidget>

#include <functional>

namespace kv::shell {
class WindowRegistry;
class WorkingState;
}  // namespace kv::shell

namespace kv::lists {

// What a dictionary window of accounting markers offers besides its list: the program whose
// markers it edits and its caption.
class ProgramDictionary {
public:
    virtual ~ProgramDictionary() = default;
    virtual void UstawProgram(const QString &indprg, const QString &title) = 0;
};

// Makes a window by name, owned by the given window (the registry of window factories).
using DictionaryFactory = std::function<QWidget *(QWidget *owner)>;

// The dictionary windows that a rights level holding "D" may not open.
bool dictionaryDenied(const QString &windowName);

// After a dictionary table was written (its name in any case): every DrvList, DrvCombo and
// DrvListCheck of every open window whose Slownik names the table (compared without regard to
// case; an empty Slownik never matches) reads its entries again; every DrvParam and DrvGrid does
// CmbRefresh. Then the working state hears ZmianaSlownika and the window that was active gets the
// focus back. A failing reload is reported under "ComboRefreshBySlownik"; the controls after it
// are not reloaded and no notice is sent.
void ComboRefreshBySlownik(const QString &table, shell::WindowRegistry &windows, shell::WorkingState &state);

// Opens the dictionary window `name` ("sloSWKOM") modally over `owner` and returns when the user
// closed it; the window is gone afterwards. Nothing happens when the user's level (`level`) holds
// "D" and the window is one of those denied to it, when no factory makes the window, or when a
// copy of it that is open already (from the menu) refuses to close. "sloSWWKS" is first told the
// program `code` whose markers it edits.
void SlownikOpen(const QString &name, QWidget *owner, const QString &code, const QString &level,
                 shell::WindowRegistry &windows, const DictionaryFactory &factory);

}  // namespace kv::lists
