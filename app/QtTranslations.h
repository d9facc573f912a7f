#pragma once

class QCoreApplication;

// Qt's own texts in the product's language whatever the desktop's locale: standard buttons and
// file dialogs (qtbase), the page's context menu and the engine's dialogs (qtwebengine), from
// the system's Qt translations. The default locale becomes Chinese (China) too, which the
// browser engine takes for its own texts (form messages, its PDF viewer) when it starts later.
// Call once the application object exists. True when both catalogues were found; without them
// Qt's texts stay English.
bool installChineseQtTexts(QCoreApplication &application);
