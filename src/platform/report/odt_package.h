#pragma once

// The package of a word-processor document as Qt's writer makes it, with one picture file for
// each place a picture stands. A report repeats its page header, and the company logo in it, on
// every page: the package keeps one file of each picture and lets every place show it. The writer
// is handed a small stand-in for each picture, which it packs at no cost wherever it stands, and
// the file kept gets the picture itself.

#include <QByteArray>
#include <QHash>

#include <optional>

namespace kv::report {

// The package with the picture files that hold the same bytes as an earlier one left out, the
// content naming that earlier file in their place and the manifest listing only the files kept; a
// picture file that holds one of the stand-ins of `standIns` (their bytes as keys) holds the
// picture given for it instead. Nothing for a package it cannot read or write.
std::optional<QByteArray> sharedPictures(const QByteArray &package, const QHash<QByteArray, QByteArray> &standIns = {});

}  // namespace kv::report
