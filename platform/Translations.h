// The game in the player's language: which translation the desktop asks for, loading it, and the
// pieces of text that follow the language (the rules' messages, spoken lists).
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QCoreApplication;

namespace platform {

// The languages the game ships a translation for.
inline const QStringList kShippedLanguages = {QStringLiteral("fr"), QStringLiteral("de"), QStringLiteral("es")};

// The desktop's languages in the order the player prefers them, as Qt reads them: every entry of
// LANGUAGE (a list split at ':'), else the first set one of LC_ALL, LC_MESSAGES and LANG. Each as a
// bare tag ("fr_CA"), without encoding or modifier; "C" and "POSIX" stay as they are.
QStringList desktopLanguages(const std::function<QString(const char*)>& environment);

// The translation to load for those languages: the first language with a file gallopix_<tag>.qm in one of
// the folders, its full tag tried before its language alone ("fr_CA", then "fr"). English comes first
// where the player puts it first: an "en", "C" or "POSIX" entry ends the search with no file.
struct TranslationChoice {
    QString language;  // the tag of the file found ("fr"), or of a shipped language with no file; else empty
    QString file;      // the file to load; empty for English
};
TranslationChoice chooseTranslation(const QStringList& languages, const QStringList& folders,
                                    const std::function<bool(const QString&)>& exists);

// Where the game looks for its translations: beside the program (a build folder) and in its data folder
// as installed (share/games/gallopix/translations beside libexec/gallopix).
QStringList translationFolders(const QString& programFolder);

// Loads the game's translation and Qt's own for the player's language (playerLanguages) into app, before
// any window opens. A missing, empty or damaged file for the language leaves the game in English, with one
// line where the system keeps such lines (tellLine). Returns the language loaded, or an empty text for English.
QString loadTranslations(QCoreApplication& app);

// The same from the given folders and environment, with the line it would print as problem.
struct TranslationLoad {
    QString language;  // the language loaded; empty for English
    QString problem;   // why the desktop's language could not be loaded; empty when nothing went wrong
};
TranslationLoad loadTranslations(QCoreApplication& app, const QStringList& folders,
                                 const std::function<QString(const char*)>& environment);
TranslationLoad loadTranslations(QCoreApplication& app, const QStringList& folders, const QStringList& languages);

// Loads the game's translation file for language, and Qt's own for it where installed, in place of any
// loaded before; false, with nothing changed, when the file cannot be read or holds nothing.
bool installTranslation(QCoreApplication& app, const QString& file, const QString& language);

// Back to English: the translations installed go.
void removeTranslations();

// One of the rules' texts (marked in the rules under the context "rules") in the player's language.
QString translatedRule(const char* text);

// Items said as a list: in English "1 and 4" and "1 and 2 and 3", in a translation as its language writes lists.
QString spokenList(const QStringList& items);

}  // namespace platform
