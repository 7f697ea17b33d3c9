// The floor for the idle benchmark: a window with nothing in it and one
// timer of a second that does nothing, the least a program with a clock on
// its window can wake for. What the program costs above this is its own.
#include <QApplication>
#include <QMainWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(1024, 700);
    window.show();
    auto *timer = new QTimer(&window);
    timer->setInterval(1000);
    QObject::connect(timer, &QTimer::timeout, [] {});
    timer->start();
    return app.exec();
}
