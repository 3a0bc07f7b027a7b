#pragma once

#include <QWidget>

class QLabel;

namespace kv::app {

// The splash window of the start: the product and suite names, the maker's line and the
// version. A click on its background (not on its texts) closes it early; the start goes on.
class frmSplash final : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    // Shows the window centred and lets it paint before the start goes on.
    void showNow();

    QLabel *lblProdukt = nullptr;
    QLabel *lblPakiet = nullptr;
    QLabel *lblProducent = nullptr;
    QLabel *lblWersja = nullptr;

protected:
    void mousePressEvent(QMouseEvent *event) override;
};

}  // namespace kv::app
