#include "registers/purchase/krerejzak.h"

#include "platform/controls/drvcombo.h"
#include "platform/controls/drvlist.h"
#include "platform/controls/drvlistcheck.h"
#include "platform/controls/drvupdown.h"
#include "platform/db/database.h"
#include "platform/ui/busycursor.h"
#include "platform/ui/dialogs.h"
#include "registers/numberform/formparts.h"
#include "registers/numberform/numberform.h"
#include "registers/purchase/dlgparrejzak.h"
#include "registers/purchase/zakregister_admin.h"
#include "shell/listfillers_combo.h"
#include "shell/numbering.h"
#include "shell/windowregistry.h"
#include "shell/workingstate.h"

#include <QCheckBox>
#include <QFormLayout>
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

const QString kCaption = QStringLiteral("Zudidov rejestru dokumentów zakupu");
const QString kRegisters = QStringLiteral("SELECT indrza, nazwa FROM swrza ORDER BY nazwa");
const QString kParamsDialog = QStringLiteral("dlgParRejZak");

// The pages in the order of the stack; "SprawdzUsun" shares the page of "Sprawdz".
const QStringList kPages = {QStringLiteral("Start"),       QStringLiteral("Nowy"),       QStringLiteral("Modyfikuj"),
                            QStringLiteral("Usun"),        QStringLiteral("Dokumenty"),  QStringLiteral("Rodzaj"),
                            QStringLiteral("NumCiaglosc"), QStringLiteral("NumSklad"),   QStringLiteral("Poczatkowe"),
                            QStringLiteral("Sprawdz"),     QStringLiteral("Koniec")};

QWidget *labelled(QVBoxLayout *l, const QString &text, QWidget *field, QWidget *page)
{
    auto *label = wrappedLabel(text, page);
    label->setBuddy(field);
    l->addWidget(label);
    l->addWidget(field);
    return field;
}

}  // namespace

kreRejzak::kreRejzak(RegisterDialogServices services, QWidget *parent) : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("kreRejzak"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setAttribute(Qt::WA_DeleteOnClose);
    db::Database *database = m_services.database;

    auto *outer = new QVBoxLayout(this);
    auto *body = new QHBoxLayout;
    auto *picture = new QFrame(this);
    picture->setObjectName(QStringLiteral("imgRysunek"));
    picture->setFrameShape(QFrame::StyledPanel);
    picture->setFixedWidth(120);
    picture->setStyleSheet(QStringLiteral("background-color: #3f6f4f;"));
    body->addWidget(picture);
    auto *right = new QVBoxLayout;
    m_pages = new QStackedWidget(this);
    right->addWidget(m_pages, 1);
    m_tytul = wrappedLabel(QString(), this);
    m_tytul->setObjectName(QStringLiteral("labTytul"));
    m_tytul->setMinimumHeight(40);
    right->addWidget(m_tytul);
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
    for (QRadioButton *r : {m_opNowy, m_opModyfikuj, m_opUsun})
        l->addWidget(r);
    l->addStretch();
    m_pages->addWidget(p);
    // Nowy
    p = wizardPage(QStringLiteral("pboxNowy"), l);
    m_nazwa = new QLineEdit(p);
    m_nazwa->setObjectName(QStringLiteral("txtNazwa"));
    m_nazwa->setMaxLength(20);
    labelled(l, QStringLiteral("Nazwa nowego rejestru np. Dokumenty VAT, Rachunki."), m_nazwa, p);
    m_rejestry = new controls::DrvList(p);
    m_rejestry->setObjectName(QStringLiteral("lstRejestry"));
    m_rejestry->setSql(kRegisters);
    m_rejestry->setSlownik(QStringLiteral("SWRZA"));
    m_rejestry->setDatabase(database);
    m_rejestry->setFocusPolicy(Qt::NoFocus);
    l->addWidget(wrappedLabel(QStringLiteral("Rejestry istniejące w bazie"), p));
    l->addWidget(m_rejestry, 1);
    m_pages->addWidget(p);
    // Modyfikuj and Usun
    const auto choicePage = [&](const QString &name, const QString &heading, const QString &combo, const QString &warning) {
        QWidget *page = wizardPage(name, l);
        l->addWidget(wrappedLabel(heading, page));
        auto *c = nullableCombo(combo, kRegisters, QStringLiteral("SWRZA"), database, page);
        labelled(l, QStringLiteral("&Rejestr"), c, page);
        l->addWidget(wrappedLabel(QStringLiteral("<u>Uwaga!</u>"), page));
        l->addWidget(wrappedLabel(warning, page));
        l->addStretch();
        m_pages->addWidget(page);
        return c;
    };
    m_rejestrMod = choicePage(QStringLiteral("pboxModyfikuj"), QStringLiteral("Modyfikuj parametry rejestru"),
                              QStringLiteral("cmbRejestrMod"),
                              QStringLiteral("Okno modyfikowania parametrów aktywnego rejestru dostępne jest po wybraniu "
                                             "polecenia >Parametry rejestru< z menu <Narzędzia<."));
    m_rejestrUsun = choicePage(QStringLiteral("pboxUsun"), QStringLiteral("Usuń rejestr"), QStringLiteral("cmbRejestrUsun"),
                               QStringLiteral("Usunięcie rejestru spowoduje usunięcie wszystkich dokumentów znajdujących się "
                                              "w rejestrze. Operacja jest nieodwracalna."));
    // Dokumenty
    p = wizardPage(QStringLiteral("pboxDokumenty"), l);
    m_rodzaj = new controls::DrvCombo(p);
    m_rodzaj->setObjectName(QStringLiteral("cmbRodzaj"));
    m_rodzaj->setSql(QStringLiteral("LIST V;Rejestr dokumentów VAT|R;Rejestr rachunków|O;Ogólny rejestr uproszczony"));
    labelled(l, QStringLiteral("Rodzaj rejestru"), m_rodzaj, p);
    m_dokumenty = new controls::DrvListCheck(p);
    m_dokumenty->setObjectName(QStringLiteral("lstDokumenty"));
    m_dokumenty->setSlownik(QStringLiteral("SWDZA"));
    m_dokumenty->setDatabase(database);
    m_dokumenty->setSql(QStringLiteral("SELECT inddok, nazwa FROM swdza ORDER BY nazwa"));
    labelled(l, QStringLiteral("Zaznacz dokumenty występujące w rejestrze"), m_dokumenty, p);
    auto *row = new QHBoxLayout;
    m_roboczy = namedBox(QStringLiteral("cbRoboczy"), QStringLiteral("Rejestr roboczy"), p);
    auto *defineKinds = new QPushButton(QStringLiteral("Definiuj dokumenty..."), p);
    defineKinds->setObjectName(QStringLiteral("cmdDokumenty"));
    defineKinds->setAutoDefault(false);
    row->addWidget(m_roboczy);
    row->addStretch();
    row->addWidget(defineKinds);
    l->addLayout(row);
    m_pages->addWidget(p);
    // Rodzaj
    p = wizardPage(QStringLiteral("pboxRodzaj"), l);
    m_waluta = new controls::DrvCombo(p);
    m_waluta->setObjectName(QStringLiteral("cmbWaluta"));
    m_waluta->setSql(QStringLiteral("SELECT indwal, indwal FROM swwal ORDER BY indwal"));
    m_waluta->setSlownik(QStringLiteral("SWWAL"));
    m_waluta->setDatabase(database);
    labelled(l, QStringLiteral("Rejestr prowadzony w walucie:"), m_waluta, p);
    m_stawkiVAT = namedBox(QStringLiteral("cbStawkiVAT"), QStringLiteral("Rejestracja wartości dokumentów wg stawek VAT"), p);
    m_termin = namedBox(QStringLiteral("cbTermin"), QStringLiteral("Rejestracja sposobu i terminu płatności"), p);
    m_wyroznik = namedBox(QStringLiteral("cbWyroznik"), QStringLiteral("Oznaczanie dokumentów wyróżnikiem #1"), p);
    m_wyroznik2 = namedBox(QStringLiteral("cbWyroznik2"), QStringLiteral("Oznaczanie dokumentów wyróżnikiem #2"), p);
    m_zatwierdzanie = namedBox(QStringLiteral("cbZatwierdzanie"), QStringLiteral("Zatwierdzanie dokumentów"), p);
    for (QCheckBox *b : {m_stawkiVAT, m_termin, m_wyroznik, m_wyroznik2, m_zatwierdzanie})
        l->addWidget(b);
    l->addStretch();
    m_pages->addWidget(p);
    // NumCiaglosc
    p = wizardPage(QStringLiteral("pboxNumCiaglosc"), l);
    m_numAuto = namedBox(QStringLiteral("cbNumAuto"), QStringLiteral("Numeruj automatycznie"), p);
    m_numAuto->setChecked(true);
    m_numEdycja = namedBox(QStringLiteral("cbNumEdycja"), QStringLiteral("Zezwól na zmianę numeru przez użytkownika"), p);
    auto *frame = new QGroupBox(QStringLiteral("Ciągłość numeracji"), p);
    auto *fl = new QVBoxLayout(frame);
    m_miesieczna = new QRadioButton(QStringLiteral("Miesięczna    1/01, 2/01, 1/02, 2/02, ..."), frame);
    m_miesieczna->setObjectName(QStringLiteral("obNumMiesieczna"));
    m_roczna = new QRadioButton(QStringLiteral("Roczna         1/01, 2/01, 3/02, 4/02, ..."), frame);
    m_roczna->setObjectName(QStringLiteral("obNumRoczna"));
    m_roczna->setChecked(true);
    fl->addWidget(m_miesieczna);
    fl->addWidget(m_roczna);
    l->addWidget(m_numAuto);
    l->addWidget(m_numEdycja);
    l->addWidget(wrappedLabel(QStringLiteral("- brak kontroli ciągłości numeracji dokumentów"), p));
    l->addWidget(frame);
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
    m_inddok = nullableCombo(QStringLiteral("cmbInddok"), QString(), QStringLiteral("SWDZA"), nullptr, p);
    labelled(l, QStringLiteral("&Dokument"), m_inddok, p);
    m_indfpl = nullableCombo(QStringLiteral("cmbIndfpl"), QStringLiteral("SELECT indfpl, nazwa FROM swfpl ORDER BY nazwa"),
                             QStringLiteral("SWFPL"), database, p);
    labelled(l, QStringLiteral("&Forma płatności"), m_indfpl, p);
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
    // the final page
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
    resize(600, 400);

    connect(m_dalej, &QPushButton::clicked, this, [this] { cmdDalej_Click(); });
    connect(m_wstecz, &QPushButton::clicked, this, [this] { cmdWstecz_Click(); });
    connect(m_anuluj, &QPushButton::clicked, this, &QWidget::close);
    connect(m_rodzaj, &controls::DrvCombo::valueChanged, this, [this] { kindRule(); });
    connect(m_dokumenty, &controls::DrvListCheck::valueChanged, this, [this] { fillStartDocuments(); });
    connect(m_form, &NumberForm::changed, this, [this] { ShowNumberExamples(); });
    connect(defineKinds, &QPushButton::clicked, this, [this] {
        if (m_services.openDictionary)
            m_services.openDictionary(QStringLiteral("sloSWDZA"), this);
    });

    // Loading. A list that cannot be read stays empty.
    ui::BusyCursor busy;
    for (const auto &refresh : {std::function<void()>([this] { m_rejestry->Refresh(); }),
                                std::function<void()>([this] { m_rejestrMod->Refresh(); }),
                                std::function<void()>([this] { m_rejestrUsun->Refresh(); }),
                                std::function<void()>([this] { m_waluta->Refresh(); }),
                                std::function<void()>([this] { m_indfpl->Refresh(); }),
                                std::function<void()>([this] { m_rodzaj->Refresh(); }),
                                std::function<void()>([this] { m_dokumenty->Refresh(); })}) {
        try {
            refresh();
        } catch (const std::exception &) {
        }
    }
    m_form->part2()->setValue(QStringLiteral("/Miesiąc"));
    m_form->part3()->setValue(QStringLiteral("/Rok[2]"));
    fillStartDocuments();
    m_page = QStringLiteral("Start");
    m_pages->setCurrentIndex(0);
    m_tytul->setText(zakWizardStartTitle());
    m_wstecz->hide();
}

void kreRejzak::info(const QString &text)
{
    m_services.dialogs->message(text, m_services.title, ui::Buttons::Ok, ui::Icon::Information);
}

void kreRejzak::applyMove(const ZakWizardMove &move)
{
    m_page = move.page;
    const QString box = m_page == u"SprawdzUsun" ? QStringLiteral("Sprawdz") : m_page;
    m_pages->setCurrentIndex(int(kPages.indexOf(box)));
    m_tytul->setText(move.title);
    m_wstecz->setVisible(move.backShown);
    if (!move.nextCaption.isEmpty())
        m_dalej->setText(move.nextCaption);
    if (!move.focus.isEmpty())
        if (auto *target = findChild<QWidget *>(move.focus))
            target->setFocus();
}

void kreRejzak::kindRule()
{
    const ZakKindRule rule = zakKindRule(m_rodzaj->Value().toString());
    m_stawkiVAT->setEnabled(rule.ratesEnabled);
    if (rule.ratesCleared)
        m_stawkiVAT->setChecked(false);
    if (rule.documentsSql.isEmpty()) {
        m_dokumenty->Clear();
        m_dokumenty->setSql(QString());
        return;
    }
    m_dokumenty->setSql(rule.documentsSql);
    try {
        m_dokumenty->Refresh();
    } catch (const std::exception &) {
        m_dokumenty->Clear();
    }
    fillStartDocuments();
}

void kreRejzak::fillStartDocuments()
{
    shell::DrvComboEntries entries(*m_inddok);
    try {
        shell::WypelnijDokZak(m_dokumenty->Value(), entries, QStringLiteral("(brak)"), false, *m_services.database);
    } catch (const std::exception &) {
        m_inddok->Clear();
    }
}

void kreRejzak::ShowNumberExamples()
{
    const QDate today = m_services.today ? m_services.today() : QDate();
    m_przykNum->setText(numberExamples(m_form->rawTemplate(), m_miesieczna->isChecked(), today));
}

bool kreRejzak::checkPage()
{
    ui::DialogService &dialogs = *m_services.dialogs;
    const QString &title = m_services.title;
    const QString choose = QStringLiteral("Wybierz rejestr i spróbuj ponownie.");
    if (m_page == u"Modyfikuj" && m_rejestrMod->Value().isNull()) {
        info(choose);
        m_rejestrMod->setFocus();
        return false;
    }
    if (m_page == u"Usun") {
        if (m_rejestrUsun->Value().isNull()) {
            info(choose);
            m_rejestrUsun->setFocus();
            return false;
        }
        qint32 count = 0;
        if (!shell::PustaKartoteka(*m_services.database, shell::RegisterKind::Purchase, m_rejestrUsun->Value().toInt(), count) &&
            dialogs.message(QStringLiteral("Rejestr zawiera dokumenty. Usunięcie rejestru spowoduje utratę dokumentów należących "
                                           "do usuwanego rejestru. Operacja jest nieodwracalna. Usunąć rejestr wraz z "
                                           "dokumentami?."),
                            title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::No) != ui::Button::Yes)
            return false;
        m_deleteCount = count;
    }
    if (m_page == u"Nowy" && m_nazwa->text().isEmpty()) {
        info(QStringLiteral("Wprowadź nazwę rejestru i spróbuj ponownie."));
        m_nazwa->setFocus();
        return false;
    }
    if (m_page == u"Dokumenty" && m_dokumenty->Value().isEmpty()) {
        info(QStringLiteral("Zaznacz przynajmniej jeden dokument, który będzie występował w rejestrze. Definicja dokumentów - "
                            "menu Słownik, polecenie Dokumenty zakupu."));
        m_dokumenty->setFocus();
        return false;
    }
    if (m_page == u"Rodzaj" && m_waluta->ItemText().isEmpty()) {
        if (dialogs.message(QStringLiteral("Wymagane jest wprowadzenie waluty, w której będzie prowadzony rejestr. Waluty nie "
                                           "zostały jeszcze wprowadzone. Chcesz wprowadzić waluty teraz?"),
                            title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) == ui::Button::Yes &&
            m_services.openDictionary)
            m_services.openDictionary(QStringLiteral("sloSWWAL"), this);
        return false;
    }
    if (m_page == u"NumSklad") {
        const QString shown = m_form->shownParts();
        if (m_miesieczna->isChecked() && !shown.contains(QStringLiteral("Miesiąc"))) {
            info(QStringLiteral("Jeżeli ustawiłeś numerację miesięczną to jeden ze składników numeru musi zawierać miesiąc. "
                                "Zmień postać numeru lub ciągłość numeracji i spróbuj ponownie."));
            return false;  // the focus would go to the first part, which never takes it
        }
        if (!shown.contains(QStringLiteral("Rok")) &&
            dialogs.message(QStringLiteral("Numer nie zawiera roku. Jeżeli chcesz przechowywać w bazie dane z wielu lat wymagane "
                                           "jest, aby w numerze dokumentu zawarty był rok. Chcesz zmienić postać numeru?"),
                            title, ui::Buttons::YesNo, ui::Icon::Question, ui::Button::Yes) == ui::Button::Yes)
            return false;
    }
    return true;
}

void kreRejzak::cmdDalej_Click()
{
    if (!checkPage())
        return;
    const QString from = m_page;
    if (from == u"Modyfikuj") {
        modify();
        return;
    }
    if (from == u"Sprawdz") {
        if (Utworz())
            finish(QStringLiteral("Rejestr o nazwie: ") + m_nazwa->text() +
                   QStringLiteral(" został poprawnie utworzony. Aby zmienić parametry rejestru wybierz z menu Narzędzia polecenie "
                                  "Parametry rejestru... Aby usunąć rejestr wybierz z menu Słowniki polecenie Rejestry dokumentów "
                                  "zakupu."));
        return;
    }
    if (from == u"SprawdzUsun") {
        const QString name = m_rejestrUsun->ItemText();
        if (UsunRejestr(m_rejestrUsun->Value().toInt()))
            finish(QStringLiteral("Rejestr o nazwie: ") + name + QStringLiteral(" został poprawnie usunięty. "));
        return;
    }
    ui::BusyCursor busy;
    m_dalej->setFocus();
    const ZakStartChoice choice = m_opNowy->isChecked()       ? ZakStartChoice::New
                                  : m_opModyfikuj->isChecked() ? ZakStartChoice::Modify
                                                               : ZakStartChoice::Delete;
    applyMove(zakWizardNext(from, choice));
    if (m_page == u"NumSklad") {
        ShowNumberExamples();
    } else if (m_page == u"Sprawdz") {
        ZakWizardSummary s;
        s.nazwa = m_nazwa->text();
        s.dokumenty = m_dokumenty->Value();
        s.monthly = m_miesieczna->isChecked();
        s.numAuto = m_numAuto->isChecked();
        s.numEdycja = m_numEdycja->isChecked();
        s.part2Code = m_form->part2()->Value().toString();
        s.part2Text = m_form->part2()->ItemText();
        s.part3Code = m_form->part3()->Value().toString();
        s.part3Text = m_form->part3()->ItemText();
        s.text = m_form->text()->text();
        s.rodzaj = m_rodzaj->Value().toString();
        s.stawkiVAT = m_stawkiVAT->isChecked();
        s.termin = m_termin->isChecked();
        s.wyroznik = m_wyroznik->isChecked();
        s.zatwierdzanie = m_zatwierdzanie->isChecked();
        m_param->setPlainText(BuildSummary(s));
    } else if (m_page == u"SprawdzUsun") {
        m_param->setPlainText(BuildDeleteSummary(m_rejestrUsun->ItemText(), m_deleteCount));
    }
}

void kreRejzak::cmdWstecz_Click()
{
    const ZakWizardMove move = zakWizardBack(m_page);
    if (move.page.isEmpty())
        return;
    ui::BusyCursor busy;
    applyMove(move);
}

bool kreRejzak::Utworz()
{
    ZakRegisterRow row;
    row.nazwa = m_nazwa->text();
    row.Dokumenty = m_dokumenty->Value();
    row.NumAuto = m_numAuto->isChecked();
    row.NumEdycja = m_numEdycja->isChecked();
    row.rodzaj = m_rodzaj->Value().toString();
    row.Roboczy = m_roboczy->isChecked();
    row.StartDok = m_inddok->Value();
    row.Startfpl = m_indfpl->Value();
    row.StartDotLinie = m_startDot->Value();
    row.StawkiVAT = m_stawkiVAT->isChecked();
    row.termin = m_termin->isChecked();
    row.wyroznik = m_wyroznik->isChecked();
    row.wyroznik2 = m_wyroznik2->isChecked();
    row.Indwal = m_waluta->Value();
    row.Zatwierdzanie = m_zatwierdzanie->isChecked();
    row.NumSzablon = m_form->numberTemplate();
    row.NumMiesieczna = m_miesieczna->isChecked();
    ZakWrite result = ZakWrite::Refused;
    try {
        ui::BusyCursor busy;
        result = createZakRegister(*m_services.database, row, *m_services.dialogs);
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":Utwórz"));
        return false;
    }
    if (result == ZakWrite::NameTaken) {
        info(QStringLiteral("Rejestr o nazwie: ") + row.nazwa +
             QStringLiteral(" istnieje w bazie. Zmień nazwę rejestru i spróbuj ponownie."));
        return false;
    }
    if (result != ZakWrite::Done)
        return false;
    // The new register is listed by the main window's chooser; it becomes active only when the
    // user chooses it there.
    if (m_services.registersWritten)
        m_services.registersWritten();
    if (m_services.state)
        m_services.state->ZmianaZakRejestr();
    return true;
}

bool kreRejzak::UsunRejestr(qint32 id)
{
    try {
        ui::BusyCursor busy;
        if (deleteZakRegister(*m_services.database, id) == ZakDelete::ClosedMonth) {
            busy.restore();
            info(closedMonthDeleteMessage());
            return false;
        }
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":UsunRejestr"));
        return false;
    }
    // When the active register went, the working state reads the chooser again: an open editor
    // of its document closes through its own closing and the list follows the chooser.
    if (m_services.registersWritten)
        m_services.registersWritten();
    if (m_services.state)
        m_services.state->ZmianaZakRejestr();
    return true;
}

void kreRejzak::finish(const QString &text)
{
    m_page = QStringLiteral("Koniec");
    m_pages->setCurrentIndex(int(kPages.indexOf(m_page)));
    m_tytul->setText(QStringLiteral("Kliknij Zamknij aby zakończyć pracę kreatora."));
    m_wstecz->hide();
    m_dalej->hide();
    m_anuluj->setText(QStringLiteral("Zamknij"));
    m_anuluj->setDefault(true);
    m_koniec->setPlainText(text);
}

void kreRejzak::modify()
{
    ui::BusyCursor busy;
    const qint32 id = m_rejestrMod->Value().toInt();
    if (m_services.windows)
        if (QWidget *open = m_services.windows->find(kParamsDialog)) {
            open->close();
            m_services.windows->remove(open);
        }
    auto *dialog = new dlgParRejZak(m_services, m_services.owner);
    if (m_services.windows)
        m_services.windows->add(kParamsDialog, dialog);
    dialog->setNumRejestr(id);
    dialog->RejestrChange();
    done(QDialog::Accepted);
    busy.restore();
    dialog->setModal(true);
    dialog->exec();
}

}  // namespace kv::registers
