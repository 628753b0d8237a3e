// The start-up benchmark's yardstick on Windows: a bare Qt window of the menu's size with one label, built
// with the same Qt as the game, that shows itself and waits to be closed.
#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Gallopix"));
    window.setWindowTitle(QStringLiteral("Bare window"));
    window.resize(640, 480);
    window.show();
    return app.exec();
}
