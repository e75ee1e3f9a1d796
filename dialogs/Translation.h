#pragma once

class QCoreApplication;

// Loads Qt's own Japanese translation (qtbase_ja.qm) into the application, so file dialogs,
// standard buttons and text-field context menus speak Japanese, and adds the few texts of the
// file dialog that Qt's translation lacks. Returns false when the translation is not
// installed; the program then goes on in English for those pieces.
bool InstallJapaneseTranslation(QCoreApplication& application);
