#pragma once

#include <QColor>
#include <QComboBox>
#include <QString>

#include <functional>
#include <optional>

namespace kv::controls {

// A colour chooser over the settings' colour codes (decimal text; see ui::colourFromSetting):
// "1" the automatic colour (the window background, or the text colour for a text or line
// chooser; see setForeground), the system colours as
// negative codes, and plain colours. The list offers the automatic colour, the tooltip
// background, the button face and a few light
// colours, each with a swatch, and last "Inny kolor...", which asks the colour chooser for any
// colour. A code that none of the entries has is shown as an entry of its own.
//
// Value is the chosen code; valueChanged is raised by the user and when code sets Value.
class DrvColor : public QComboBox {
    Q_OBJECT

public:
    // Asks the user for a colour, starting from the current one; nothing when cancelled.
    using Chooser = std::function<std::optional<QColor>(const QColor &current)>;

    explicit DrvColor(QWidget *parent = nullptr);

    QString Value() const { return m_value; }
    void setValue(const QString &code);
    // The colour of the chosen code with this widget's palette.
    QColor colour() const;
    // A chooser of a text or line colour: its automatic colour ("1") is the text colour, drawn so
    // in its swatch and given by colour(); otherwise it is the window background.
    bool foreground() const { return m_foreground; }
    void setForeground(bool foreground);

    // The chooser of "Inny kolor..."; without one Qt's colour dialog is shown.
    void setChooser(Chooser chooser) { m_chooser = std::move(chooser); }

Q_SIGNALS:
    void valueChanged();

private:
    void addCode(const QString &code, const QString &text);
    int indexOfCode(const QString &code) const;
    void onActivated(int index);
    void choose(const QString &code);
    QColor colourOf(const QString &code) const;

    QString m_value;
    bool m_foreground = false;
    Chooser m_chooser;
};

}  // namespace kv::controls
