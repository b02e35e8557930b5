#pragma once

#include <QLocale>

class QCoreApplication;

namespace varelune::app {

// Loads Qt's own translations (its file and folder dialogs, standard
// buttons) for `locale` from Qt's translations folder and installs them on
// the application. False when Qt has none for the locale.
bool installQtTranslations(QCoreApplication &app, const QLocale &locale = QLocale::system());

}  // namespace varelune::app
