/*
 * Starts a child process and waits for it in a nested event loop, so other GUI code can run before
 * RunProgram returns.
 */
#include "TolkEditMgr/control/RunProgram.h"

#include <unistd.h>

#include <QEventLoop>
#include <QPointer>
#include <QProcess>
#include <QWidget>

int RunProgram(const std::string& program, const std::optional<std::string>& argument,
               QWidget* window) {
    if (program.size() < 2) return -1;
    QProcess process;
    process.setProgram(QString::fromStdString(program));
    if (argument) process.setArguments({QString::fromStdString(*argument)});
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    // Runs in the child before the program starts; in its own group it misses a Ctrl+C typed at
    // the caller's terminal.
    process.setChildProcessModifier([] { setpgid(0, 0); });

    QEventLoop loop;
    bool failedToStart = false;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart) return;
        failedToStart = true;
        loop.quit();
    });
    process.start();
    if (!process.waitForStarted() || failedToStart) return -1;

    // The nested loop may delete the window, and the QPointer then turns null.
    const QPointer<QWidget> disabled = window;
    if (disabled) disabled->setEnabled(false);
    // A program that has already ended sent `finished` before the loop ran; entering it now would
    // wait forever.
    if (process.state() != QProcess::NotRunning) loop.exec();
    if (disabled) disabled->setEnabled(true);
    if (process.exitStatus() != QProcess::NormalExit) return -1;
    return process.exitCode();
}
