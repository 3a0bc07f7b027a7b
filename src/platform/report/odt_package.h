#pragma once

// The package of a word-processor document as Qt's writer makes it, with one picture file for
// each place a picture stands. A report repeats its page header, and the company logo in it, on
// every page: the package keeps one file of each picture and lets every place show it.

#include <QByteArray>

namespace kv::report {

// The package with the picture files that hold the same bytes as an earlier one left out, the
// content naming that earlier file in their place and the manifest listing only the files kept.
// A package it cannot read (or one without repeated pictures) comes back as it was.
QByteArray sharedPictures(const QByteArray &package);

}  // namespace kv::report
