#pragma once

#include "core/sys_reg.h"

#include <QList>
#include <functional>
#include <QString>

namespace kv::shell {

// What the program parameters dialog shows and saves: the registry texts of its controls.
struct SuiteParams {
    // "&Ogólne"
    QString saveOnExit = QStringLiteral("0");  // "1" / "0"
    QString user;                               // a user's symbol, empty for none
    // "&Foldery", in the order of suiteFolders()
    QString folders[6];
    // "&Wygląd"
    QString backgroundColour = QStringLiteral("-2147483624");
    QString listFontSize = QStringLiteral("8");
    QString dictionaryFontSize = QStringLiteral("8");
    QString mdiSize;  // empty: the screen size
    // "&Aplikacja"
    QString startWindow;
    QString instances = QStringLiteral("1");
    QString doubleClickEdits = QStringLiteral("1");
    QString keepEditorOpen = QStringLiteral("0");
    QString autoRefresh = QStringLiteral("0");  // minutes; "0" switches the refresh off
    QString mailRoute = QStringLiteral("0");
};

// One folder box of the dialog.
struct SuiteFolder {
    QString label;    // "Folder programu"
    QString value;    // the registry value: "Folder pakiet"
    QString title;    // the title of the folder chooser
    QString warning;  // the warning when the folder does not exist
    QString core::ProgramSettings::*field;
};
// The six folder boxes, top to bottom (the order they are checked in).
QList<SuiteFolder> suiteFolders();

// The values as the dialog opens: ProgramSettings and the program key's values.
SuiteParams SuiteParamsRead(const core::ProgramSettings &settings);

// The first folder that does not exist, or -1. An empty box passes, and so does an existing
// folder with or without a final separator, empty or not.
int SuiteFolderCheck(const SuiteParams &values);

// Writes every value under the program key (the folders under the suite key too) and into
// `settings`. Call only after SuiteFolderCheck passed: nothing of a refused save is written.
void SuiteParamsWrite(const SuiteParams &values, core::ProgramSettings &settings);

// The value lists of the dialog's combos.
QString fontSizeList();
QString mdiSizeList();
QString mailList();
// The start-window list of "Okno start": code and text, the empty code first.
QList<std::pair<QString, QString>> startWindowEntries();

// What a save applies at once in the main window.
struct SuiteParamsApply {
    std::function<void()> helpFileSet;              // the help file of the help folder saved
    std::function<void(int minutes)> timerSet;      // the minute timer; 0 switches it off
    std::function<void(const QString &size)> mdiSizeSet;  // empty maximises
    std::function<void()> gridRefreshAll;           // list windows take the font sizes
};

}  // namespace kv::shell
