#pragma once

// The report style of a company database (frames, logo, lines and the fonts of thirteen kinds of
// report elements), its stored form, and how it and the margins, company lines, logo, filter
// text and identifier are applied to a loaded layout before it is printed.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>

#include <functional>

namespace kv::db {
class Database;
}
namespace kv::core {
struct ShownParameters;
}
namespace kv::report {
struct ReportObject;
}

namespace kv::ui {
class DialogService;
}

namespace kv::reports {

class ReportLayout;

// One style for the whole run of the program; an empty Standard marks a record not read yet.
struct ReportStyle {
    QString Standard;  // "0": this style; "1": every layout keeps its own look
    qint16 RamStyl = 0;
    qint16 RamGrub = 0;
    qint32 RamKolLini = 0;
    qint32 RamKolTla = 0;
    qint16 RamCien = 0;
    QString LogoMiejsce;  // "Lewy", "Prawy" or "" for no logo
    qint16 LogoRamka = 0;
    qint16 LogoCien = 0;
    qint32 LogoKolRamki = 0;
    qint16 LinieStyl = 0;
    qint32 LinieKolor = 0;
    // Element font texts: bold, italic, underline, colour joined by ","; empty keeps the design.
    QString EleNaglowek;
    QString EleIdentRap;
    QString EleTytulRap;
    QString ElePodtytul;
    QString EleFiltrRap;
    QString EleNagKolum;
    QString ElePoleText;
    QString ElePoleNume;
    QString ElePoleData;
    QString ElePoleSuma;
    QString ElePoleUwag;
    QString ElePoleOpis;
    QString ElePoleInne;

    bool operator==(const ReportStyle &) const = default;
};

// Reads every field from the database parameters; the missing parameters are added with their
// defaults in one write where the write lock is free at once (core::BaseParReadToShow). A stored
// text that is no number leaves its number field as it was.
void RepStyleRead(db::Database &database, ReportStyle &style);
// The same for a window or a printout whose user is there to be asked: the missing parameters are
// added in one write, which offers "Ponów" while another user holds the write lock. False when
// the user gave up: the style then holds the defaults of those not stored.
bool RepStyleRead(db::Database &database, ReportStyle &style, ui::DialogService &dialogs, const QString &title);
// The same for the window "Styl raportów", which keeps the parameters as it read them in `shown`.
void RepStyleRead(db::Database &database, ReportStyle &style, core::ShownParameters &shown);
// Writes "RapStandard"; the other 24 parameters only when Standard is "0"; in one transaction.
// With `shown`, nothing is written where those parameters are not stored as the window read them
// nor as its user agreed to write over (`shown.storedSince` then holds them): false. Raises
// db::Error, with nothing written.
bool RepStyleSave(db::Database &database, const ReportStyle &style, core::ShownParameters *shown = nullptr);
// The question asked before the style is written over another user's save of it.
QString RepStyleSavedQuestion();

// The company's three header lines (dbfir.Naglowek1 to 3), empty where there is none.
QStringList RepHeaderRead(db::Database &database);

// What the style step needs besides the layout and the style.
struct StyleContext {
    QString printer;        // the program's current printer
    QString programLine;    // the text of rapPakiet
    // The company logo written to a file; empty for none.
    std::function<QString()> logoPath;
    std::function<void(const QString &procedure)> errorShow;
};

// Applies printer, orientation, margins, program line, company lines, style, logo, comments,
// filter text and identifier to the layout.
void RepSetStyle(ReportLayout &report, ReportStyle &style, const QStringList &headerLines, const QString &filterText,
                 const QString &columns, const QString &paper, const QVariant &identifier, bool bezlogo,
                 const StyleContext &context);
void RapSetElement(ReportLayout &report, const ReportStyle &style, bool bezlogo);
// Moves every "nag" text to the left margin, where the logo would have stood.
void RapWithoutLogo(ReportLayout &report);
void RapSetFont(report::ReportObject &object, const QString &elementFont);

// The engine's line style for a style code (0 none, 1 solid, 3 dashed, 4 dotted).
int engineLineStyle(int code);

}  // namespace kv::reports
