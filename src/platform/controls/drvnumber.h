#pragma once

#include "platform/controls/value_text.h"
#include "platform/db/money.h"

#include <QLineEdit>
#include <QString>
#include <QVariant>

#include <optional>

namespace kv::controls {

// A number box. Value is a kv::Money (an exact number of four decimals, for amounts and
// quantities alike), or Null (an invalid QVariant) when the box is empty. The box shows the value
// through `maskpicture` ("#,##0.00" by default: "1 734,50"); the user types digits, a sign, blanks
// and "," or "." as the decimal separator. A value outside `minvalue`..`maxvalue` is brought to
// the nearer limit; a text that is no number is put back to the last value when the box is left
// (not when another window or a pop-up takes the input: the user comes back to the box as it was).
// NumberText "" empties the box.
//
// Signals:
// - valueChanged: the value changed, by the user or because code set Value or NumberText.
// - focusLost: the user left the box (after the text was settled).
// DataChanged turns true on the user's changes; windows clear it.
class DrvNumber : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE setDataChanged)
    Q_PROPERTY(QString maskpicture READ maskpicture WRITE setMaskpicture)

public:
    explicit DrvNumber(QWidget *parent = nullptr);

    QVariant Value() const;
    std::optional<Money> number() const { return m_value; }
    // A Money, a whole number or a text in the typed form; Null (or a text that is no number)
    // empties the box.
    void setValue(const QVariant &value);
    QString NumberText() const;
    void setNumberText(const QString &text);

    QString maskpicture() const { return m_maskText; }
    void setMaskpicture(const QString &mask);
    std::optional<Money> minvalue() const { return m_min; }
    void setMinvalue(std::optional<Money> minimum) { m_min = minimum; }
    std::optional<Money> maxvalue() const { return m_max; }
    void setMaxvalue(std::optional<Money> maximum) { m_max = maximum; }
    // The most characters the user may type.
    int maxlength() const { return maxLength(); }
    void setMaxlength(int characters) { setMaxLength(characters); }

    bool DataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed) { m_dataChanged = changed; }

Q_SIGNALS:
    void valueChanged();
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent *event) override;

private:
    std::optional<Money> limited(std::optional<Money> value) const;
    void store(std::optional<Money> value, bool byUser);
    void settleText();

    std::optional<Money> m_value;
    QString m_maskText = QStringLiteral("#,##0.00");
    NumberMask m_mask = NumberMask::parse(QStringLiteral("#,##0.00"));
    std::optional<Money> m_min;
    std::optional<Money> m_max;
    bool m_dataChanged = false;
};

}  // namespace kv::controls
