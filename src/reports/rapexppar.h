#pragma once

// "Parametry": the options of an export format, one tab per format family. "OK" hides the
// window and keeps its values for the export; "Anuluj" drops them.

#include "reports/export_settings.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace kv::controls {
class DrvNumber;
class DrvUpDown;
}

namespace kv::reports {

class rapExppar : public QDialog {
    Q_OBJECT

public:
    enum Tab { Pages, Format, Excel, Html };

    explicit rapExppar(QWidget *owner);

    // Shows the tabs of the format `par_index` and selects the first; a code of no family
    // changes nothing. "Separator danych" shows the separator the format writes ("Tabulator"
    // for TSV's tab) unless another was typed; "Tabulator" typed there stands for a tab.
    void UstawOkno(int par_index);
    // What the controls hold.
    ExportParameters values() const;

    QTabWidget *tabParam = nullptr;
    QRadioButton *obWszystkie = nullptr;
    QRadioButton *obZakres = nullptr;
    controls::DrvUpDown *txtOdStrony = nullptr;
    controls::DrvUpDown *txtDostrony = nullptr;
    QLineEdit *txtSeparator = nullptr;
    QLineEdit *txtDelimiter = nullptr;
    QCheckBox *cbFormatLiczbe = nullptr;
    QCheckBox *cbFormatDate = nullptr;
    QCheckBox *cbNaglowkiFormat = nullptr;  // "Nagłówki kolumn" of the record formats
    QCheckBox *cbNaglowki = nullptr;
    QCheckBox *cbFunkcje = nullptr;
    QRadioButton *obSzerRaport = nullptr;
    QRadioButton *obSzerStala = nullptr;
    controls::DrvNumber *txtSzerKolumn = nullptr;
    QRadioButton *obWierszRaport = nullptr;
    QRadioButton *obWierszTabular = nullptr;
    QCheckBox *cbHLMLStrony = nullptr;
    QCheckBox *cbHTMLNawigator = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdAnuluj = nullptr;

private:
    // The separator put in the box for the format shown last; replaced by the next format's own
    // while nobody typed another.
    QString m_shownSeparator = QStringLiteral(",");
};

}  // namespace kv::reports
