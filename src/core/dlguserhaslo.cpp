#include "dlguserhaslo.h"

namespace kv::core {

dlgUserHaslo::dlgUserHaslo(QWidget *parent) : QDialog(parent) {}
void dlgUserHaslo::setBazaHasla(db::Database *database) { m_database = database; }
void dlgUserHaslo::setIndoso(const QString &) {}
void dlgUserHaslo::HasloOkClick() {}
void dlgUserHaslo::HasloZmienClick() {}
void dlgUserHaslo::anulujClicked() {}
void dlgUserHaslo::Odczyt() {}

}  // namespace kv::core
