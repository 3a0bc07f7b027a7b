#include "registers/correspondence/krerejkor.h"

#include "lists/formhelpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dialogs.h"
#include "registers/numberform/formparts.h"
#include "registers/numberform/numberform.h"
#include "shell/kartoteka.h"
#include "shell/numbering.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

const QString kCaption = QStringLiteral("Zudidov rejestru korespondencji");
const QString kNext = QStringLiteral(" Kliknij Dalej > aby przejść do następnej planszy.");
const QString kStartTitle = QStringLiteral("Ten kreator pomoże Ci utworzyć nowy rejestr, modyfikować parametry istniejącego "
                                           "rejestru lub usunąć rejestr.") + kNext;
const QString kNewTitle = QStringLiteral("Wprowadź nazwę nowego rejestru korespondencji.") + kNext;
const QString kContinuityTitle = QStringLiteral("Określ ciągłość numeracji dokumentów w rejestrze.") + kNext;
const QString kFormTitle = QStringLiteral("Określ budowę numeru dokumentu.") + kNext;
const QString kStartValuesTitle = QStringLiteral("Określ ustawienia początkowe dokumentu.") + kNext;
const QString kDeleteTitle = QStringLiteral("Wybierz rejestr, który zostanie usunięty.") + kNext;
const QString kEndTitle = QStringLiteral("Kliknij Zamknij aby zakończyć pracę kreatora.");
const QString kChooseRegister = QStringLiteral("Wybierz rejestr i spróbuj ponownie.");

const QString kRegisters = QStringLiteral("SELECT Indrko, nazwa FROM swrko ORDER BY nazwa");

const QStringList kPages = {QStringLiteral("Start"),     QStringLiteral("Nowy"),      QStringLiteral("Dokumenty"),
                            QStringLiteral("NumCiaglosc"), QStringLiteral("NumSklad"), QStringLiteral("Poczatkowe"),
                            QStringLiteral("Sprawdz"),   QStringLiteral("Modyfikuj"), QStringLiteral("Usun"),
                            QStringLiteral("Koniec")};

}  // namespace

kreRejkor::kreRejkor(KorDialogServices services, QWidget *parent) : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("kreRejkor"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    db::Database *database = m_services.database;

    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *picture = new QFrame(this);
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setFixedWidth(120);
    picture->setStyleSheet(QStringLiteral("background-color: #2f5f8f;"));
    body->addWidget(picture);
    auto *right = new QVBoxLayout;
    m_tytul = wrappedLabel(QString(), this);
    m_tytul->setObjectName(QStringLiteral("labTytul"));
    m_tytul->setMinimumHeight(48);
    right->addWidget(m_tytul);
    m_pages = new QStackedWidget(this);
    right->addWidget(m_pages, 1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);

    QVBoxLayout *l = nullptr;
    // Start
    QWidget *p = wizardPage(QStringLiteral("pboxStart"), l);
    l->addWidget(wrappedLabel(QStringLiteral("Wybierz co chcesz zrobić?"), p));
    m_opNowy = new QRadioButton(QStringLiteral("Utworzyć &nowy rejestr"), p);
    m_opNowy->setObjectName(QStringLiteral("opNowy"));
    m_opNowy->setChecked(true);
    m_opModyfikuj = new QRadioButton(QStringLiteral("&Modyfikować parametry rejestru"), p);
    m_opModyfikuj->setObjectName(QStringLiteral("opModyfikuj"));
    m_opUsun = new QRadioButton(QStringLiteral("&Usunąć rejestr"), p);
    m_opUsun->setObjectName(QStringLiteral("opUsun"));
    for (QWidget *w : {static_cast<QWidget *>(m_opNowy), static_cast<QWidget *>(m_opModyfikuj), static_cast<QWidget *>(m_opUsun)})
        l->addWidget(w);
    l->addStretch();
    m_pages->addWidget(p);
    // Nowy
    p = wizardPage(QStringLiteral("pboxNowy"), l);
    auto *nameLabel = wrappedLabel(QStringLiteral("&Nazwa nowego rejestru np. Otrzymana, Wysłana."), p);
    m_nazwa = new QLineEdit(p);
    m_nazwa->setObjectName(QStringLiteral("txtNazwa"));
    m_nazwa->setMaxLength(20);
    nameLabel->setBuddy(m_nazwa);
    m_rejestry = new controls::DrvList(p);
    m_rejestry->setObjectName(QStringLiteral("lstRejestry"));
    m_rejestry->setSql(QStringLiteral("SELECT Indrko, nazwa || ' [' || rodzaj || ']' FROM swrko ORDER BY nazwa"));
    m_rejestry->setSlownik(QStringLiteral("SWRKO"));
    m_rejestry->setDatabase(database);
    m_rejestry->setFocusPolicy(Qt::NoFocus);
    l->addWidget(nameLabel);
    l->addWidget(m_nazwa);
    l->addWidget(wrappedLabel(QStringLiteral("Rejestry istniejące w bazie"), p));
    l->addWidget(m_rejestry, 1);
    m_pages->addWidget(p);
    // Dokumenty
    p = wizardPage(QStringLiteral("pboxDokumenty"), l);
    auto *kindLabel = wrappedLabel(QStringLiteral("&Rodzaj rejestru"), p);
    m_rodzaj = new controls::DrvCombo(p);
    m_rodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    m_rodzaj->setSql(QStringLiteral("LIST O;Korespondencja otrzymana|W;Korespondencja wysłana"));
    kindLabel->setBuddy(m_rodzaj);
    m_roboczy = namedBox(QStringLiteral("cbRoboczy"), QStringLiteral("Rejestr roboczy"), p);
    m_odpowiedz = namedBox(QStringLiteral("cbOdpowiedz"), QStringLiteral("Rejestruj odpowiedzi"), p);
    m_poczta = namedBox(QStringLiteral("cbPoczta"), QStringLiteral("Rejestruj dane nadawcze"), p);
    m_akceptacja = namedBox(QStringLiteral("cbAkceptacja"), QStringLiteral("Rejestruj otrzymanie korespondencji"), p);
    l->addWidget(kindLabel);
    l->addWidget(m_rodzaj);
    l->addWidget(m_roboczy);
    l->addWidget(m_odpowiedz);
    l->addWidget(m_poczta);
    l->addWidget(wrappedLabel(QStringLiteral("takie jak: wartość, waga, kwota pobrania, nr nadawczy, opłata pocztowa"), p));
    l->addWidget(m_akceptacja);
    l->addStretch();
    m_pages->addWidget(p);
    // NumCiaglosc
    p = wizardPage(QStringLiteral("pboxNumCiaglosc"), l);
    auto *frame = new QGroupBox(QStringLiteral("Ciągłość numeracji"), p);
    auto *fl = new QVBoxLayout(frame);
    m_miesieczna = new QRadioButton(QStringLiteral("Miesięczna    1/01, 2/01, 1/02, 2/02, ..."), frame);
    m_miesieczna->setObjectName(QStringLiteral("obNumMiesieczna"));
    m_roczna = new QRadioButton(QStringLiteral("Roczna         1/01, 2/01, 3/02, 4/02, ..."), frame);
    m_roczna->setObjectName(QStringLiteral("obNumRoczna"));
    m_roczna->setChecked(true);
    fl->addWidget(m_miesieczna);
    fl->addWidget(m_roczna);
    m_numAuto = namedBox(QStringLiteral("cbNumAuto"), QStringLiteral("Numeruj automatycznie"), p);
    m_numAuto->setChecked(true);
    m_numEdycja = namedBox(QStringLiteral("cbNumEdycja"), QStringLiteral("Zezwól na zmianę numeru przez użytkownika"), p);
    l->addWidget(frame);
    l->addWidget(m_numAuto);
    l->addWidget(m_numEdycja);
    l->addWidget(wrappedLabel(QStringLiteral("- brak kontroli ciągłości numeracji dokumentów"), p));
    l->addStretch();
    m_pages->addWidget(p);
    // NumSklad
    p = wizardPage(QStringLiteral("pboxNumSklad"), l);
    m_form = new NumberForm(p);
    m_przykNum = wrappedLabel(QStringLiteral("Przykład numeracji: "), p);
    m_przykNum->setObjectName(QStringLiteral("labPrzykNum"));
    l->addWidget(m_form);
    l->addWidget(m_przykNum);
    l->addStretch();
    m_pages->addWidget(p);
    // Poczatkowe
    p = wizardPage(QStringLiteral("pboxPocz"), l);
    l->addWidget(wrappedLabel(QStringLiteral("Ustawienia początkowe dokumentu"), p));
    m_labPrzekaz = wrappedLabel(QStringLiteral("Przekazano do"), p);
    m_labPrzekaz->setObjectName(QStringLiteral("labPrzekaz"));
    m_indkom = new controls::DrvCombo(p);
    m_indkom->setObjectName(QStringLiteral("cmbIndkom"));
    m_indkom->setSql(QStringLiteral("SELECT Indkom, Nazwa FROM swkom ORDER BY Nazwa"));
    m_indkom->setSlownik(QStringLiteral("SWKOM"));
    m_indkom->setCanbenull(true);
    m_indkom->setNullstring(QStringLiteral("(brak)"));
    m_indkom->setDatabase(database);
    m_labPrzekaz->setBuddy(m_indkom);
    l->addWidget(m_labPrzekaz);
    l->addWidget(m_indkom);
    auto *lines = new QHBoxLayout;
    m_startDot = new controls::DrvUpDown(p);
    m_startDot->setObjectName(QStringLiteral("txtStartDotLinie"));
    m_startDot->setRange(0, 100);
    m_startDot->setMaxlength(3);
    m_startDot->setValue(10);
    lines->addWidget(wrappedLabel(QStringLiteral("Podpowiedzi w polu Dotyczy "), p));
    lines->addWidget(m_startDot);
    lines->addWidget(wrappedLabel(QStringLiteral("wierszy"), p));
    lines->addStretch();
    l->addLayout(lines);
    l->addStretch();
    m_pages->addWidget(p);
    // Sprawdz and SprawdzUsun
    p = wizardPage(QStringLiteral("pboxSprawdz"), l);
    l->addWidget(wrappedLabel(QStringLiteral("Sprawdź ustawione parametry kreatora"), p));
    m_param = new QPlainTextEdit(p);
    m_param->setObjectName(QStringLiteral("txtParam"));
    m_param->setReadOnly(true);
    l->addWidget(m_param, 1);
    m_pages->addWidget(p);
    // Modyfikuj
    p = wizardPage(QStringLiteral("pboxModyfikuj"), l);
    l->addWidget(wrappedLabel(QStringLiteral("Modyfikuj parametry rejestru"), p));
    m_rejestrMod = nullableCombo(QStringLiteral("cmbRejestrMod"), kRegisters, QStringLiteral("SWRKO"), database, p);
    auto *modLabel = wrappedLabel(QStringLiteral("&Rejestr"), p);
    modLabel->setBuddy(m_rejestrMod);
    l->addWidget(modLabel);
    l->addWidget(m_rejestrMod);
    l->addWidget(wrappedLabel(QStringLiteral("<u>Uwaga!</u>"), p));
    l->addWidget(wrappedLabel(QStringLiteral("Okno modyfikowania parametrów aktywnego rejestru dostępne jest po wybraniu polecenia "
                                      ">Parametry rejestru< z menu <Narzędzia<."),
                       p));
    l->addStretch();
    m_pages->addWidget(p);
    // Usun
    p = wizardPage(QStringLiteral("pboxUsun"), l);
    l->addWidget(wrappedLabel(QStringLiteral("Usuń rejestr"), p));
    m_rejestrUsun = nullableCombo(QStringLiteral("cmbRejestrUsun"), kRegisters, QStringLiteral("SWRKO"), database, p);
    auto *delLabel = wrappedLabel(QStringLiteral("&Rejestr"), p);
    delLabel->setBuddy(m_rejestrUsun);
    l->addWidget(delLabel);
    l->addWidget(m_rejestrUsun);
    l->addWidget(wrappedLabel(QStringLiteral("<u>Uwaga!</u>"), p));
    l->addWidget(wrappedLabel(QStringLiteral("Usunięcie rejestru spowoduje usunięcie wszystkich dokumentów znajdujących się w "
                                      "rejestrze. Operacja jest nieodwracalna."),
                       p));
    l->addStretch();
    m_pages->addWidget(p);
    // the end
    p = wizardPage(QStringLiteral("pboxKoniec"), l);
    m_koniec = new QPlainTextEdit(p);
    m_koniec->setObjectName(QStringLiteral("txtKoniec"));
    m_koniec->setReadOnly(true);
    l->addWidget(m_koniec, 1);
    m_pages->addWidget(p);

    const WizardButtons buttons = addWizardButtons(this, outer);
    m_wstecz = buttons.wstecz;
    m_dalej = buttons.dalej;
    m_anuluj = buttons.anuluj;
    resize(560, 380);

    connect(m_dalej, &QPushButton::clicked, this, [this] { cmdDalej_Click(); });
    connect(m_wstecz, &QPushButton::clicked, this, [this] { cmdWstecz_Click(); });
    connect(m_anuluj, &QPushButton::clicked, this, &QWidget::close);
    connect(m_rodzaj, &controls::DrvCombo::valueChanged, this, [this] { kindRule(); });
    connect(m_form, &NumberForm::changed, this, [this] { ShowNumberExamples(); });

    // Loading.
    ui::BusyCursor busy;
    for (auto refresh : {std::function<void()>([this] { m_rejestry->Refresh(); }), std::function<void()>([this] { m_rejestrMod->Refresh(); }),
                         std::function<void()>([this] { m_rejestrUsun->Refresh(); }), std::function<void()>([this] { m_indkom->Refresh(); }),
                         std::function<void()>([this] { m_rodzaj->Refresh(); })}) {
        try {
            refresh();
        } catch (const std::exception &) {
            // A list that cannot be read stays empty.
        }
    }
    m_form->part2()->setValue(QStringLiteral("/Miesiąc"));
    m_form->part3()->setValue(QStringLiteral("/Rok[2]"));
    // An incoming register is proposed; the kind rule follows the choice.
    m_rodzaj->setValue(QStringLiteral("O"));
    kindRule();
    m_wstecz->hide();
    showPage(QStringLiteral("Start"), kStartTitle);
}

void kreRejkor::showPage(const QString &page, const QString &title)
{
    m_page = page;
    const QString box = page == u"SprawdzUsun" ? QStringLiteral("Sprawdz") : page;
    m_pages->setCurrentIndex(int(kPages.indexOf(box)));
    if (!title.isEmpty())
        m_tytul->setText(title);
    m_wstecz->setVisible(page != u"Start" && page != u"Koniec");
}

void kreRejkor::kindRule()
{
    if (m_rodzaj->Value().toString() == u"O") {
        m_labPrzekaz->setText(QStringLiteral("Przekazano do"));
        m_poczta->setChecked(false);
        m_akceptacja->setEnabled(true);
    } else {
        m_labPrzekaz->setText(QStringLiteral("Otrzymano od"));
        m_akceptacja->setEnabled(false);
        m_akceptacja->setChecked(false);
    }
}

void kreRejkor::ShowNumberExamples()
{
    const QDate today = m_services.today ? m_services.today() : QDate::currentDate();
    m_przykNum->setText(numberExamples(m_form->rawTemplate(), m_miesieczna->isChecked(), today));
}

bool kreRejkor::checkPage()
{
    const QString &title = m_services.title;
    const auto info = [this, &title](const QString &text) {
        dialogs().message(text, title, ui::Buttons::Ok, ui::Icon::Information);
    };
    if (m_page == u"Nowy" && m_nazwa->text().isEmpty()) {
        info(QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
        m_nazwa->setFocus();
        return false;
    }
    if (m_page == u"NumSklad") {
        const QString shown = m_form->shownParts();
        bool stay = false;
        if (m_miesieczna->isChecked() && !shown.contains(QStringLiteral("Miesiąc"))) {
            info(QStringLiteral("Jeżeli ustawiłeś numerację miesięczną to jeden ze składników numeru musi zawierać miesiąc. "
                                "Zmień postać numeru lub ciągłość numeracji i spróbuj ponownie."));
            stay = true;
        } else if (!shown.contains(QStringLiteral("Rok"))) {
            stay = dialogs().message(QStringLiteral("Numer nie zawiera roku. Jeżeli chcesz przechowywać w bazie dane z wielu "
                                                        "lat wymagane jest, aby w numerze dokumentu zawarty był rok. Chcesz "
                                                        "zmienić postać numeru?"),
                                         title, ui::Buttons::YesNo, ui::Icon::Question) == ui::Button::Yes;
        }
        if (stay) {
            m_form->part2()->setFocus();
            return false;
        }
    }
    if (m_page == u"Modyfikuj" && m_rejestrMod->Value().isNull()) {
        info(kChooseRegister);
        m_rejestrMod->setFocus();
        return false;
    }
    if (m_page == u"Usun") {
        if (m_rejestrUsun->Value().isNull()) {
            info(kChooseRegister);
            m_rejestrUsun->setFocus();
            return false;
        }
        qint32 count = 0;
        if (!shell::PustaKartoteka(*m_services.database, shell::RegisterKind::Correspondence, m_rejestrUsun->Value().toInt(),
                                   count)) {
            if (dialogs().message(QStringLiteral("Rejestr zawiera dokumenty. Usunięcie rejestru spowoduje utratę dokumentów "
                                                     "należących do usuwanego rejestru. Operacja jest nieodwracalna. Usunąć "
                                                     "rejestr wraz z dokumentami?."),
                                      title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) != ui::Button::Yes)
                return false;
        }
        m_deleteCount = count;
    }
    return true;
}

void kreRejkor::cmdDalej_Click()
{
    if (!checkPage())
        return;
    ui::BusyCursor busy;
    m_dalej->setFocus();
    const QString from = m_page;
    if (from == u"Start") {
        if (m_opNowy->isChecked()) {
            showPage(QStringLiteral("Nowy"), kNewTitle);
            m_nazwa->setFocus();
        } else if (m_opModyfikuj->isChecked()) {
            showPage(QStringLiteral("Modyfikuj"),
                 QStringLiteral("Wybierz rejestr, którego parametry chcesz zmienić.") + kNext);
            m_rejestrMod->setFocus();
        } else {
            showPage(QStringLiteral("Usun"), kDeleteTitle);
            m_rejestrUsun->setFocus();
        }
    } else if (from == u"Nowy") {
        showPage(QStringLiteral("Dokumenty"), QStringLiteral("Określ rodzaj rejestru.") + kNext);
        m_rodzaj->setFocus();
    } else if (from == u"Dokumenty") {
        showPage(QStringLiteral("NumCiaglosc"), kContinuityTitle);
    } else if (from == u"NumCiaglosc") {
        showPage(QStringLiteral("NumSklad"), kFormTitle);
        ShowNumberExamples();
    } else if (from == u"NumSklad") {
        showPage(QStringLiteral("Poczatkowe"), kStartValuesTitle);
    } else if (from == u"Poczatkowe") {
        showPage(QStringLiteral("Sprawdz"), QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Utwórz aby utworzyć nowy "
                                                       "rejestr korespondencji."));
        m_dalej->setText(QStringLiteral("Utwórz"));
        KorWizardSummary s;
        s.nazwa = m_nazwa->text();
        s.rodzajText = m_rodzaj->ItemText();
        s.monthly = m_miesieczna->isChecked();
        s.numAuto = m_numAuto->isChecked();
        s.numEdycja = m_numEdycja->isChecked();
        s.part2Code = m_form->part2()->Value().toString();
        s.part2Text = m_form->part2()->ItemText();
        s.part3Code = m_form->part3()->Value().toString();
        s.part3Text = m_form->part3()->ItemText();
        s.text = m_form->text()->text();
        s.departmentText = m_indkom->ItemText();
        m_param->setPlainText(BuildSummary(s));
    } else if (from == u"Usun") {
        showPage(QStringLiteral("SprawdzUsun"), QStringLiteral("Sprawdź ustawione parametry kreatora. Kliknij Usuń aby usunąć rejestr "
                                                           "korespondencji."));
        m_dalej->setText(QStringLiteral("Usuń"));
        m_param->setPlainText(BuildDeleteSummary(m_rejestrUsun->ItemText(), m_deleteCount));
    } else if (from == u"Sprawdz") {
        busy.restore();
        if (Utworz())
            finish(QStringLiteral("Rejestr o nazwie: ") + m_nazwa->text() +
                   QStringLiteral(" został poprawnie utworzony. Aby zmienić parametry rejestru wybierz z menu Narzędzia polecenie "
                                  "Parametry rejestru..."));
    } else if (from == u"SprawdzUsun") {
        busy.restore();
        const QString name = m_rejestrUsun->ItemText();
        if (UsunRejestr(m_rejestrUsun->Value().toInt(), m_deleteCount)) {
            finish(QStringLiteral("Rejestr o nazwie: ") + name + QStringLiteral(" został poprawnie usunięty. "));
            if (m_services.registersWritten)
                m_services.registersWritten();
            if (m_services.state) {
                m_services.state->OdczytKorRejestr();
                if (m_services.windows)
                    if (auto *list = m_services.windows->findAs<shell::Kartoteka>(QStringLiteral("karKVKOR")))
                        list->KarRefresh(false);
            }
        }
    } else if (from == u"Modyfikuj") {
        busy.restore();
        modify();
    }
}

void kreRejkor::cmdWstecz_Click()
{
    ui::BusyCursor busy;
    const QString from = m_page;
    if (from == u"Nowy" || from == u"Modyfikuj" || from == u"Usun") {
        showPage(QStringLiteral("Start"), kStartTitle);
    } else if (from == u"Dokumenty") {
        showPage(QStringLiteral("Nowy"), kNewTitle);
    } else if (from == u"NumCiaglosc") {
        showPage(QStringLiteral("Dokumenty"), QStringLiteral("Wybierz rodzaj rejestru.") + kNext);
        m_rodzaj->setFocus();
    } else if (from == u"NumSklad") {
        showPage(QStringLiteral("NumCiaglosc"), kContinuityTitle);
    } else if (from == u"Poczatkowe") {
        showPage(QStringLiteral("NumSklad"), kFormTitle);
    } else if (from == u"Sprawdz") {
        showPage(QStringLiteral("Poczatkowe"), kStartValuesTitle);
        m_dalej->setText(QStringLiteral("Dalej >"));
    } else if (from == u"SprawdzUsun") {
        showPage(QStringLiteral("Usun"), kDeleteTitle);
        m_dalej->setText(QStringLiteral("Dalej >"));
    }
}

bool kreRejkor::Utworz()
{
    KorRegisterRow row;
    row.nazwa = m_nazwa->text();
    row.rodzaj = m_rodzaj->Value().toString();
    row.Roboczy = m_roboczy->isChecked();
    row.Poczta = m_poczta->isChecked();
    row.Akceptacja = m_akceptacja->isChecked();
    row.Odpowiedz = m_odpowiedz->isChecked();
    row.NumAuto = m_numAuto->isChecked();
    row.NumEdycja = m_numEdycja->isChecked();
    row.NumSzablon = m_form->numberTemplate();
    row.NumMiesieczna = m_miesieczna->isChecked();
    row.Startkom = m_indkom->Value();
    row.StartDotLinie = m_startDot->Value();
    KorWrite result = KorWrite::Refused;
    try {
        ui::BusyCursor busy;
        result = createKorRegister(*m_services.database, row, dialogs());
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":Utwórz"));
        return false;
    }
    if (result == KorWrite::NameTaken) {
        dialogs().message(QStringLiteral("Rejestr o nazwie: ") + row.nazwa +
                                  QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie."),
                              m_services.title, ui::Buttons::Ok, ui::Icon::Information);
        return false;
    }
    if (result != KorWrite::Done)
        return false;
    if (m_services.registersWritten)
        m_services.registersWritten();
    if (m_services.state)
        m_services.state->ZmianaKorRejestr();
    return true;
}

bool kreRejkor::UsunRejestr(qint32 id, qint32 count)
{
    (void)count;
    if (id <= 0)
        return true;
    try {
        ui::BusyCursor busy;
        if (deleteKorRegister(*m_services.database, id) == KorDelete::ClosedMonth) {
            busy.restore();
            dialogs().message(closedMonthDeleteMessage(), m_services.title, ui::Buttons::Ok, ui::Icon::Information);
            return false;
        }
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":UsunRejestr"));
        return false;
    }
    return true;
}

void kreRejkor::finish(const QString &text)
{
    showPage(QStringLiteral("Koniec"), kEndTitle);
    m_wstecz->hide();
    m_dalej->hide();
    m_anuluj->setText(QStringLiteral("Zamknij"));
    m_anuluj->setDefault(true);
    m_koniec->setPlainText(text);
}

void kreRejkor::modify()
{
    const qint32 id = m_rejestrMod->Value().toInt();
    if (m_services.windows)
        if (QWidget *open = m_services.windows->find(QStringLiteral("dlgParRejKor")))
            open->close();
    auto *dialog = new dlgParRejKor(m_services, m_services.owner);
    if (m_services.windows)
        m_services.windows->add(QStringLiteral("dlgParRejKor"), dialog);
    dialog->setNumRejestr(id);
    dialog->RejestrChange();
    done(QDialog::Accepted);
    dialog->setModal(true);
    dialog->exec();
}

}  // namespace kv::registers
