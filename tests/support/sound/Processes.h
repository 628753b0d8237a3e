// The helper processes of the sound tests and the cue benchmark (servers, recorders, busy loops): each
// ended by its own id, none outliving the program that started it.
#pragma once

#include <QProcess>
#include <QString>

namespace soundtest {

inline constexpr int kWaitMs = 30000;  // the longest a start may take on a loaded machine

// Makes a process started from here end when this program ends, even by a crash, so that no server,
// recorder or busy loop outlives a test. Call before starting it.
void endWithThisProgram(QProcess& process);

// Sends a signal to a process we started, by its id, and waits for it to end; true once it has ended.
bool endProcess(QProcess& process, int signal, int waitMs);
// Ends a process we started: SIGTERM to its id, then SIGKILL if it lingers.
void stopProcess(QProcess& process);
// Waits until a file exists, for as long as the process that makes it runs (at most kWaitMs).
bool waitForFile(const QString& path, const QProcess& owner);

// Two busy loops holding both cores while it lives, each a process of its own, ended by its id.
class FullLoad {
public:
    FullLoad();
    ~FullLoad();
    FullLoad(const FullLoad&) = delete;
    FullLoad& operator=(const FullLoad&) = delete;

private:
    QProcess m_loops[2];
};

}  // namespace soundtest
