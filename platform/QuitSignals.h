#pragma once

#include <QObject>

class QSocketNotifier;

// The system's requests to end (SIGTERM at logout or shutdown, SIGINT,
// SIGHUP) turned into an orderly quit of the event loop, so that what ends
// the program's run (the playing plan logged, the held writes written)
// happens as it does when the window is closed. The handler itself only
// writes a byte to a pipe; the event loop reads it.
class TQuitSignals : public QObject
{
    Q_OBJECT
public:
    explicit TQuitSignals(QObject *AParent = nullptr);
    ~TQuitSignals() override;

    // The signal that asked the program to end, 0 before any.
    int Received() const { return FReceived; }

signals:
    // Emitted once, on the event loop's thread, for the first request.
    void QuitRequested(int ASignal);

private:
    QSocketNotifier *FNotifier = nullptr;
    int FReceived = 0;
};
