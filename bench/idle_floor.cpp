// The floor for the idle benchmark: a window with nothing in it and timers
// of the main window's periods (two of 333 ms, two of 1000 ms) that do
// nothing. What the program costs above this is its own work.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 700);
    window.show();
    for (const int interval : {1000, 333, 333, 1000}) {
        auto *timer = new QTimer(&window);
        timer->setInterval(interval);
        QObject::connect(timer, &QTimer::timeout, [] {});
        timer->start();
    }
    return app.exec();
}
