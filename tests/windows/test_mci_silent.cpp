// The real Windows sound device with no sound output at all (Wine with no sound server): the cues play
// silently, the game is told so once in one line, as on Linux without a server, and a file that cannot be
// a cue is still reported. The cues run in a child process, whose standard error the test reads.
#include "ToneFiles.h"
#include "platform/Errors.h"
#include "platform/Sound.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QtTest>

#include <windows.h>
#include <mmsystem.h>

#include <cstdio>

namespace {

const QString kNoSound = QStringLiteral("gallopix: no sound (no sound output device); the game goes on silently");

// The child: a race's worth of cues on the real device, then a missing one. Prints what it saw.
int playCues()
{
    tones::CurrentFolder folder;
    if (!tones::write(QStringLiteral("move.wav"), tones::wav(440.0, 2.0)))
        return 3;
    auto device = platform::makeSystemSoundDevice();
    platform::MediaPlayer player(*device);
    QElapsedTimer slowest;
    qint64 longest = 0;
    for (int cue = 0; cue < 5; ++cue) {
        player.Close();
        player.setFileName(QStringLiteral("move.wav"));
        player.Open();  // throws if the silence is taken for a fault
        slowest.start();
        player.Play();
        longest = std::max(longest, slowest.elapsed());
    }
    player.Close();
    std::printf("played 5 cues of 2 s, the longest Play took %lld ms\n", static_cast<long long>(longest));
    try {
        player.setFileName(QStringLiteral("missing.wav"));
        player.Open();
        std::printf("a missing cue opened\n");
    } catch (const platform::EMCIDeviceError& e) {
        std::printf("%s\n", e.what());
    }
    std::fflush(stdout);
    return 0;
}

}  // namespace

class MciSilentTest : public QObject {
    Q_OBJECT

private slots:
    void withoutAnOutputTheCuesAreSilentAndSaidOnce();
};

// Rule: without any output the cues play silently and return at once, with one line for the whole run;
// a missing file is still an error.
void MciSilentTest::withoutAnOutputTheCuesAreSilentAndSaidOnce()
{
    QVERIFY2(waveOutGetNumDevs() == 0, "Wine has no sound output (no sound server in this run)");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("GALLOPIX_PLAY_CUES"), QStringLiteral("1"));
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForFinished(60000));
    const QString out = QString::fromUtf8(child.readAllStandardOutput());
    const QString err = QString::fromUtf8(child.readAllStandardError());
    QVERIFY2(child.exitCode() == 0, qPrintable(out + err));

    QStringList lines = err.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    QCOMPARE(lines, QStringList{kNoSound});
    QVERIFY2(out.contains(QStringLiteral("played 5 cues of 2 s")), qPrintable(out));
    const QRegularExpressionMatch took = QRegularExpression(QStringLiteral("Play took (\\d+) ms")).match(out);
    QVERIFY2(took.hasMatch() && took.captured(1).toInt() < 1000, qPrintable(out));  // at once, not for 2 s
    QVERIFY2(out.contains(QStringLiteral("Cannot open the sound \"missing.wav\": Cannot find the specified file.")),
             qPrintable(out));
}

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("GALLOPIX_PLAY_CUES")) {
        QCoreApplication app(argc, argv);
        return playCues();
    }
    QCoreApplication app(argc, argv);
    MciSilentTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "test_mci_silent.moc"
