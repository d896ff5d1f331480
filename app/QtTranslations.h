#pragma once

class QCoreApplication;

// Qt's own texts (file and print dialogs, message box buttons, an edit's context menu) in Brazilian
// Portuguese, as the rest of the host speaks: Qt's pt_BR translations from the system's Qt
// (Debian's qt6-translations-l10n). False, with the host left in Qt's English, when they are not
// installed.
bool InstallQtTranslations(QCoreApplication& application);
