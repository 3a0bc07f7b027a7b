#pragma once

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

namespace kv::shell {
class mdiMenu;
}

namespace kv::app {

// A colour as the settings keep it: the decimal text of a Windows colour value, either a
// system colour (0x80000000 + index; "-2147483624" is the tooltip background) taken from the
// palette, or a 0x00BBGGRR colour. An invalid colour for a text that is no number.
QColor colourFromSetting(const QString &text, const QPalette &palette);
// The reverse for a plain colour: the decimal 0x00BBGGRR value.
QString colourSetting(const QColor &colour);

// Reads "Kolor tla" (the background of read-only fields) and "Pole odczyt tekst" (their text)
// and applies them to this program's read-only fields only. Errors leave the colours as they
// were.
void ColorsRead(QApplication &app);

// Steps 10 to 12 of the start on a loaded main window: the registered databases are checked
// (with their login) and the one chosen in the database chooser is opened with its working
// state, user, start window and timer. When none passes, or the chosen one does not open, the
// database commands are switched off. Printing starts off either way. True when a database is
// open afterwards.
bool OpenStartDatabase(shell::mdiMenu &window);

// The start procedure: splash, settings, colours, the running-copy check, the main window and
// the start database; then the event loop. The program's exit code.
int Main(QApplication &app);

}  // namespace kv::app
