#pragma once

#include <QString>
#include <QTableWidget>

namespace kv::controls {

// An editable grid of typed columns. Here it carries its dictionary binding: `Slownik` names the
// dictionary its list columns show, and CmbRefresh reloads those lists (listsReloaded).
class DrvGrid : public QTableWidget {
    Q_OBJECT
    Q_PROPERTY(QString Slownik READ Slownik WRITE setSlownik)

public:
    explicit DrvGrid(QWidget *parent = nullptr);

    QString Slownik() const { return m_slownik; }
    void setSlownik(const QString &table) { m_slownik = table; }

    // Reloads the lists of the grid's list columns.
    void CmbRefresh();

Q_SIGNALS:
    void listsReloaded();

private:
    QString m_slownik;
};

}  // namespace kv::controls
