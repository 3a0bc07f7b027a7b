#pragma once

#include <QString>

namespace kv::core {

// The program's title: the name of its own registry key and of its windows.
QString programTitle();
// The product name: the source of the errors the program's own code raises.
QString productName();
// Major, minor and revision of the program's version, and "major.minor.revision".
int versionMajor();
int versionMinor();
int versionRevision();
QString versionText();

// The program folder: the files shipped beside the program (Errormsg.txt, email.ini, ...).
// KORVELIN_DATA_DIR when set; else "../share/korvelin" beside the executable when it exists;
// else the executable's folder.
QString programFolder();
// The program's icon, shipped in the program folder: "korvelin.png".
QString programIconPath();
// Where the program keeps what it writes for itself (the error log): $XDG_STATE_HOME/korvelin,
// by default ~/.local/state/korvelin. Not created here.
QString stateFolder();
// Temporary files of the program: $XDG_CACHE_HOME/korvelin. Not created here.
QString cacheFolder();

// The address that receives error reports and the program's web page.
QString errorReportAddress();
QString programWebPageAddress();

}  // namespace kv::core
