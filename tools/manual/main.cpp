// Writes the user manual as a PDF from its HTML source: manual <source.html> <target.pdf>.
#include <QFile>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>

#include <cstdio>

// Loads the HTML into a QTextDocument and prints it on A4 pages, taking the PDF title from the
// HTML title; it returns 2 for a wrong argument count and 1 when the source cannot be read or no
// target file exists afterwards.
int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "manual <source.html> <target.pdf>\n");
        return 2;
    }
    QFile source(QString::fromLocal8Bit(argv[1]));
    if (!source.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QTextDocument document;
    document.setHtml(QString::fromUtf8(source.readAll()));
    QPdfWriter pdf(QString::fromLocal8Bit(argv[2]));
    pdf.setTitle(document.metaInformation(QTextDocument::DocumentTitle));
    pdf.setCreator(QStringLiteral("Korvelin"));
    pdf.setPageSize(QPageSize(QPageSize::A4));
    pdf.setPageMargins(QMarginsF(20, 15, 20, 15), QPageLayout::Millimeter);
    document.print(&pdf);
    // print() reports no result, so the file's presence decides.
    return QFile::exists(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
}
