#pragma once

class QCoreApplication;

namespace kv::ui {

// Qt's own texts (file choosers, standard buttons, printer dialogs) in Polish whatever the
// system's language. The translator belongs to the application object.
void installPolishQtTexts(QCoreApplication &app);

}  // namespace kv::ui
