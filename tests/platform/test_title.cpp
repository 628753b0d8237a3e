// The application title: the real executable's file name, cut at its first ".", every character after
// the first in lower case, set as the application name.
#include "platform/Application.h"
#include "platform/Title.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

#if defined(_WIN32)
#include <windows.h>
#endif

class TitleTest : public QObject {
    Q_OBJECT

private slots:
    void titleFromPath_data();
    void titleFromPath();
    void titleComesFromTheRealExecutable_data();
    void titleComesFromTheRealExecutable();
};

// Rule: folders are dropped, the name is cut at its first dot, and only the first character keeps its case.
void TitleTest::titleFromPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/games/gallopix" << "gallopix";
    QTest::newRow("windows path, upper case") << "C:\\Games\\GALLOPIX.EXE" << "Gallopix";
    QTest::newRow("cut at the first dot") << "/opt/Horse.Race.exe" << "Horse";
    QTest::newRow("dot in a folder only") << "/opt/my.games/RunFast" << "Runfast";
    QTest::newRow("mixed separators") << "D:/x\\y/ABC" << "Abc";
    QTest::newRow("one letter") << "/bin/Q" << "Q";
    QTest::newRow("starts with a dot") << "/home/a/.hidden" << "";
    QTest::newRow("accented") << "/opt/ÉCURIE.BIN" << "Écurie";
}

void TitleTest::titleFromPath()
{
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(platform::titleFromPath(path), title);
}

// Rule: the running program's title follows its real file, whatever name started it; it is also the
// application name.
void TitleTest::titleComesFromTheRealExecutable_data()
{
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("title");
#if defined(_WIN32)
    QTest::newRow("started through a link") << false << "Other.Name.exe" << "platform_test_title";
#else
    QTest::newRow("started through a link") << false << "Other.Name" << "platform_test_title";
#endif
    QTest::newRow("copied under a new name") << true << "GALLOPIX.EXE" << "Gallopix";
}

void TitleTest::titleComesFromTheRealExecutable()
{
    QFETCH(bool, copy);
    QFETCH(QString, fileName);
    QFETCH(QString, title);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(fileName);
    const QString self = QCoreApplication::applicationFilePath();
#if defined(_WIN32)
    // QFile::link makes a shell shortcut here, which starts nothing by itself: the link is a symbolic one.
    if (!copy && !(CreateSymbolicLinkW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(program).utf16()),
                                       reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(self).utf16()),
                                       SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
                   QFileInfo::exists(program)))
        QSKIP("this Windows makes no symbolic link to a file (it takes a privilege or developer mode; Wine makes none)");
    if (copy)
        QVERIFY(QFile::copy(self, program));
#else
    QVERIFY(copy ? QFile::copy(self, program) : QFile::link(self, program));
#endif
#if defined(_WIN32)
    // A program finds its DLLs and its platform plugin beside it: the copy gets what the build folder holds.
    const QDir built(QCoreApplication::applicationDirPath());
    for (const QString& library : built.entryList({QStringLiteral("*.dll")}, QDir::Files))
        QVERIFY(QFile::copy(built.filePath(library), dir.filePath(library)));
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("platforms")));
    for (const QString& plugin : QDir(built.filePath(QStringLiteral("platforms"))).entryList(QDir::Files))
        QVERIFY(QFile::copy(built.filePath(QStringLiteral("platforms/") + plugin),
                            dir.filePath(QStringLiteral("platforms/") + plugin)));
#endif

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("GALLOPIX_PRINT_TITLE", "1");
    child.setProcessEnvironment(env);
    child.start(program, {});
    QVERIFY2(child.waitForFinished(60000), qPrintable(child.errorString()));
    QCOMPARE(child.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), title + " " + title);
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("GALLOPIX_PRINT_TITLE")) {
        platform::Application app(argv[0]);
        std::printf("%s %s\n", qPrintable(platform::applicationTitle()), qPrintable(QCoreApplication::applicationName()));
        return 0;
    }
    QApplication app(argc, argv);
    TitleTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_title.moc"
