// Helper processes ended by their ids, and the busy loops that load the machine.
#include "sound/Processes.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <signal.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

namespace soundtest {

void endWithThisProgram(QProcess& process)
{
#ifdef __linux__
    // Runs in the child between fork and exec, and the setting outlasts the exec. Linux ties it to
    // the thread that started the process, so that thread must live as long as the process is
    // needed.
    process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#else
    (void)process;
#endif
}

bool endProcess(QProcess& process, int signal, int waitMs)
{
    // Without a running process the id is 0, and kill() with 0 would signal this program's own
    // process group.
    if (process.state() == QProcess::NotRunning)
        return true;
    ::kill(static_cast<pid_t>(process.processId()), signal);
    // False after the wait runs out: stopProcess then turns to SIGKILL.
    return process.waitForFinished(waitMs);
}

void stopProcess(QProcess& process)
{
    if (!endProcess(process, SIGTERM, 5000))
        endProcess(process, SIGKILL, kWaitMs);
}

bool waitForFile(const QString& path, const QProcess& owner)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < kWaitMs && owner.state() != QProcess::NotRunning) {
        if (QFileInfo::exists(path))
            return true;
        QThread::msleep(20);
    }
    return false;
}

FullLoad::FullLoad()
{
    for (QProcess& loop : m_loops) {
        endWithThisProgram(loop);
        loop.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("while :; do :; done")});
        loop.waitForStarted();
    }
}

FullLoad::~FullLoad()
{
    // The loops never end by themselves, and SIGKILL cannot be ignored.
    for (QProcess& loop : m_loops)
        endProcess(loop, SIGKILL, kWaitMs);
}

}  // namespace soundtest
