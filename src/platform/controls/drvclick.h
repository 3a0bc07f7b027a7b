#pragma once

#include <QString>
#include <QVariant>
#include <QWidget>

class QLineEdit;
class QPushButton;

namespace kv::controls {

// A text box with a button beside it (`toolbuttext`, for example "Przeglądaj..."). The window
// answers the button (buttonClicked), typically by opening a picker, and puts the result into
// Value (a key it keeps, Null when none) and Text. F4 or Alt+Down in the box presses the button.
//
// Signals:
// - buttonClicked: the button was pressed.
// - valueChanged: Value changed (code sets it).
// - textChanged: the text changed, by the user or by code.
// DataChanged turns true when the user types; a window that fills the box after a pick marks it
// itself.
class DrvClick : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool DataChanged READ DataChanged WRITE setDataChanged)
    Q_PROPERTY(QString Text READ Text WRITE setText)

public:
    explicit DrvClick(QWidget *parent = nullptr);

    QVariant Value() const { return m_value; }
    void setValue(const QVariant &value);
    QString Text() const;
    void setText(const QString &text);

    QString toolbuttext() const;
    void setToolbuttext(const QString &caption);
    // The most characters the user may type.
    void setMaxlength(int characters);
    void setReadOnly(bool readOnly);

    bool DataChanged() const { return m_dataChanged; }
    void setDataChanged(bool changed) { m_dataChanged = changed; }

    QLineEdit *lineEdit() const { return m_edit; }
    QPushButton *button() const { return m_button; }

Q_SIGNALS:
    void buttonClicked();
    void valueChanged();
    void textChanged(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_edit;
    QPushButton *m_button;
    QVariant m_value;
    bool m_dataChanged = false;
};

}  // namespace kv::controls
