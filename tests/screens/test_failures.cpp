// The game under faults: sound cues that cannot be opened (missing, empty, a folder, cut short, not a
// sound, a pipe, unreadable, replaced while the game runs), no audio output, and player names far too
// long or full of control characters. Each test states what the program does.
#include "fakes/RecordingDialogs.h"
#include "platform/Dialogs.h"
#include "platform/Errors.h"
#include "platform/Fonts.h"
#include "platform/Sound.h"
#include "rules/Odds.h"
#include "rules/Settlement.h"
#include "screens/Session.h"
#include "screens/Ubet.h"
#include "screens/Urun.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <memory>

#if defined(__unix__)
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

const QStringList kCues = {"happy.wav", "move.wav", "victory.wav"};

// The real sound device, counting the opens that worked and those that failed.
class CountingDevice : public platform::SoundDevice {
public:
    std::unique_ptr<platform::SoundDevice> real = platform::makeSystemSoundDevice();
    QStringList opened, failed;

    void open(const QString& fileName) override
    {
        try {
            real->open(fileName);
            opened << fileName;
        } catch (const platform::EMCIDeviceError&) {
            failed << fileName;
            throw;
        }
    }
    void play() override { real->play(); }
    void close() override { real->close(); }
};

// A folder holding the default cues, made the current folder for the life of the object.
struct CueFolder {
    QTemporaryDir dir;
    QString previous = QDir::currentPath();

    CueFolder()
    {
        const QString source = qEnvironmentVariable("GALLOPIX_CUES");
        for (const QString& cue : kCues)
            QFile::copy(source + u'/' + cue, dir.filePath(cue));
        QDir::setCurrent(dir.path());
    }
    ~CueFolder() { QDir::setCurrent(previous); }

    bool complete() const
    {
        for (const QString& cue : kCues)
            if (!QFileInfo(dir.filePath(cue)).isFile())
                return false;
        return true;
    }

    QString path(const QString& cue) const { return dir.filePath(cue); }

    void write(const QString& cue, const QByteArray& bytes) const
    {
        QFile::remove(path(cue));
        QFile file(path(cue));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
};

// A race screen on the real sound device with a fixed clock: Go, then ticks until Back shows.
struct Race {
    CountingDevice sound;
    screens::Session session{sound, rules::fixedClock({12, 34, 56, 789})};
    std::unique_ptr<screens::TFrmRun> screen = std::make_unique<screens::TFrmRun>(session);

    Race()
    {
        session.state.handicap = {20, 20, 20, 20, 20};
        screen->show();
    }

    QPushButton* back() { return screen->findChild<QPushButton*>(QStringLiteral("BTClose")); }

    // Runs the race (at most 200 ticks), closes it, and lets deferred reports show. True when a horse won.
    bool run(const std::function<void(int tick)>& beforeTick = {})
    {
        screen->BTRunClick();
        int tick = 0;
        for (; tick < 200 && !back()->isVisible(); ++tick) {
            if (beforeTick)
                beforeTick(tick);
            screen->Timer1Timer();
        }
        const bool finished = back()->isVisible();
        screen->BtCloseClick();
        QCoreApplication::processEvents();
        return finished;
    }
};

}  // namespace

class TestFailures : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        platform::installScreenFonts();
        QVERIFY2(CueFolder().complete(), "the default cues were not generated into GALLOPIX_CUES");
    }
    void init() { platform::resetCueReports(); }

    // A cue that cannot be opened is shown once in the error box, after the handler that played it; the
    // race runs on to its finish as if the sound had played, and later races report it no more.
    void brokenCue_data()
    {
        QTest::addColumn<QString>("cue");
        QTest::addColumn<QString>("fault");
        for (const QString& cue : kCues)
            for (const char* fault : {"missing", "empty", "folder", "cut short", "not a sound", "pipe"})
                QTest::addRow("%s %s", qPrintable(cue), fault) << cue << QString::fromLatin1(fault);
    }
    void brokenCue()
    {
        QFETCH(QString, cue);
        QFETCH(QString, fault);
        CueFolder folder;
        QFile good(folder.path(cue));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray sound = good.readAll();
        good.close();

#if defined(_WIN32)
        if (fault == "cut short")
            QSKIP("Windows' multimedia interface plays a WAV cut short as far as it goes, without an error");
#endif
        QFile::remove(folder.path(cue));
        if (fault == "empty")
            folder.write(cue, {});
        else if (fault == "folder")
            QVERIFY(QDir(folder.dir.path()).mkdir(cue));
        else if (fault == "cut short")
            folder.write(cue, sound.left(sound.size() / 3));
        else if (fault == "not a sound")
            folder.write(cue, "RIFF, but only in name: a note left where a sound should be\n");
        else if (fault == "pipe") {
#if defined(__unix__)
            QCOMPARE(mkfifo(QFile::encodeName(folder.path(cue)).constData(), 0600), 0);
#else
            QSKIP("no named pipes here");
#endif
        }

        fakes::RecordingDialogs boxes;
        {
            Race race;
            QVERIFY(race.run());
            QCOMPARE(boxes.errors.size(), 1);
            QVERIFY2(boxes.errors[0].contains(cue), qPrintable(boxes.errors[0]));
            QCOMPARE(QSet<QString>(race.sound.failed.begin(), race.sound.failed.end()).size(), 1);
            for (const QString& other : kCues)
                if (other != cue)
                    QVERIFY(race.sound.opened.contains(other));
        }
        Race again;
        QVERIFY(again.run());
        QCOMPARE(boxes.errors.size(), 1);  // once per file name in a run of the program
    }

    // A cue broken in mid-race is reported once and the race goes on; put right again, it plays at the
    // next tick, because every cue is opened afresh.
    void cueReplacedWhileTheGameRuns()
    {
        CueFolder folder;
        QFile good(folder.path("move.wav"));
        QVERIFY(good.open(QIODevice::ReadOnly));
        const QByteArray sound = good.readAll();
        good.close();

        fakes::RecordingDialogs boxes;
        Race race;
        int failedAt = -1;
        const bool finished = race.run([&](int tick) {
#if defined(_WIN32)
            // Windows keeps the file of the open cue from being written: it is replaced between cues, as a
            // program saving it waits for the game to let it go.
            if (tick == 1 || tick == 2)
                race.sound.close();
#endif
            if (tick == 1)
                folder.write("move.wav", "gone bad");
            if (tick == 2)
                folder.write("move.wav", sound);
            if (tick == 2)
                failedAt = static_cast<int>(race.sound.failed.size());
        });
        QVERIFY(finished);
        QCOMPARE(failedAt, 1);
        QCOMPARE(race.sound.failed, QStringList{"move.wav"});
        QVERIFY(race.sound.opened.count("move.wav") >= 3);  // before, and again after it was put right
        QCOMPARE(boxes.errors.size(), 1);
    }

    // A cue the game may not read is reported like any other; the race finishes.
    void unreadableCue()
    {
#if defined(__unix__)
        CueFolder folder;
        QVERIFY(QFile::setPermissions(folder.path("victory.wav"), QFileDevice::WriteOwner));
        if (geteuid() != 0) {
            fakes::RecordingDialogs boxes;
            Race race;
            QVERIFY(race.run());
            QCOMPARE(race.sound.failed, QStringList{"victory.wav"});
            QCOMPARE(boxes.errors.size(), 1);
            return;
        }
        // The superuser reads everything, so the reading is tried as an ordinary user in a child process.
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            if (setgid(65534) != 0 || setuid(65534) != 0)
                _exit(3);
            try {
                platform::decodeWav(QStringLiteral("victory.wav"));
                _exit(1);
            } catch (const platform::EMCIDeviceError& e) {
                _exit(std::string(e.what()).find("victory.wav") != std::string::npos ? 0 : 2);
            } catch (...) {
                _exit(4);
            }
        }
        int status = 0;
        QCOMPARE(waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
#else
        QSKIP("file permissions are checked where the system has them");
#endif
    }

    // With no audio output (none on this machine), good cues play silently: no error box, no wait.
    void noAudioOutput()
    {
        CueFolder folder;
        fakes::RecordingDialogs boxes;
        Race race;
        QVERIFY(race.run());
        QCOMPARE(race.sound.failed, QStringList{});
        QVERIFY(race.sound.opened.contains("victory.wav"));
        QCOMPARE(boxes.errors, QStringList{});
    }

    // Names of 10,000 characters or full of control characters are shown as given in the box titles and
    // the messages, and the game plays on with them.
    void unusualNames()
    {
        const QString long10k = QString(10000, u'W');
        const QString control = QStringLiteral("A\tB\x01\x1b[31mC\r\nD") + QChar(0x7f) + QChar(0x200e);
        fakes::RecordingDialogs boxes;
        struct NullDevice : platform::SoundDevice {
            void open(const QString&) override {}
            void play() override {}
            void close() override {}
        } sound;
        screens::Session session(sound, rules::fixedClock({1, 2, 3, 4}));
        screens::TFrmBet bet(session);
        session.FrmBet = &bet;
        QTimer::singleShot(0, &bet, [&] {
            QCOMPARE(bet.findChild<QGroupBox*>("BoxBet1")->title(), long10k);
            QCOMPARE(bet.findChild<QGroupBox*>("BoxBet2")->title(), control);
            bet.findChild<QLineEdit*>("Edit2")->setText("999");
            bet.findChild<QPushButton*>("BtGo")->click();  // refused: the message names player 2 exactly as typed
            bet.findChild<QLineEdit*>("Edit2")->setText("0");
            session.state.money[0] = 0;
            bet.findChild<QLineEdit*>("Edit1")->setText("5");
            bet.BTCloseClick();
        });
        bet.ShowForPlayers(long10k, control, "C", "D", 2);
        QCOMPARE(boxes.messages,
                 (QStringList{QString::fromLatin1(rules::kMoreMoneyMessage).arg(control),
                              QString::fromLatin1(rules::kOutOfMoneyMessage).arg(long10k)}));
    }

    // The real message box keeps a 10,000-character name on the screen: it is cut into lines no wider
    // than half the screen and the box never grows past the screen.
    void longNameInTheRealMessageBox()
    {
        const QString text = QString::fromLatin1(rules::kOutOfMoneyMessage).arg(QString(10000, u'W'));
        QRect shown;
        QString shownText;
        QTimer::singleShot(0, [&] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            shown = box->frameGeometry();
            for (const QLabel* label : box->findChildren<QLabel*>())
                shownText += label->text();
            QTest::keyClick(box, Qt::Key_Return);
        });
        platform::ShowMessage(text);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        QVERIFY2(screen.contains(shown), qPrintable(QStringLiteral("box %1,%2 %3x%4").arg(shown.x()).arg(shown.y())
                                                        .arg(shown.width()).arg(shown.height())));
        QCOMPARE(shownText.remove(u'\n'), text);
    }
};

QTEST_MAIN(TestFailures)
#include "test_failures.moc"
