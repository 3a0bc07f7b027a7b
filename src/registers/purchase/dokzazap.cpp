#include "registers/purchase/dokzazap.h"

#include "lists/formhelpers.h"
#include "platform/controls/drvcombo.h"
#include "platform/controls/drvdate.h"
#include "platform/controls/drvnumber.h"
#include "platform/db/database.h"
#include "platform/ui/dialogs.h"
#include "shell/listfillers.h"
#include "shell/listfillers_combo.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv::registers {

namespace {

const QString kCaption = QStringLiteral("Rozliczenie zakupu");
constexpr int kRemarksLength = 255;

QVariant moneyValue(const std::optional<Money> &m) { return m ? QVariant::fromValue(*m) : QVariant(); }
QVariant dateValue(const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); }

}  // namespace

dokZAZAP::dokZAZAP(ZakSettlementServices services, QWidget *parent) : QDialog(parent), m_services(std::move(services))
{
    setObjectName(QStringLiteral("dokZAZAP"));
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    build();
}

dokZAZAP::~dokZAZAP()
{
    // The boxes lose the focus while they are destroyed: their reactions must not reach this window.
    m_zaplacono->removeEventFilter(this);
    for (QObject *child : findChildren<QObject *>())
        child->disconnect(this);
}

void dokZAZAP::build()
{
    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(2);
    // Each field stands under its label; `row` counts pairs of lines.
    const auto place = [this, grid](int row, int column, const QString &caption, QWidget *field, int span = 1) {
        auto *label = new QLabel(caption, this);
        label->setBuddy(field);
        grid->addWidget(label, row * 2, column, 1, span);
        grid->addWidget(field, row * 2 + 1, column, 1, span);
        return label;
    };
    const auto dateBox = [this] {
        auto *d = new controls::DrvDate(this);
        d->setEnabledclick(false);
        return d;
    };
    m_dokum = new controls::DrvCombo(this);
    m_dokum->setMinimumWidth(m_dokum->fontMetrics().horizontalAdvance(QStringLiteral("Faktura korygująca")) + 40);
    m_numer = new QLineEdit(this);
    m_datawyst = dateBox();
    place(0, 0, QStringLiteral("Dokument"), m_dokum);
    place(0, 1, QStringLiteral("Numer"), m_numer, 2);
    place(0, 3, QStringLiteral("Data wystawienia"), m_datawyst);

    m_brutto = new controls::DrvNumber(this);
    m_waluta = new QLineEdit(this);
    QFont bold = m_waluta->font();
    bold.setBold(true);
    m_waluta->setFont(bold);
    m_waluta->setAlignment(Qt::AlignCenter);
    m_sposob = new QLineEdit(this);
    m_terplat = dateBox();
    place(1, 0, QString::fromUtf16(u"Wartość dokumentu"), m_brutto);
    place(1, 1, QStringLiteral("Waluta"), m_waluta);
    place(1, 2, QString::fromUtf16(u"Sposób zapłaty"), m_sposob);
    place(1, 3, QString::fromUtf16(u"Termin płatności"), m_terplat);

    m_zaplacono = new controls::DrvNumber(this);
    m_datazaplaty = dateBox();
    m_zwloka = new controls::DrvNumber(this);
    m_zwloka->setMaskpicture(QStringLiteral("#,##0"));
    m_dozaplaty = new controls::DrvNumber(this);
    QLabel *paidLabel = place(2, 0, QString::fromUtf16(u"&Zapłacono"), m_zaplacono);
    QFont boldLabel = paidLabel->font();
    boldLabel.setBold(true);
    paidLabel->setFont(boldLabel);
    place(2, 1, QString::fromUtf16(u"Data zapłaty"), m_datazaplaty);
    place(2, 2, QString::fromUtf16(u"Zwłoka [dni]"), m_zwloka);
    place(2, 3, QString::fromUtf16(u"Pozostało do zapłaty"), m_dozaplaty);

    m_uwagi = new QPlainTextEdit(this);
    m_uwagi->setTabChangesFocus(true);
    m_uwagi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_uwagi->setFixedHeight(m_uwagi->fontMetrics().lineSpacing() * 2 + 12);
    place(3, 0, QStringLiteral("&Uwagi"), m_uwagi, 4);

    m_wszystko = new QCheckBox(QStringLiteral("&Rozlicz wszystko"), this);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setDefault(true);
    m_anuluj = new QPushButton(QStringLiteral("Anuluj"), this);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(m_wszystko);
    bottom->addStretch();
    bottom->addWidget(m_ok);
    bottom->addWidget(m_anuluj);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addSpacing(6);
    layout->addLayout(bottom);

    m_dokum->setObjectName(QStringLiteral("cmbDokum"));
    m_numer->setObjectName(QStringLiteral("txtNumer"));
    m_zaplacono->setObjectName(QStringLiteral("txtZaplacono"));
    m_datazaplaty->setObjectName(QStringLiteral("txtDatazaplaty"));
    m_dozaplaty->setObjectName(QStringLiteral("txtDoZaplaty"));
    m_uwagi->setObjectName(QStringLiteral("txtUwagi"));
    m_wszystko->setObjectName(QStringLiteral("cbZaplacono"));

    // Read-only boxes, in the read-only colours and out of the tab order.
    for (QWidget *w : std::initializer_list<QWidget *>{m_dokum, m_numer, m_datawyst, m_sposob, m_terplat, m_brutto, m_zwloka, m_waluta})
        lists::ControlEnable(*w, false, m_services.readOnlyBackground);

    setTabOrder(m_zaplacono, m_datazaplaty);
    setTabOrder(m_datazaplaty, m_dozaplaty);
    setTabOrder(m_dozaplaty, m_uwagi);
    setTabOrder(m_uwagi, m_wszystko);
    setTabOrder(m_wszystko, m_ok);
    setTabOrder(m_ok, m_anuluj);

    connect(m_ok, &QPushButton::clicked, this, [this] { Zapisz(); });
    connect(m_anuluj, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_zaplacono, &controls::DrvNumber::focusLost, this, [this] { onPaidLeft(); });
    m_zaplacono->installEventFilter(this);
    connect(m_dozaplaty, &controls::DrvNumber::valueChanged, this, [this] { onRemainingTyped(); });
    connect(m_datazaplaty, &controls::DrvDate::valueChanged, this, [this] { onPaymentDateChanged(); });
    connect(m_wszystko, &QCheckBox::clicked, this, [this] { onSettleAllClicked(); });
    connect(m_uwagi, &QPlainTextEdit::textChanged, this, [this] {
        const QString text = m_uwagi->toPlainText();
        if (text.size() > kRemarksLength) {
            const QSignalBlocker block(m_uwagi);
            m_uwagi->setPlainText(text.left(kRemarksLength));
            m_uwagi->moveCursor(QTextCursor::End);
        }
    });
    // Ctrl+Enter is OK from any box, the remarks too.
    for (const QKeySequence &key : {QKeySequence(Qt::CTRL | Qt::Key_Return), QKeySequence(Qt::CTRL | Qt::Key_Enter)})
        connect(new QShortcut(key, this), &QShortcut::activated, this, [this] { Zapisz(); });
    m_zaplacono->setFocus();
}

void dokZAZAP::setParameters(const shell::PurchaseSettlement &parameters)
{
    m_parameters = parameters;
    m_ok->setEnabled(!m_services.readOnly || !m_services.readOnly(parameters.parIndrza));
}

void dokZAZAP::showModal()
{
    // The document is read once: coming back from another window keeps what the user typed.
    if (!m_loaded)
        LoadSettlement();
    m_zaplacono->setFocus();
    exec();
}


void dokZAZAP::LoadSettlement()
{
    m_loaded = true;
    try {
        db::Database &database = *m_services.database;
        if (!m_dokum->Value().isValid()) {
            if (const std::optional<QString> kinds = settlementKinds(database, m_parameters.parIndrza)) {
                shell::DrvComboEntries entries(*m_dokum);
                shell::WypelnijDokZak(*kinds, entries, QString(), false, database);
            }
            // The document's own kind when the register still allows it.
            if (m_dokum->Exists(m_parameters.parInddok))
                m_dokum->setValue(m_parameters.parInddok);
        }
        const std::optional<SettlementDocument> document =
            readSettlementDocument(database, m_parameters.parIndrza, m_parameters.parInddok, m_parameters.parNumer);
        if (document) {
            m_numer->setText(document->numdok);
            m_waluta->setText(document->indwal);
            m_uwagi->setPlainText(document->uwagi);
            m_sposob->setText(document->formaNazwa);
        } else {
            m_sposob->clear();
        }
        {
            const QSignalBlocker block(m_datawyst);
            m_datawyst->setValue(document ? dateValue(document->Datawyst) : QVariant());
        }
        m_values = settlementStart(document, m_services.clock->today());
        showValues();
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":Load"));
    }
}

void dokZAZAP::readBoxes()
{
    m_values.gross = m_brutto->number();
    m_values.paid = m_zaplacono->number();
    m_values.remaining = m_dozaplaty->number();
    m_values.paymentDate = m_datazaplaty->date();
    m_values.dueDate = m_terplat->date();
    m_values.dueDateText = m_terplat->text();
    m_values.settleAll = m_wszystko->isChecked();
}

void dokZAZAP::showValues()
{
    const QSignalBlocker b1(m_brutto), b2(m_zaplacono), b3(m_dozaplaty), b4(m_datazaplaty), b5(m_terplat), b6(m_zwloka),
        b7(m_wszystko);
    m_brutto->setValue(moneyValue(m_values.gross));
    m_zaplacono->setValue(moneyValue(m_values.paid));
    m_dozaplaty->setValue(moneyValue(m_values.remaining));
    m_datazaplaty->setValue(dateValue(m_values.paymentDate));
    m_terplat->setValue(dateValue(m_values.dueDate));
    m_zwloka->setValue(m_values.delay ? QVariant::fromValue(Money::fromUnits(*m_values.delay)) : QVariant());
    m_wszystko->setChecked(m_values.settleAll);
}

void dokZAZAP::onPaidLeft()
{
    readBoxes();
    remainingStep(m_values, m_services.clock->today());
    delayStep(m_values);
    showValues();
}

void dokZAZAP::onPaidFilled()
{
    readBoxes();
    m_values.paid = m_values.gross;
    remainingStep(m_values, m_services.clock->today());
    delayStep(m_values);
    showValues();
}

void dokZAZAP::onRemainingTyped()
{
    readBoxes();
    remainingTyped(m_values);
    const QSignalBlocker block(m_zaplacono);
    m_zaplacono->setValue(moneyValue(m_values.paid));
}

void dokZAZAP::onPaymentDateChanged()
{
    readBoxes();
    delayStep(m_values);
    showValues();
}

void dokZAZAP::onSettleAllClicked()
{
    readBoxes();
    settleAllStep(m_values, m_services.clock->today());
    delayStep(m_values);
    showValues();
}

void dokZAZAP::Zapisz()
{
    if (m_services.readOnly && m_services.readOnly(m_parameters.parIndrza))
        return;
    SettlementWrite w;
    w.indrza = m_parameters.parIndrza;
    w.inddok = m_parameters.parInddok;
    w.numer = m_parameters.parNumer;
    w.paid = m_zaplacono->number();
    w.paymentDate = m_datazaplaty->date();
    w.uwagi = m_uwagi->toPlainText();
    w.userSymbol = m_services.userSymbol ? m_services.userSymbol() : QString();
    w.editOwnOnly = m_services.editOwnOnly && m_services.editOwnOnly();
    w.now = m_services.clock->now();
    ui::DialogService &dialogs = *m_services.dialogs;
    try {
        switch (saveSettlement(*m_services.database, w)) {
        case SettlementResult::Missing:
            dialogs.message(settlementMissingMessage(w.numer), m_services.title, ui::Buttons::Ok, ui::Icon::Information);
            return;
        case SettlementResult::NotOwn:
            dialogs.message(settlementNotOwnMessage(), m_services.title, ui::Buttons::Ok, ui::Icon::Warning);
            return;
        case SettlementResult::Saved:
            break;
        }
    } catch (const std::exception &) {
        if (m_services.errorShow)
            m_services.errorShow(kCaption + QStringLiteral(":Zapisz"));
        return;
    }
    if (m_services.refreshList)
        m_services.refreshList(w.numer, m_parameters.parData);
    accept();
}

bool dokZAZAP::eventFilter(QObject *watched, QEvent *event)
{
    // A double click in the paid box fills in the gross value.
    if (watched == m_zaplacono && event->type() == QEvent::MouseButtonDblClick) {
        onPaidFilled();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace kv::registers
