#pragma once

// The captions of the buttons the list windows and the calendar share, the windows that stand in
// the main window's area. Their Alt letters leave the letters of the main window's menus (Baza,
// Edycja, Kartoteka, Słownik, Narzędzia, Raport, Okno, Pomoc) to the menus, so that Alt+N and
// Alt+P open "Narzędzia" and "Pomoc" whatever window is open; no other button or field of these
// windows takes one of those letters either. A window of its own (a picker, an editor, a dialog)
// is out of the menus' reach and keeps its captions.

namespace kv::shell {

inline constexpr char16_t kAreaButtonNew[] = u"No&wy";
inline constexpr char16_t kAreaButtonEdit[] = u"Popr&aw";
inline constexpr char16_t kAreaButtonDelete[] = u"&Usuń";
inline constexpr char16_t kAreaButtonClose[] = u"&Zamknij";

}  // namespace kv::shell
