// The game in the player's language.
#include "platform/Translations.h"

#include "platform/System.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <algorithm>
#include <utility>

namespace platform {

namespace {

// The language of the translation loaded; empty while the game speaks English.
QString g_language;
// The translators installed for it, the game's and Qt's.
QList<QTranslator*> g_translators;

// "fr_CA.UTF-8@euro" and "fr-CA" as "fr_CA".
QString bareTag(QString tag)
{
    // Trimmed first, so an entry of blanks comes out empty and the callers skip it.
    tag = tag.trimmed();
    // Both marks are tried because either may stand alone: "fr_CA.UTF-8@euro" is cut at the dot,
    // "de_DE@euro" only at the "@".
    for (const QChar end : {QLatin1Char('.'), QLatin1Char('@')})
        if (const qsizetype at = tag.indexOf(end); at >= 0)
            tag.truncate(at);
    return tag.replace(QLatin1Char('-'), QLatin1Char('_'));
}

// Compares whole tags, so "C.UTF-8" matches only because bareTag has already cut it to "C". "en"
// tags are left to chooseTranslation, which looks for a file for them first.
bool englishAlready(const QString& tag)
{
    return tag == QLatin1String("C") || tag == QLatin1String("POSIX");
}

// A translation file whose blocks, after its 16-byte mark, each a tag, a 32-bit big-endian length and that
// many bytes, fill it to its last byte. Qt's reader stops short of a file's last five bytes, so a file cut
// there would load with its ending lost.
bool whole(const QString& file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = in.readAll();
    constexpr qsizetype kMark = 16;
    constexpr qsizetype kHead = 5;
    qsizetype at = kMark;
    // A file with nothing after its mark would pass the loop untouched and count as whole.
    if (data.size() <= kMark)
        return false;
    while (at < data.size()) {
        // Keeps the five head bytes read below inside the data.
        if (data.size() - at < kHead)
            return false;
        const auto* head = reinterpret_cast<const unsigned char*>(data.constData() + at);
        const quint32 length = (quint32{head[1]} << 24) | (quint32{head[2]} << 16) | (quint32{head[3]} << 8) | head[4];
        // Compared with what is left, not added to the position, so a huge length cannot overflow.
        // In a 30-byte file a block at 16 may hold at most 30 - 16 - 5 = 9 bytes; with exactly 9
        // the position lands on 30 and the loop ends.
        if (length > quint64(data.size() - at - kHead))
            return false;
        at += kHead + qsizetype(length);
    }
    return true;
}

void say(const QString& line)
{
    tellLine(QStringLiteral("gallopix: ") + line);
}

}  // namespace

QStringList desktopLanguages(const std::function<QString(const char*)>& environment)
{
    QStringList languages;
    for (const QString& entry : environment("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (const QString tag = bareTag(entry); !tag.isEmpty())
            languages << tag;
    // One usable entry in LANGUAGE is enough for the other variables to be ignored.
    if (!languages.isEmpty())
        return languages;
    // A variable that is set but blank counts as unset, and the next one is asked.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const QString tag = bareTag(environment(name)); !tag.isEmpty())
            return {tag};
    return {};
}

TranslationChoice chooseTranslation(const QStringList& languages, const QStringList& folders,
                                    const std::function<bool(const QString&)>& exists)
{
    // With only gallopix_fr.qm present, "it" then "fr_CA" gives "fr": "it" has no file and is not
    // shipped, so the search moves on.
    for (const QString& tag : languages) {
        if (englishAlready(tag))
            return {};
        const QString language = tag.section(QLatin1Char('_'), 0, 0);
        QStringList candidates{tag};
        if (language != tag)
            candidates << language;
        // The tag is the outer loop, so "fr_CA" in the last folder beats "fr" in the first.
        for (const QString& candidate : candidates)
            for (const QString& folder : folders)
                if (const QString file = QDir(folder).filePath(QStringLiteral("gallopix_%1.qm").arg(candidate));
                    exists(file))
                    return {candidate, file};
        // Asked after the files, so a gallopix_en_GB.qm would still be used for "en_GB".
        if (language == QLatin1String("en"))
            return {};
        // Ends the search even if a later language has a file; a language without a file makes
        // loadTranslations report the problem.
        if (kShippedLanguages.contains(language))
            return {language, {}};
    }
    return {};
}

QStringList translationFolders(const QString& programFolder)
{
    // For a program in /usr/libexec/gallopix the second folder becomes
    // /usr/share/games/gallopix/translations. The path is cleaned as text, so neither folder need
    // exist.
    const QDir program(programFolder);
    return {QDir::cleanPath(program.filePath(QStringLiteral("translations"))),
            QDir::cleanPath(program.filePath(QStringLiteral("../../share/games/gallopix/translations")))};
}

TranslationLoad loadTranslations(QCoreApplication& app, const QStringList& folders,
                                 const std::function<QString(const char*)>& environment)
{
    return loadTranslations(app, folders, desktopLanguages(environment));
}

TranslationLoad loadTranslations(QCoreApplication& app, const QStringList& folders, const QStringList& languages)
{
    const TranslationChoice choice = chooseTranslation(languages, folders,
                                                       [](const QString& file) { return QFileInfo(file).isFile(); });
    if (choice.language.isEmpty())
        return {};
    const QString languageName = QLocale::languageToString(QLocale(choice.language).language());
    if (choice.file.isEmpty())
        return {{},
                QStringLiteral("no %1 translation (gallopix_%2.qm) in %3; the game goes on in English")
                    .arg(languageName, choice.language, folders.join(QStringLiteral(" or ")))};
    if (!installTranslation(app, choice.file, choice.language))
        return {{},
                QStringLiteral("the %1 translation %2 cannot be read; the game goes on in English")
                    .arg(languageName, QDir::toNativeSeparators(choice.file))};
    return {choice.language, {}};
}

QString loadTranslations(QCoreApplication& app)
{
    const TranslationLoad load =
        loadTranslations(app, translationFolders(QCoreApplication::applicationDirPath()), playerLanguages());
    if (!load.problem.isEmpty())
        say(load.problem);
    return load.language;
}

bool installTranslation(QCoreApplication& app, const QString& file, const QString& language)
{
    auto* game = new QTranslator(&app);
    if (!whole(file) || !game->load(file) || game->isEmpty()) {
        delete game;
        return false;
    }
    removeTranslations();
    QCoreApplication::installTranslator(game);
    g_translators << game;
    // Qt's own words (the standard buttons, a text field's menu): beside the game's own where the game
    // brings them (on Windows), else where the desktop has them installed.
    auto* qt = new QTranslator(&app);
    const QStringList qtFolders = {QFileInfo(file).absolutePath(), QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
    const auto found = std::find_if(qtFolders.begin(), qtFolders.end(), [&](const QString& folder) {
        return qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"), folder);
    });
    if (found != qtFolders.end()) {
        QCoreApplication::installTranslator(qt);
        g_translators << qt;
    } else {
        delete qt;
    }
    g_language = language;
    return true;
}

void removeTranslations()
{
    // The list is emptied before the translators are deleted, so it never holds a dangling
    // pointer.
    for (QTranslator* translator : std::exchange(g_translators, {})) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    g_language.clear();
}

QString translatedRule(const char* text)
{
    // Gives the text itself back when no installed translator knows it.
    return QCoreApplication::translate("rules", text);
}

QString spokenList(const QStringList& items)
{
    if (g_language.isEmpty())
        return items.join(QStringLiteral(" and "));
    return QLocale(g_language).createSeparatedList(items);
}

}  // namespace platform
