#pragma once

#include <QString>
#include <QtGlobal>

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
    // A purchase document was chosen (its register and number).
    virtual void WpiszZADOK(qint32 indrza, const QString &numer) { (void)indrza, (void)numer; }
    // A sales document of the suite was chosen.
    virtual void WpiszFADOK(qint32 indrsp, const QString &numer) { (void)indrsp, (void)numer; }
};

// A picker window as the window that opens it reaches it.
class Picker {
public:
    virtual ~Picker() = default;
    // The window that receives the chosen row.
    virtual void setOknoParent(PickerReceiver *receiver) = 0;
};

}  // namespace kv::shell
