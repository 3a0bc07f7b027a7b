/*
 * Turns the choices in three combos and a short text box into a number template, and fills the
 * same controls back from a template. Joining with folded slashes and splitting are left to the
 * shell functions; the plain concatenation is done here. Edits of the second part, the third part
 * or the text go out as changed(). That signal can also fire while showTemplate fills the
 * controls, so a caller loading a register has to ignore it meanwhile.
 */
#include "registers/numberform/number_form.h"

#include "lists/form_helpers.h"
#include "platform/controls/drvcombo.h"
#include "shell/numbering.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace kv::registers {

namespace {

// "(brak)" is a date part of its own to choose (an empty code, adding nothing to the template);
// a part set to nothing, as one the shown template lacks, shows a blank box.
void fillDateParts(controls::DrvCombo &combo)
{
    combo.Clear();
    combo.setCanbenull(false);
    combo.setNullstring(QString());
    // The codes carry their own leading slash, so parts are joined without a separator: "Numer",
    // "/Miesiąc" and "/Rok[2]" give "Numer/Miesiąc/Rok[2]".
    combo.AddEntry(QString(), QStringLiteral("(brak)"));
    combo.AddEntry(QStringLiteral("/Miesiąc"), QStringLiteral("Miesiąc"));
    combo.AddEntry(QStringLiteral("/Rok[2]"), QStringLiteral("Rok [2]"));
    combo.AddEntry(QStringLiteral("/Rok[4]"), QStringLiteral("Rok [4]"));
    combo.setValue(QVariant());
}

QString code(const controls::DrvCombo &combo) { return combo.Value().toString(); }

}  // namespace

NumberForm::NumberForm(const QString &readOnlyBackground, QWidget *parent) : QGroupBox(QStringLiteral("Postać numeru"), parent)
{
    setObjectName(QStringLiteral("fraSposob"));
    auto *grid = new QGridLayout(this);
    m_s1 = new controls::DrvCombo(this);
    m_s1->setObjectName(QStringLiteral("cmbNumS1"));
    m_s2 = new controls::DrvCombo(this);
    m_s2->setObjectName(QStringLiteral("cmbNumS2"));
    m_s3 = new controls::DrvCombo(this);
    m_s3->setObjectName(QStringLiteral("cmbNumS3"));
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("txtNumPo"));
    m_text->setMaxLength(5);
    m_text->setMinimumWidth(m_text->fontMetrics().horizontalAdvance(QStringLiteral("WWWWW")) + 12);
    const QStringList labels = {QStringLiteral("Składnik 1"), QStringLiteral("Składnik 2"), QStringLiteral("Składnik 3"),
                                QStringLiteral("Tekst")};
    const QList<QWidget *> fields = {m_s1, m_s2, m_s3, m_text};
    for (int i = 0; i < 4; ++i) {
        auto *label = new QLabel(labels.at(i), this);
        label->setBuddy(fields.at(i));
        grid->addWidget(label, 0, i);
        grid->addWidget(fields.at(i), 1, i);
        grid->setColumnStretch(i, 1);
    }
    m_s1->AddEntry(QStringLiteral("Numer"), QStringLiteral("Numer"));
    m_s1->setValue(QStringLiteral("Numer"));
    lists::ControlEnable(*m_s1, false, readOnlyBackground);
    fillDateParts(*m_s2);
    fillDateParts(*m_s3);
    connect(m_s2, &controls::DrvCombo::valueChanged, this, &NumberForm::changed);
    connect(m_s3, &controls::DrvCombo::valueChanged, this, &NumberForm::changed);
    connect(m_text, &QLineEdit::textChanged, this, &NumberForm::changed);
}

QString NumberForm::numberTemplate() const
{
    const QString t = shell::NumerSzablonZloz(code(*m_s1), code(*m_s2), code(*m_s3), m_text->text());
    return t.isEmpty() ? QStringLiteral("Numer") : t;
}

QString NumberForm::rawTemplate() const
{
    // With the codes "Numer", "/Miesiąc" and an empty one, the text "/X" gives "Numer/Miesiąc//X":
    // the doubled slash is kept.
    QString t = code(*m_s1) + code(*m_s2) + code(*m_s3);
    if (!m_text->text().isEmpty())
        t += u'/' + m_text->text();
    return t;
}

void NumberForm::showTemplate(const QString &numberTemplate)
{
    // Emptied first because the split may lack a part, and a lacking part is skipped below: the
    // previous template's value would otherwise stay in its box.
    m_s2->setValue(QVariant());
    m_s3->setValue(QVariant());
    m_text->clear();
    const shell::NumberTemplateParts parts = shell::NumerSzablonPodziel(numberTemplate);
    if (parts.second)
        m_s2->setValue(*parts.second);
    if (parts.third)
        m_s3->setValue(*parts.third);
    if (parts.text)
        m_text->setText(*parts.text);
}

// The codes are compared with their slash, and the free text is not looked at, so a month typed
// there does not count.
bool NumberForm::hasMonthPart() const { return code(*m_s2) == u"/Miesiąc" || code(*m_s3) == u"/Miesiąc"; }

QString NumberForm::shownParts() const { return m_s1->ItemText() + m_s2->ItemText() + m_s3->ItemText(); }

void NumberForm::setEditable(bool editable, const QString &readOnlyBackground)
{
    for (QWidget *w : std::initializer_list<QWidget *>{m_s2, m_s3, m_text})
        lists::ControlEnable(*w, editable, readOnlyBackground);
}

void putNumbering(NumberingSummary &s, const NumberForm &form, bool monthly, bool autoNumbering, bool numbersEditable)
{
    s.monthly = monthly;
    s.autoNumbering = autoNumbering;
    s.numbersEditable = numbersEditable;
    // The code alone cannot tell "(brak)" from a blank box, as both give an empty string; the
    // shown text beside it can.
    s.part2Code = code(*form.part2());
    s.part2Text = form.part2()->ItemText();
    s.part3Code = code(*form.part3());
    s.part3Text = form.part3()->ItemText();
    s.text = form.text()->text();
}

// This can unlock the text but does not lock it, so it has to run after setEditable, which would
// otherwise lock the box again.
void NumberForm::unlockCutText(const QString &readOnlyBackground)
{
    const QString t = m_text->text();
    if (t == u"Rok[2" || t == u"Rok[4" || t == u"Miesi")
        lists::ControlEnable(*m_text, true, readOnlyBackground);
}

}  // namespace kv::registers
