#pragma once

// "Styl raportów": the report style of the company database, edited on the program's style
// record with a sketch of a report page. OK stores it; "Anuluj" and the close box put the record
// back as it was when the dialog opened.

#include "core/base_db.h"
#include "reports/report_style.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;

namespace kv::db {
class Database;
}
namespace kv::controls {
class DrvColor;
class DrvCombo;
class DrvList;
}

namespace kv::ui {
class DialogService;
}

namespace kv::reports {

class StyleSketch;

class rapParStyl : public QDialog {
    Q_OBJECT
public:
    // `logoPath` gives the company logo written to a file, empty for none. With `dialogs`, another
    // user's write lock at OK offers "Ponów", and giving up keeps the window open with the choices.
    rapParStyl(db::Database &database, ReportStyle &style, const QString &logoPath, QWidget *parent = nullptr,
               ui::DialogService *dialogs = nullptr);

    void accept() override;
    void reject() override;

    void ShowStyle();
    void SetStandardStyle();
    void ShowElementStyle(const QString &code);
    void StoreElementStyle(const QString &code);
    // The press on "Standard" (left button or Space), before the box toggles.
    void standardPressed();
    // Where the sketch shows the company texts (twips from its left edge).
    int companyTextLeft() const;

    QTabWidget *tabPar = nullptr;
    controls::DrvCombo *cmbObraStylLini = nullptr;
    controls::DrvCombo *cmbObraBrubLini = nullptr;
    controls::DrvColor *colObraKolLini = nullptr;
    controls::DrvColor *colObraKolTla = nullptr;
    QCheckBox *cbObraCien = nullptr;
    controls::DrvCombo *cmbLogoMiejsce = nullptr;
    QCheckBox *cbLogoRamka = nullptr;
    controls::DrvColor *colLogoKolRamki = nullptr;
    QCheckBox *cbLogoCien = nullptr;
    controls::DrvCombo *cmbLinieStyl = nullptr;
    controls::DrvColor *colLinie = nullptr;
    controls::DrvList *listElementy = nullptr;
    QLabel *txtWlasWidok = nullptr;
    QToolButton *cbWlasBold = nullptr;
    QToolButton *cbWlasItalic = nullptr;
    QToolButton *cbWlasUnder = nullptr;
    controls::DrvColor *colWlasKolor = nullptr;
    QCheckBox *cbStandard = nullptr;
    QPushButton *cmdZapisz = nullptr;
    QPushButton *cmdAnuluj = nullptr;
    QPushButton *cmdPodglad = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void layOut();
    void connectEdits();
    // Shows the record in the style controls and the sketch without writing to it.
    void showControls();
    void edited();
    void togglePreview();
    QString *elementField(const QString &code);

    db::Database &m_database;
    ui::DialogService *m_dialogs = nullptr;
    ReportStyle &m_style;
    ReportStyle m_atOpening;
    // The style's parameters as the window read them, which its save finds stored so or asks.
    core::ShownParameters m_shown;
    StyleSketch *picStrona = nullptr;
    bool m_showing = false;
};

// The parts of an element font text as the style dialog reads them: bold, italic, underline and
// colour, each from its leading number; reading stops where a comma is missing.
struct ElementFont {
    int bold = 0;
    int italic = 0;
    int underline = 0;
    qint32 colour = 0;
};
ElementFont readElementFont(const QString &text);

}  // namespace kv::reports
