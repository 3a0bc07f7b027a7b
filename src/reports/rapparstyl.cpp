/*
 * Edits the look of printed reports: the header frame, the logo, the table lines and the font of
 * each report element. Edits go at once into the style record, which the preview sketch reads
 * through a reference, so a repaint is enough to show them. The flag m_showing tells the program's
 * own filling of controls from the user's edits; it must be set whenever controls are loaded from
 * the record. Pressing "Standard" swaps between the preset and the stored style. Accepting saves
 * the record, and rejecting puts back the copy taken at opening.
 */
#include "reports/rapparstyl.h"

#include "core/base_db.h"

#include "platform/controls/drvcolor.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/db/file_reads.h"
#include "platform/ui/busy_cursor.h"
#include "platform/ui/colours.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv::reports {

namespace {

// Positions in the sketch are kept in twips and divided by this on drawing, so 150 twips become 10
// pixels.
constexpr double kTwipsPerPixel = 15;

// Ties a caption in the list to the key the list returns and to the record member holding that
// element's font. The member pointer lets one loop reach every element's field.
struct ElementEntry {
    const char *text;
    const char *code;
    QString ReportStyle::*field;
};
// The order here is the order in the list. "RapEleNaglowek" has to remain, since showControls()
// and ShowStyle() select it by that key.
const ElementEntry kElements[] = {
    {"Nagłówek raportu", "RapEleNaglowek", &ReportStyle::EleNaglowek},
    {"Identyfikator raportu", "RapEleIdentRap", &ReportStyle::EleIdentRap},
    {"Tytuł raportu", "RapEleTytulRap", &ReportStyle::EleTytulRap},
    {"Podtytuł raportu", "RapElePodtytul", &ReportStyle::ElePodtytul},
    {"Filtr - warunek", "RapEleFiltrRap", &ReportStyle::EleFiltrRap},
    {"Nagłowki kolumn", "RapEleNagKolum", &ReportStyle::EleNagKolum},
    {"Pola tekstowe tabeli", "RapElePoleText", &ReportStyle::ElePoleText},
    {"Pola liczbowe tabeli", "RapElePoleNume", &ReportStyle::ElePoleNume},
    {"Pola daty tabeli", "RapElePoleData", &ReportStyle::ElePoleData},
    {"Pola sum", "RapElePoleSuma", &ReportStyle::ElePoleSuma},
    {"Pola uwag", "RapElePoleUwag", &ReportStyle::ElePoleUwag},
    {"Opisy pól", "RapElePoleOpis", &ReportStyle::ElePoleOpis},
    {"Pola, teksty inne", "RapElePoleInne", &ReportStyle::ElePoleInne},
};

// The codes are stored in the record and turned into pens by penOf(), so a style added here needs
// a case there as well.
const char *const kLineStyles = "LIST 0;(brak)|1;Ciągła|3;Przerywana|4;Punktowa";

// The number a text begins with; 0 when it begins with none.
qint64 leading(const QString &text)
{
    const QString t = text.trimmed();
    qsizetype end = 0;
    if (end < t.size() && (t.at(end) == u'-' || t.at(end) == u'+'))
        ++end;
    while (end < t.size() && (t.at(end).isDigit() || t.at(end) == u'.'))
        ++end;
    // An empty cut, a lone sign or a second dot, as in "1.2.3", fails to convert and gives 0.
    // Halves round away from zero, so "2.5" gives 3.
    return qint64(std::llround(t.left(end).toDouble()));
}

// A code that the list doesn't offer, such as 2, draws no line, just as 0 does.
Qt::PenStyle penOf(int code)
{
    switch (code) {
    case 1: return Qt::SolidLine;
    case 3: return Qt::DashLine;
    case 4: return Qt::DotLine;
    default: return Qt::NoPen;
    }
}

}  // namespace

// The text holds bold, italic, underline and colour in that order: "1,0,0,255" gives bold 1 and
// colour 255. "1,0" gives only the bold mark, because no comma follows the second part.
ElementFont readElementFont(const QString &text)
{
    ElementFont f;
    const QStringList parts = text.split(u',');
    // Reading stops where a comma is missing: the part before it counts, later ones stay 0.
    if (parts.size() >= 2)
        f.bold = int(leading(parts.at(0)));
    if (parts.size() >= 3)
        f.italic = int(leading(parts.at(1)));
    if (parts.size() >= 4) {
        // Everything after the third comma is joined again, and leading() stops at the next comma,
        // so "0,0,0,255,9" still gives the colour 255.
        f.underline = int(leading(parts.at(2)));
        f.colour = qint32(leading(parts.mid(3).join(u',')));
    }
    return f;
}

// The page sketch: the header frame, the logo, the company texts, the table and the other
// elements, each drawn in the style of the record.
class StyleSketch : public QWidget {
public:
    // Keeps a reference to the record and not a copy, so the record must outlive the widget and a
    // change to it shows at the next repaint.
    StyleSketch(const ReportStyle &style, QImage logo) : m_style(style), m_logo(std::move(logo))
    {
        // 2535 by 3405 twips make 169 by 227 pixels.
        setFixedSize(int(2535 / kTwipsPerPixel), int(3405 / kTwipsPerPixel));
    }
    int companyTextLeft() const { return m_textLeft; }
    bool logoShown() const { return m_logoShown; }
    // Works out where the logo and the company texts go, and has to be called after each change of
    // LogoMiejsce, because painting uses only the results. At the left the logo box ends at 975
    // twips and the texts start at 1020; at the right it starts at 1470 and the texts end by 1305.
    void ShowLogoPlace()
    {
        if (m_style.LogoMiejsce == u"Lewy") {
            m_logoShown = true;
            m_logoLeft = 150;
            m_textLeft = 1020;
        } else if (m_style.LogoMiejsce == u"Prawy") {
            m_logoShown = true;
            m_logoLeft = 1500;
            m_textLeft = 150;
        } else {
            // For any other place the logo is left out and the texts move to the left edge.
            // m_logoLeft keeps its old value, which painting doesn't use while the logo is hidden.
            m_logoShown = false;
            m_textLeft = 150;
        }
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), Qt::white);
        // From here on the coordinates are twips; the white background is filled before this
        // because rect() is in pixels.
        p.scale(1 / kTwipsPerPixel, 1 / kTwipsPerPixel);
        // The value 1 is the automatic colour and takes the palette's text colour; other values
        // are converted as colour settings.
        const auto frameColour = [this](qint32 v) {
            return v == 1 ? palette().color(QPalette::WindowText) : ui::colourFromSetting(QString::number(v), palette());
        };
        // The header frame and its shadow.
        if (m_style.RamCien != 0)
            p.fillRect(QRectF(120, 120, 2295, 615), frameColour(m_style.RamKolLini));
        // The thickness is divided as a whole number: 30 gives 3 pixels, which is 45 twips. The
        // lower limit keeps a thickness of 0 at one pixel.
        QPen frame(frameColour(m_style.RamKolLini), std::max(1, m_style.RamGrub / 10) * kTwipsPerPixel, penOf(m_style.RamStyl));
        p.setPen(frame);
        // For the background the automatic colour means white, so it is tested before
        // frameColour(), which would give the text colour.
        p.setBrush(m_style.RamKolTla == 1 ? QColor(Qt::white) : frameColour(m_style.RamKolTla));
        // Lies 30 twips up and left of the shadow and is drawn after it, so the shadow shows only
        // along the right and bottom edges.
        p.drawRect(QRectF(90, 90, 2295, 615));
        // The logo with its frame and shadow.
        if (m_logoShown) {
            if (m_style.LogoCien != 0)
                p.fillRect(QRectF(m_logoLeft, 150, 855, 525), Qt::black);
            p.setPen(m_style.LogoRamka != 0 ? QPen(frameColour(m_style.LogoKolRamki), kTwipsPerPixel) : QPen(Qt::NoPen));
            p.setBrush(palette().color(QPalette::Window));
            p.drawRect(QRectF(m_logoLeft - 30, 120, 855, 525));
            // The picture is stretched to 795 by 465 twips, which leaves 30 twips of the box on
            // each side. Without a picture the empty box still marks the place.
            if (!m_logo.isNull())
                p.drawImage(QRectF(m_logoLeft, 150, 795, 465), m_logo);
        }
        // The table's lines.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(frameColour(m_style.LinieKolor), kTwipsPerPixel, penOf(m_style.LinieStyl)));
        p.drawRect(QRectF(90, 1620, 2295, 1005));
        p.drawRect(QRectF(1590, 2670, 795, 255));
        for (double y : {1890.0, 2130.0, 2370.0})
            p.drawLine(QPointF(90, y), QPointF(2370, y));
        for (double x : {690.0, 1710.0})
            p.drawLine(QPointF(x, 1620), QPointF(x, 2610));
        // The texts of the elements.
        const auto text = [&](const QString &font, const char *caption, QRectF place, Qt::Alignment align, bool bold = false,
                              double size = 8.25) {
            const ElementFont f = readElementFont(font);
            QFont shown = this->font();
            // A size of 8.25 points gives 165 twips, which the scaling above turns into 11 pixels.
            shown.setPixelSize(int(size * 20));  // points as twips, the painter's unit
            shown.setBold(font.isEmpty() ? bold : f.bold == 1);
            shown.setItalic(f.italic == 1);
            shown.setUnderline(f.underline == 1);
            p.setFont(shown);
            p.setPen(font.isEmpty() || f.colour == 1 ? palette().color(QPalette::WindowText)
                                                     : ui::colourFromSetting(QString::number(f.colour), palette()));
            p.drawText(place, int(align | Qt::AlignVCenter), QString::fromUtf8(caption));
        };
        const ReportStyle &s = m_style;
        text(s.EleNaglowek, "Nazwa firmy...", QRectF(m_textLeft, 120, 1125, 195), Qt::AlignLeft);
        text(s.EleNaglowek, "Adres firmy...", QRectF(m_textLeft, 300, 1065, 195), Qt::AlignLeft);
        text(s.EleNaglowek, "Telefony...", QRectF(m_textLeft, 480, 1155, 195), Qt::AlignLeft);
        text(s.EleTytulRap, "Tytuł raportu", QRectF(300, 780, 1635, 285), Qt::AlignLeft, true, 9.75);
        text(s.ElePodtytul, "Podtytuł raportu", QRectF(300, 1050, 1425, 225), Qt::AlignLeft);
        text(s.EleIdentRap, "QA-57", QRectF(1740, 810, 675, 255), Qt::AlignRight, true);
        text(s.EleFiltrRap, "Filtr - warunek wyboru", QRectF(90, 1350, 1965, 195), Qt::AlignLeft);
        text(s.EleNagKolum, "Nagł.", QRectF(120, 1650, 555, 195), Qt::AlignLeft, true);
        text(s.EleNagKolum, "Nagł.kol.", QRectF(720, 1650, 885, 195), Qt::AlignLeft, true);
        text(s.EleNagKolum, "Nag.", QRectF(1770, 1650, 555, 195), Qt::AlignLeft, true);
        for (double y : {1920.0, 2160.0, 2400.0}) {
            text(s.ElePoleText, "Tekst...", QRectF(120, y, 525, 195), Qt::AlignLeft);
            text(s.ElePoleData, "01.01.2000", QRectF(690, y, 1005, 195), Qt::AlignHCenter);
            text(s.ElePoleNume, "123,45", QRectF(1740, y, 615, 195), Qt::AlignRight);
        }
        text(s.ElePoleUwag, "Uwaga...", QRectF(90, 2670, 885, 255), Qt::AlignLeft);
        text(s.ElePoleSuma, "370,35", QRectF(1710, 2700, 645, 225), Qt::AlignRight);
        text(s.ElePoleOpis, "Opis pola:", QRectF(90, 3030, 975, 225), Qt::AlignLeft);
        text(s.ElePoleInne, "Inne pole", QRectF(1320, 3030, 1065, 225), Qt::AlignRight);
    }

private:
    const ReportStyle &m_style;
    QImage m_logo;
    // These starting values are those of a logo on the left; the dialog replaces them through
    // showControls() before the sketch is first seen.
    bool m_logoShown = true;
    double m_logoLeft = 150;
    int m_textLeft = 1020;
};

// The order matters: the sketch exists before layOut() places it, the controls exist before they
// are filled, and the edit handlers are connected last so that filling doesn't count as editing.
// m_atOpening is copied before the stored style is read, so it holds the record as the caller
// passed it.
rapParStyl::rapParStyl(db::Database &database, ReportStyle &style, const QString &logoPath, QWidget *parent,
                       ui::DialogService *dialogs)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      m_database(database), m_dialogs(dialogs), m_style(style), m_atOpening(style)
{
    ui::BusyCursor busy;
    setWindowTitle(QStringLiteral("Styl raportów"));
    // With no path, or when the file can't be read, the sketch gets a null image and draws only
    // the box for the logo.
    const std::optional<QByteArray> logo = logoPath.isEmpty() ? std::nullopt : db::readFile(logoPath, db::kPictureLimit);
    picStrona = new StyleSketch(m_style, logo ? QImage::fromData(*logo) : QImage());
    layOut();
    m_showing = true;
    RepStyleRead(m_database, m_style, m_shown);
    // Only the text "0" leaves the box unticked; any other value counts as the standard style.
    cbStandard->setChecked(m_style.Standard != u"0");
    // The controls show the record as it was read, whichever way "Standard" stands.
    showControls();
    m_showing = false;
    connectEdits();
}

// Returns a pointer into the record itself, so writing through it changes the style. An unknown
// code gives null, which both callers handle.
QString *rapParStyl::elementField(const QString &code)
{
    for (const ElementEntry &e : kElements) {
        if (code == QLatin1String(e.code))
            return &(m_style.*e.field);
    }
    return nullptr;
}

void rapParStyl::layOut()
{
    const auto combo = [](const QString &list) {
        auto *c = new controls::DrvCombo;
        c->setSql(list);
        c->Refresh();
        return c;
    };
    cmbObraStylLini = combo(QString::fromUtf8(kLineStyles));
    // The keys are the values kept in RamGrub; the sketch divides them by 10, so "1.5 pkt" with
    // the key 30 is drawn 3 pixels wide.
    cmbObraBrubLini = combo(QStringLiteral(
        "LIST 0;Włos|10;0.5 pkt|20;1.0 pkt|30;1.5 pkt|40;2 pkt|50;2.5 pkt|60;3.0 pkt|70;3.5 pkt"));
    cmbLinieStyl = combo(QString::fromUtf8(kLineStyles));
    cmbLogoMiejsce = new controls::DrvCombo;
    cmbLogoMiejsce->AddEntry(QString(QLatin1String("")), QStringLiteral("(brak)"));
    cmbLogoMiejsce->AddEntry(QStringLiteral("Lewy"), QStringLiteral("W lewym rogu"));
    cmbLogoMiejsce->AddEntry(QStringLiteral("Prawy"), QStringLiteral("W prawym rogu"));
    colObraKolLini = new controls::DrvColor;
    colObraKolTla = new controls::DrvColor;
    colLogoKolRamki = new controls::DrvColor;
    colLinie = new controls::DrvColor;
    colWlasKolor = new controls::DrvColor;
    // Lines, frames and text: their automatic colour is drawn as the text colour.
    for (controls::DrvColor *c : {colObraKolLini, colLogoKolRamki, colLinie, colWlasKolor})
        c->setForeground(true);
    cbObraCien = new QCheckBox(QStringLiteral("Cień"));
    cbLogoRamka = new QCheckBox(QStringLiteral("Dodaj ramkę"));
    cbLogoCien = new QCheckBox(QStringLiteral("Cień"));

    const auto captioned = [](const char *caption, QWidget *w) {
        auto *box = new QVBoxLayout;
        auto *label = new QLabel(QString::fromUtf8(caption));
        label->setBuddy(w);
        box->addWidget(label);
        box->addWidget(w);
        return box;
    };
    auto *fraObramow = new QGroupBox(QStringLiteral("Obramowanie"));
    auto *frameLayout = new QGridLayout(fraObramow);
    frameLayout->addLayout(captioned("Styl linii", cmbObraStylLini), 0, 0);
    frameLayout->addLayout(captioned("Kolor linii", colObraKolLini), 0, 1);
    frameLayout->addLayout(captioned("Grubość linii", cmbObraBrubLini), 1, 0);
    frameLayout->addWidget(cbObraCien, 1, 1, Qt::AlignBottom);
    frameLayout->addLayout(captioned("Kolor tła", colObraKolTla), 2, 1);
    auto *fraLogo = new QGroupBox(QStringLiteral("Logo firmy"));
    auto *logo = new QGridLayout(fraLogo);
    logo->addLayout(captioned("Lokalizacja", cmbLogoMiejsce), 0, 0);
    logo->addLayout(captioned("Kolor ramki", colLogoKolRamki), 0, 1);
    logo->addWidget(cbLogoRamka, 1, 0);
    logo->addWidget(cbLogoCien, 1, 1);
    auto *headerPage = new QWidget;
    auto *headerLayout = new QVBoxLayout(headerPage);
    headerLayout->addWidget(fraObramow);
    headerLayout->addWidget(fraLogo);

    listElementy = new controls::DrvList;
    // The code is the key, so the list's Value() can be passed straight to elementField().
    for (const ElementEntry &e : kElements)
        listElementy->AddEntry(QString::fromLatin1(e.code), QString::fromUtf8(e.text));
    txtWlasWidok = new QLabel;
    txtWlasWidok->setFrameShape(QFrame::Box);
    txtWlasWidok->setAlignment(Qt::AlignCenter);
    // Without this the label wouldn't paint the white background that ShowElementStyle() puts in
    // its palette.
    txtWlasWidok->setAutoFillBackground(true);
    const auto toggle = [this](const char *letter, const char *tip) {
        auto *b = new QToolButton;
        b->setText(QString::fromUtf8(letter));
        b->setToolTip(QString::fromUtf8(tip));
        b->setCheckable(true);
        // Lets a button take the focus by a click as well, which a tool button doesn't do by
        // default.
        b->setFocusPolicy(Qt::StrongFocus);
        return b;
    };
    cbWlasBold = toggle("B", "Tekst pogrubiony");
    cbWlasItalic = toggle("I", "Kursywa");
    cbWlasUnder = toggle("U", "Tekst podkreślony");
    QFont f = cbWlasBold->font();
    f.setBold(true);
    cbWlasBold->setFont(f);
    auto *fraWlas = new QGroupBox(QStringLiteral("Właściwości"));
    auto *ownLayout = new QVBoxLayout(fraWlas);
    ownLayout->addWidget(txtWlasWidok);
    auto *marks = new QHBoxLayout;
    for (QToolButton *b : {cbWlasBold, cbWlasItalic, cbWlasUnder})
        marks->addWidget(b);
    marks->addStretch(1);
    ownLayout->addLayout(marks);
    ownLayout->addLayout(captioned("Kolor tekstu", colWlasKolor));
    auto *fraLinieRap = new QGroupBox(QStringLiteral("Linie raportu"));
    auto *linesLayout = new QHBoxLayout(fraLinieRap);
    linesLayout->addLayout(captioned("Styl linii", cmbLinieStyl));
    linesLayout->addLayout(captioned("Kolor linii", colLinie));
    auto *elementsPage = new QWidget;
    auto *elementsLayout = new QGridLayout(elementsPage);
    elementsLayout->addWidget(listElementy, 0, 0);
    elementsLayout->addWidget(fraWlas, 0, 1);
    elementsLayout->addWidget(fraLinieRap, 1, 0, 1, 2);

    tabPar = new QTabWidget;
    tabPar->addTab(headerPage, QStringLiteral("&Nagłówek"));
    tabPar->addTab(elementsPage, QStringLiteral("&Elementy"));

    cbStandard = new QCheckBox(QStringLiteral("Standard"));
    // The box is watched for presses rather than connected to toggled, because edited() unticks it
    // from code and that must not reload a style.
    cbStandard->installEventFilter(this);
    cmdZapisz = new QPushButton(QStringLiteral("OK"));
    cmdAnuluj = new QPushButton(QStringLiteral("Anuluj"));
    cmdPodglad = new QPushButton(QStringLiteral("Podgląd >>"));
    cmdZapisz->setDefault(true);
    // Without this, Enter would press whichever of these buttons has the focus; now it goes to
    // "OK".
    cmdAnuluj->setAutoDefault(false);
    cmdPodglad->setAutoDefault(false);
    connect(cmdZapisz, &QPushButton::clicked, this, &QDialog::accept);
    connect(cmdAnuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPodglad, &QPushButton::clicked, this, &rapParStyl::togglePreview);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(cbStandard);
    bottom->addStretch(1);
    for (QPushButton *b : {cmdZapisz, cmdAnuluj, cmdPodglad})
        bottom->addWidget(b);
    auto *left = new QVBoxLayout;
    left->addWidget(tabPar, 1);
    left->addLayout(bottom);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addWidget(picStrona, 0, Qt::AlignTop);
    // The hidden state goes with the caption "Podgląd >>"; togglePreview() changes the two
    // together.
    picStrona->hide();
}

// Each handler that writes to the record does nothing while m_showing is set. Otherwise loading a
// style would write half-filled values back and untick "Standard".
void rapParStyl::connectEdits()
{
    const auto onCombo = [this](controls::DrvCombo *c, auto apply) {
        connect(c, &controls::DrvCombo::valueChanged, this, [this, c, apply] {
            if (m_showing)
                return;
            apply(c->Value());
            edited();
        });
    };
    onCombo(cmbObraStylLini, [this](const QVariant &v) { m_style.RamStyl = qint16(v.toInt()); });
    onCombo(cmbObraBrubLini, [this](const QVariant &v) { m_style.RamGrub = qint16(v.toInt()); });
    onCombo(cmbLinieStyl, [this](const QVariant &v) { m_style.LinieStyl = qint16(v.toInt()); });
    onCombo(cmbLogoMiejsce, [this](const QVariant &v) {
        m_style.LogoMiejsce = v.toString();
        // The place needs this extra call because the sketch works out the positions there and not
        // while painting.
        picStrona->ShowLogoPlace();
    });
    // The automatic colour stays the value 1, which leaves the layout's own colour.
    const auto onColour = [this](controls::DrvColor *c, qint32 ReportStyle::*field) {
        connect(c, &controls::DrvColor::valueChanged, this, [this, c, field] {
            if (m_showing)
                return;
            m_style.*field = qint32(c->Value().toLongLong());
            edited();
        });
    };
    onColour(colObraKolLini, &ReportStyle::RamKolLini);
    onColour(colObraKolTla, &ReportStyle::RamKolTla);
    onColour(colLogoKolRamki, &ReportStyle::LogoKolRamki);
    onColour(colLinie, &ReportStyle::LinieKolor);
    const auto onCheck = [this](QCheckBox *b, qint16 ReportStyle::*field) {
        connect(b, &QCheckBox::toggled, this, [this, field](bool on) {
            if (m_showing)
                return;
            m_style.*field = on ? 1 : 0;
            edited();
        });
    };
    onCheck(cbObraCien, &ReportStyle::RamCien);
    onCheck(cbLogoRamka, &ReportStyle::LogoRamka);
    onCheck(cbLogoCien, &ReportStyle::LogoCien);

    // Choosing another element loads its marks under the guard; without it each mark set would
    // store the mixture of old and new marks under the new element. The previous flag is put back,
    // not cleared, because showControls() may have set it already.
    connect(listElementy, &controls::DrvList::valueChanged, this, [this] {
        const bool showing = m_showing;
        m_showing = true;
        ShowElementStyle(listElementy->Value().toString());
        m_showing = showing;
    });
    // A change of one mark stores all four values, since an element's font is a single text.
    for (QToolButton *b : {cbWlasBold, cbWlasItalic, cbWlasUnder}) {
        connect(b, &QToolButton::toggled, this, [this] {
            if (!m_showing)
                StoreElementStyle(listElementy->Value().toString());
        });
    }
    connect(colWlasKolor, &controls::DrvColor::valueChanged, this, [this] {
        if (!m_showing)
            StoreElementStyle(listElementy->Value().toString());
    });
}

// A style changed by hand is no longer the standard one. Unticking from code sends no mouse or key
// event, so it doesn't lead to standardPressed().
void rapParStyl::edited()
{
    cbStandard->setChecked(false);
    picStrona->update();
}

void rapParStyl::showControls()
{
    const bool showing = m_showing;
    m_showing = true;
    cmbObraStylLini->setValue(QString::number(m_style.RamStyl));
    cmbObraBrubLini->setValue(QString::number(m_style.RamGrub));
    cbObraCien->setChecked(m_style.RamCien != 0);
    colObraKolLini->setValue(QString::number(m_style.RamKolLini));
    colObraKolTla->setValue(QString::number(m_style.RamKolTla));
    // A null place is replaced by the same key that the "(brak)" entry was added with, so that
    // this entry is selected.
    cmbLogoMiejsce->setValue(m_style.LogoMiejsce.isNull() ? QString(QLatin1String("")) : m_style.LogoMiejsce);
    cbLogoRamka->setChecked(m_style.LogoRamka != 0);
    colLogoKolRamki->setValue(QString::number(m_style.LogoKolRamki));
    cbLogoCien->setChecked(m_style.LogoCien != 0);
    cmbLinieStyl->setValue(QString::number(m_style.LinieStyl));
    colLinie->setValue(QString::number(m_style.LinieKolor));
    picStrona->ShowLogoPlace();
    // Selects the header element only when nothing is selected yet; a later call keeps the user's
    // element.
    if (listElementy->Value().isNull())
        listElementy->setValue(QStringLiteral("RapEleNaglowek"));
    // Called directly because the list's signal isn't connected yet during construction, and the
    // record may have changed while the same element stays selected.
    ShowElementStyle(listElementy->Value().toString());
    picStrona->update();
    m_showing = showing;
}

// Used after the stored style was read because "Standard" is being switched off, so the mark that
// came with the stored record is overwritten with "0".
void rapParStyl::ShowStyle()
{
    m_style.Standard = QStringLiteral("0");
    listElementy->setValue(QStringLiteral("RapEleNaglowek"));
    showControls();
}

// Overwrites the whole style in memory; nothing is stored until accept().
void rapParStyl::SetStandardStyle()
{
    m_style.Standard = QStringLiteral("1");
    m_style.RamStyl = 1;
    m_style.RamGrub = 0;
    m_style.RamKolLini = 0;
    m_style.RamKolTla = 16777215;
    m_style.RamCien = 0;
    m_style.LogoMiejsce = QStringLiteral("Lewy");
    m_style.LogoRamka = 0;
    m_style.LogoKolRamki = 0;
    m_style.LogoCien = 0;
    m_style.LinieStyl = 1;
    m_style.LinieKolor = 0;
    for (const ElementEntry &e : kElements)
        m_style.*e.field = QStringLiteral("0,0,0,0");
    // Must follow the loop, which would otherwise reset these three to plain. They are the same
    // elements that the sketch draws bold when they have no font text.
    for (QString *bold : {&m_style.EleIdentRap, &m_style.EleTytulRap, &m_style.EleNagKolum})
        *bold = QStringLiteral("1,0,0,0");
    showControls();
}

// Sets the marks, the colour and the sample text from the record. An unknown code is read as an
// empty text, so it shows no marks.
void rapParStyl::ShowElementStyle(const QString &code)
{
    const QString *field = elementField(code);
    const ElementFont f = readElementFont(field ? *field : QString());
    const bool showing = m_showing;
    m_showing = true;
    cbWlasBold->setChecked(f.bold == 1);
    cbWlasItalic->setChecked(f.italic == 1);
    cbWlasUnder->setChecked(f.underline == 1);
    colWlasKolor->setValue(QString::number(f.colour));
    m_showing = showing;
    QFont font = txtWlasWidok->font();
    font.setBold(f.bold == 1);
    font.setItalic(f.italic == 1);
    font.setUnderline(f.underline == 1);
    txtWlasWidok->setFont(font);
    QPalette palette = txtWlasWidok->palette();
    // The colour 1 is automatic and is shown in the window's own text colour, as in the sketch.
    palette.setColor(QPalette::WindowText, f.colour == 1 ? this->palette().color(QPalette::WindowText)
                                                         : ui::colourFromSetting(QString::number(f.colour), this->palette()));
    palette.setColor(QPalette::Window, Qt::white);
    txtWlasWidok->setPalette(palette);
    // The caption comes from the list's selection and not from the code, so the code passed should
    // be that of the selected element.
    txtWlasWidok->setText(listElementy->ItemText());
}

// Writes the marks in the order readElementFont() expects: bold alone with the colour 255 gives
// "1,0,0,255". With an unknown code nothing is stored and "Standard" stays as it is.
void rapParStyl::StoreElementStyle(const QString &code)
{
    QString *field = elementField(code);
    if (field == nullptr)
        return;
    *field = QStringLiteral("%1,%2,%3,%4")
                 .arg(cbWlasBold->isChecked() ? 1 : 0)
                 .arg(cbWlasItalic->isChecked() ? 1 : 0)
                 .arg(cbWlasUnder->isChecked() ? 1 : 0)
                 .arg(colWlasKolor->Value().isEmpty() ? QStringLiteral("0") : colWlasKolor->Value());
    const bool showing = m_showing;
    m_showing = true;
    // Reads the stored text back so that the sample label follows the edit.
    ShowElementStyle(code);
    m_showing = showing;
    edited();
}

// Runs on the press, before the box changes, so isChecked() still gives the old state: unticked
// means the standard style is being switched on. Switching it off reads the stored style again,
// which drops edits not yet saved.
void rapParStyl::standardPressed()
{
    ui::BusyCursor busy;
    // Holds back painting while the many controls change, so the window is redrawn once at the
    // end.
    setUpdatesEnabled(false);
    if (!cbStandard->isChecked()) {
        SetStandardStyle();
    } else {
        RepStyleRead(m_database, m_style, m_shown);
        ShowStyle();
    }
    setUpdatesEnabled(true);
}

bool rapParStyl::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == cbStandard) {
        const bool leftPress = event->type() == QEvent::MouseButtonPress &&
                               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        const bool space = event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space;
        if (leftPress || space)
            standardPressed();
    }
    // The event is passed on, not consumed, so the box still changes its own tick after the style
    // was replaced.
    return QDialog::eventFilter(watched, event);
}

// The value is in twips of the sketch, not in pixels: 1020 beside a logo on the left, otherwise
// 150.
int rapParStyl::companyTextLeft() const { return picStrona->companyTextLeft(); }

void rapParStyl::togglePreview()
{
    ui::BusyCursor busy;
    // isHidden() tells whether the sketch itself was hidden, whatever the state of the window
    // around it.
    const bool show = picStrona->isHidden();
    picStrona->setVisible(show);
    cmdPodglad->setText(show ? QStringLiteral("<< Podgląd") : QStringLiteral("Podgląd >>"));
    // Fits the window to its contents again, as the sketch takes up room only while shown.
    adjustSize();
}

void rapParStyl::accept()
{
    // Taken from the box before saving, since edited() changes only the tick and not this field.
    m_style.Standard = cbStandard->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    // Another user's write lock offers "Ponów", another user's save since is asked about; given up
    // or declined, the window stays with the choices.
    if (!core::BaseParStoreShown(m_dialogs, windowTitle(), RepStyleSavedQuestion(), m_shown,
                                 [this] { return RepStyleSave(m_database, m_style, &m_shown); }))
        return;
    // Reached only after a successful store, so an accepted dialog means that the style was saved.
    QDialog::accept();
}

// Runs for "Anuluj", for Escape and for closing the window, so all three undo the edits.
void rapParStyl::reject()
{
    // What was not saved does not reach the printouts either.
    m_style = m_atOpening;
    QDialog::reject();
}

}  // namespace kv::reports
