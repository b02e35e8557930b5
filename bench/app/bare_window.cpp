// The start-up benchmark's peer: the least a Qt widget program does to show
// a window.
#include <QApplication>
#include <QWidget>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(640, 480);
  window.show();
  return app.exec();
}
