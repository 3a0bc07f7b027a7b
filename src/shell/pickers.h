#pragma once

#include "platform/db/recordset.h"

#include <QString>
#include <QtGlobal>

class QWidget;

namespace kv::shell {

// The window that opened a picker and receives the chosen row. The picker hands over the key of
// the chosen row; the receiver reads the row itself. Defaults ignore the call.
class PickerReceiver {
public:
    virtual ~PickerReceiver() = default;
    // A contractor (swkon.indkon) was chosen.
    virtual void WpiszSWKON(qint32 indkon) { (void)indkon; }
    // A representative (swpko.Indpko) was chosen.
    virtual void WpiszSWPKO(qint32 indpko) { (void)indpko; }
    // A purchase document (WpiszZADOK) or a sales document of the suite (WpiszFADOK) was chosen:
    // the document's row, its rows (zapoz, or fapoz in line order), and "dokument" when the whole
    // document was handed over or "pozycje" when a row was picked. The picker closes both
    // recordsets once the call returns, so the receiver takes what it needs during the call.
    // True accepts the choice and the picker hides itself; false leaves it shown.
    virtual bool WpiszZADOK(db::Recordset &document, db::Recordset &items, QString &mode)
    {
        (void)document, (void)items, (void)mode;
        return false;
    }
    virtual bool WpiszFADOK(db::Recordset &document, db::Recordset &items, QString &mode)
    {
        (void)document, (void)items, (void)mode;
        return false;
    }
};

// A picker window as the window that opens it reaches it.
class Picker {
public:
    virtual ~Picker() = default;
    // The window that receives the chosen row.
    virtual void setParentWindow(PickerReceiver *receiver) = 0;
    // The window the picker works for (the one that asked last) while it is open; null without one.
    virtual QWidget *askingWindow() const { return nullptr; }
};

}  // namespace kv::shell
