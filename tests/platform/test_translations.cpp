// The game in the player's language: which translation the desktop's settings choose, loading it, and
// a missing, empty or damaged translation leaving the game in English with one line to say why.
#include "platform/System.h"
#include "platform/Translations.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <map>

#ifdef Q_OS_WIN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <io.h>
#else
#include <unistd.h>
#endif

using Environment = std::map<QString, QString>;
// The macro takes a single argument, and the comma in std::map<QString, QString> would split it,
// so the alias is declared instead. The declaration lets a whole environment be one column of a
// test row.
Q_DECLARE_METATYPE(Environment)

namespace {

// Neither folder has to exist: languageChoice answers "is this file there?" from the row's own
// list, so these paths are only compared as text.
const QString kBuilt = QStringLiteral("/build/translations");
const QString kData = QStringLiteral("/usr/share/games/gallopix/translations");

// built("fr") is "/build/translations/gallopix_fr.qm".
QString built(const QString& language)
{
    return kBuilt + QStringLiteral("/gallopix_") + language + QStringLiteral(".qm");
}

// The C library's descriptor calls, by their names on each system.
int duplicate(int fd)
{
#ifdef Q_OS_WIN
    return _dup(fd);
#else
    return dup(fd);
#endif
}

void duplicateOnto(int fd, int onto)
{
#ifdef Q_OS_WIN
    _dup2(fd, onto);
#else
    dup2(fd, onto);
#endif
}

void closeDescriptor(int fd)
{
#ifdef Q_OS_WIN
    _close(fd);
#else
    close(fd);
#endif
}

int descriptorOf(std::FILE* stream)
{
#ifdef Q_OS_WIN
    return _fileno(stream);
#else
    return fileno(stream);
#endif
}

// The lookup runs at each call and gives back the source text "Bet :" when no installed translator
// has an entry, so the same probe shows both that German is in and that it is gone.
QString germanBet()
{
    return QCoreApplication::translate("screens::TFrmBet", "Bet :");
}

}  // namespace

class TranslationsTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { platform::removeTranslations(); }
    void languageChoice_data();
    void languageChoice();
    void foldersFromTheProgramsPlace();
    void germanLoads();
    void brokenTranslationStaysEnglish_data();
    void brokenTranslationStaysEnglish();
    void spokenLists();
    void lineOnStandardError();
};

// The desktop's settings, read in Qt's order, against the files there are (the shipped ones in the build
// folder unless a row says otherwise).
void TranslationsTest::languageChoice_data()
{
    QTest::addColumn<Environment>("environment");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("file");
    const QStringList shipped{built("fr"), built("de"), built("es")};
    const auto row = [](const char* name) -> QTestData& { return QTest::newRow(name); };
    row("fr_CA gives French") << Environment{{"LANG", "fr_CA.UTF-8"}} << shipped << "fr" << built("fr");
    row("de_AT gives German") << Environment{{"LANG", "de_AT.UTF-8"}} << shipped << "de" << built("de");
    row("it_IT has none: English") << Environment{{"LANG", "it_IT.UTF-8"}} << shipped << "" << "";
    row("LANGUAGE it:es gives Spanish") << Environment{{"LANGUAGE", "it:es"}, {"LANG", "it_IT.UTF-8"}} << shipped
                                        << "es" << built("es");
    row("LANGUAGE is read under LANG=C") << Environment{{"LANGUAGE", "de"}, {"LANG", "C"}} << shipped << "de"
                                         << built("de");
    row("English first in LANGUAGE") << Environment{{"LANGUAGE", "en_GB:fr"}} << shipped << "" << "";
    row("LC_ALL over LANG") << Environment{{"LC_ALL", "es_ES.UTF-8"}, {"LANG", "de_DE.UTF-8"}} << shipped << "es"
                            << built("es");
    row("LC_MESSAGES over LANG") << Environment{{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}
                                 << shipped << "fr" << built("fr");
    row("LC_ALL over LC_MESSAGES") << Environment{{"LC_ALL", "de_DE"}, {"LC_MESSAGES", "fr_FR"}} << shipped << "de"
                                   << built("de");
    row("C.UTF-8 is English") << Environment{{"LANG", "C.UTF-8"}} << shipped << "" << "";
    row("nothing set is English") << Environment{} << shipped << "" << "";
    row("modifier and hyphen") << Environment{{"LANGUAGE", "de-CH@euro"}} << shipped << "de" << built("de");
    row("modifier without a region") << Environment{{"LANGUAGE", "de@euro"}} << shipped << "de" << built("de");
    row("hyphen in LANG") << Environment{{"LANG", "fr-CA"}} << (shipped + QStringList{built("fr_CA")}) << "fr_CA"
                          << built("fr_CA");
    row("blanks around a LANGUAGE entry") << Environment{{"LANGUAGE", "it: es "}} << shipped << "es" << built("es");
    row("a region's own file first") << Environment{{"LANG", "fr_CA.UTF-8"}}
                                     << (shipped + QStringList{built("fr_CA")}) << "fr_CA" << built("fr_CA");
    row("dropped into the data folder") << Environment{{"LANG", "pt_BR.UTF-8"}}
                                        << (shipped + QStringList{kData + "/gallopix_pt.qm"}) << "pt"
                                        << kData + "/gallopix_pt.qm";
    row("the build folder before the data folder")
        << Environment{{"LANG", "de_DE.UTF-8"}} << QStringList{kData + "/gallopix_de.qm", built("de")} << "de"
        << built("de");
    row("pseudo-language where built") << Environment{{"LANG", "en_XA"}} << (shipped + QStringList{built("en_XA")})
                                       << "en_XA" << built("en_XA");
    row("pseudo-language elsewhere is English") << Environment{{"LANG", "en_XA"}} << shipped << "" << "";
    row("a shipped language without its file") << Environment{{"LANG", "de_DE.UTF-8"}}
                                               << QStringList{built("fr")} << "de" << "";
}

void TranslationsTest::languageChoice()
{
    QFETCH(Environment, environment);
    QFETCH(QStringList, files);
    // Stands in for the process environment; an unset variable reads as a null string.
    const auto read = [&](const char* name) {
        const auto found = environment.find(QString::fromLatin1(name));
        return found == environment.end() ? QString() : found->second;
    };
    // Both the variables and the file check are passed in, so the result does not depend on the
    // machine running the test.
    const platform::TranslationChoice choice =
        platform::chooseTranslation(platform::desktopLanguages(read), {kBuilt, kData},
                                    [&](const QString& file) { return files.contains(file); });
    QTEST(choice.language, "language");
    QTEST(choice.file, "file");
}

// The build folder holds the program and translations/; the installed program is in libexec/gallopix.
void TranslationsTest::foldersFromTheProgramsPlace()
{
    QCOMPARE(platform::translationFolders("/usr/libexec/gallopix"),
             (QStringList{"/usr/libexec/gallopix/translations", "/usr/share/games/gallopix/translations"}));
}

void TranslationsTest::germanLoads()
{
    // Every variable but LANG reads as empty, so an empty value must be passed over like an unset
    // one.
    const auto german = [](const char* name) {
        return QString::fromLatin1(qstrcmp(name, "LANG") == 0 ? "de_AT.UTF-8" : "");
    };
    const platform::TranslationLoad load = platform::loadTranslations(*qApp, {GALLOPIX_QM_DIR}, german);
    QCOMPARE(load.language, QStringLiteral("de"));
    QVERIFY(load.problem.isEmpty());
    // Only a difference from the English is asked for, so the German wording may change freely.
    QVERIFY2(germanBet() != QStringLiteral("Bet :"), qPrintable(germanBet()));
    platform::removeTranslations();
    QCOMPARE(germanBet(), QStringLiteral("Bet :"));
}

// Each broken German file: the game stays English and says why in one line.
void TranslationsTest::brokenTranslationStaysEnglish_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("said");
    // The expected text stops before the folder, which is a new temporary one for each row.
    QTest::newRow("missing") << "missing" << "no German translation (gallopix_de.qm) in ";
    // A folder bearing the file's name counts as no file at all, hence the same message as for a
    // missing one.
    QTest::newRow("a folder of that name") << "folder" << "no German translation (gallopix_de.qm) in ";
    QTest::newRow("empty") << "empty" << "the German translation ";
    QTest::newRow("cut in half") << "half" << "the German translation ";
    QTest::newRow("cut at the end") << "end" << "the German translation ";
    QTest::newRow("not a translation") << "text" << "the German translation ";
}

void TranslationsTest::brokenTranslationStaysEnglish()
{
    QFETCH(QString, damage);
    QFETCH(QString, said);
    QFile real(QStringLiteral(GALLOPIX_QM_DIR "/gallopix_de.qm"));
    QVERIFY(real.open(QIODevice::ReadOnly));
    const QByteArray whole = real.readAll();
    // With a tiny file the two cuts would hardly differ from the empty case.
    QVERIFY(whole.size() > 100);

    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("gallopix_de.qm"));
    QFile broken(file);
    if (damage == QLatin1String("folder")) {
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("gallopix_de.qm")));
    } else if (damage != QLatin1String("missing")) {
        // "empty" matches none of the branches below, so opening alone leaves a file of zero
        // bytes.
        QVERIFY(broken.open(QIODevice::WriteOnly));
        if (damage == QLatin1String("half"))
            broken.write(whole.left(whole.size() / 2));
        else if (damage == QLatin1String("end"))
            broken.write(whole.left(whole.size() - 3));
        else if (damage == QLatin1String("text"))
            broken.write("Einsatz:\n");
        // Closing flushes the buffered bytes; before that the loader could find less than was
        // written.
        broken.close();
    }

    const auto german = [](const char* name) {
        return QString::fromLatin1(qstrcmp(name, "LANGUAGE") == 0 ? "de" : "");
    };
    const platform::TranslationLoad load = platform::loadTranslations(*qApp, {folder.path()}, german);
    // The language reported is the one in effect, not the one chosen: German was picked, yet this
    // is empty.
    QCOMPARE(load.language, QString());
    QVERIFY2(load.problem.startsWith(said), qPrintable(load.problem));
    QVERIFY(load.problem.endsWith(QStringLiteral("; the game goes on in English")));
    QVERIFY(!load.problem.contains(QLatin1Char('\n')));
    QCOMPARE(germanBet(), QStringLiteral("Bet :"));
    // The list wording must fall back together with the texts.
    QCOMPARE(platform::spokenList({"1", "2", "3"}), QStringLiteral("1 and 2 and 3"));
}

// English joins with " and " as it always has; a translation as its language writes a list.
void TranslationsTest::spokenLists()
{
    QCOMPARE(platform::spokenList({"1", "4"}), QStringLiteral("1 and 4"));
    // Installs the file directly, without the choice by environment; cleanup takes it out again.
    QVERIFY(platform::installTranslation(*qApp, QStringLiteral(GALLOPIX_QM_DIR "/gallopix_de.qm"), "de"));
    QCOMPARE(platform::spokenList({"1", "4"}), QStringLiteral("1 und 4"));
    // German puts "und" only before the last item and commas between the others, so two items
    // alone would not show the difference.
    QCOMPARE(platform::spokenList({"1", "2", "3"}), QStringLiteral("1, 2 und 3"));
}

// Rule: a line for whoever looks after the machine is written to standard error whole, with its line
// end, and is there at once, even where standard error is buffered (a log file).
void TranslationsTest::lineOnStandardError()
{
#ifdef Q_OS_WIN
    const HANDLE standardError = GetStdHandle(STD_ERROR_HANDLE);
    if (standardError == nullptr || standardError == INVALID_HANDLE_VALUE)
        QSKIP("started without standard error: the line goes to the debugger's output alone");
#endif
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("stderr.txt"));
    std::fflush(stderr);
    const int saved = duplicate(descriptorOf(stderr));
    QVERIFY(saved >= 0);
    std::FILE* file = std::fopen(QFile::encodeName(path).constData(), "w");
    QVERIFY(file);
    duplicateOnto(descriptorOf(file), descriptorOf(stderr));
    std::fclose(file);
    char buffer[4096];
    std::setvbuf(stderr, buffer, _IOFBF, sizeof buffer);  // as a file would be, if the program did not flush
    platform::tellLine(QStringLiteral("gallopix: the German translation cannot be read"));
    QFile written(path);
    QVERIFY(written.open(QIODevice::ReadOnly));
    const QByteArray got = written.readAll();  // before anything else flushes
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    duplicateOnto(saved, descriptorOf(stderr));
    closeDescriptor(saved);
#ifdef Q_OS_WIN
    const QByteArray end("\r\n");  // standard error writes text
#else
    const QByteArray end("\n");
#endif
    QCOMPARE(got, QByteArray("gallopix: the German translation cannot be read") + end);
}

// Creates the application object before the tests run, which *qApp relies on.
QTEST_MAIN(TranslationsTest)
#include "test_translations.moc"
