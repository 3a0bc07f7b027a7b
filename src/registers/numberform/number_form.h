#pragma once

// The frame "Postać numeru": the fixed first part "Numer", two date parts and a free text of at
// most five characters, joined into a register's number template and split back from one.

#include "registers/common/register_rules.h"

#include <QGroupBox>
#include <QString>

class QLineEdit;

namespace kv::controls {
class DrvCombo;
}

namespace kv::registers {

class NumberForm : public QGroupBox {
    Q_OBJECT

public:
    // The first part, "Numer", is never changed: it is locked from the start and shows the
    // read-only colour (the setting's colour code) as the other parts do once they lock.
    explicit NumberForm(const QString &readOnlyBackground, QWidget *parent = nullptr);

    controls::DrvCombo *part1() const { return m_s1; }
    controls::DrvCombo *part2() const { return m_s2; }
    controls::DrvCombo *part3() const { return m_s3; }
    QLineEdit *text() const { return m_text; }

    // The template the parts make, doubled slashes folded ("Numer" when none can be made).
    QString numberTemplate() const;
    // The parts as they stand, a "/" before a non-empty text, nothing folded.
    QString rawTemplate() const;
    // Empties both date parts and the text, then shows the template's parts: a date part the
    // template lacks shows a blank box, no entry chosen.
    void showTemplate(const QString &numberTemplate);
    // Whether either date part is the month.
    bool hasMonthPart() const;
    // The shown texts of the three parts joined.
    QString shownParts() const;
    // The date parts and the text can be changed (the first part never).
    void setEditable(bool editable, const QString &readOnlyBackground);
    // A text that is a date part cut to five characters ("Rok[2") can be changed whatever the
    // register holds, so that it may be put right.
    void unlockCutText(const QString &readOnlyBackground);

Q_SIGNALS:
    void changed();

private:
    controls::DrvCombo *m_s1 = nullptr;
    controls::DrvCombo *m_s2 = nullptr;
    controls::DrvCombo *m_s3 = nullptr;
    QLineEdit *m_text = nullptr;
};

// Puts the numbering into a wizard's summary: the continuity, the automatic numbering, the
// editing of numbers and the form's date parts (code and shown text) and text.
void putNumbering(NumberingSummary &s, const NumberForm &form, bool monthly, bool autoNumbering, bool numbersEditable);

}  // namespace kv::registers
