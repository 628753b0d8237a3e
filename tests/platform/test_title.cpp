// The application title: the real executable's file name, cut at its first ".", every character after
// the first in lower case, set as the application name.
#include "platform/Application.h"
#include "platform/Title.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>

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
    QTest::newRow("started through a link") << false << "Other.Name" << "platform_test_title";
    QTest::newRow("copied under a new name") << true << "GALLOPIX.EXE" << "Gallopix";
}

void TitleTest::titleComesFromTheRealExecutable()
{
    QFETCH(bool, copy);
    QFETCH(QString, fileName);
    QFETCH(QString, title);
#if defined(_WIN32)
    if (!copy)
        QSKIP("a link on Windows is a shell shortcut, which the shell resolves: the program never runs under its name");
#endif
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = dir.filePath(fileName);
    const QString self = QCoreApplication::applicationFilePath();
    QVERIFY(copy ? QFile::copy(self, program) : QFile::link(self, program));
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
    QVERIFY(child.waitForFinished(60000));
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
