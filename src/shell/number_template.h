#pragma once

#include <QString>

namespace kv::shell {

// The numbering settings of one register, as its row of the register table holds them.
// Read afresh for every numbering call (NumerSzablonOdczyt); nothing keeps a copy.
struct NumerSzablon {
    bool NumAuto = false;        // numbers are given automatically
    bool NumEdycja = false;      // users may change a proposed number
    bool NumMiesieczna = false;  // numbering restarts every month; otherwise every year
    // "Numer", up to two of "/Miesiąc", "/Rok[4]", "/Rok[2]", then optionally "/" and a free
    // text of at most 5 characters.
    QString NumSzablon;
};

}  // namespace kv::shell
