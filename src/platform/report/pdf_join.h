#pragma once

// Joins PDF files written by Qt's PDF writer into one: the pages of each file after those of the
// one before, every object of the later files renumbered after the earlier ones', one page tree,
// the first file's catalogue and document information. Each file keeps its own fonts and images.

#include <QByteArray>

#include <vector>

class QIODevice;

namespace kv::report {

// Writes the join into `out`, each file read a piece at a time (its device open for reading and
// seekable): a long PDF's parts are never held whole.
void joinPdf(const std::vector<QIODevice *> &files, const std::vector<bool> &backwards, QIODevice &out);

// A file marked backwards was written last page first: its pages join in the reverse of its own
// order. Throws ReportError when a file is not laid out as the writer lays it out (one
// cross-reference table of one section, a trailer naming the catalogue, a page tree of pages
// only).
QByteArray joinedPdf(const std::vector<QByteArray> &files, const std::vector<bool> &backwards = {});

}  // namespace kv::report
