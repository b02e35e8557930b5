// The start-up benchmark's peers: the least a Qt widget program does to show
// a window; with --text, the same window showing a line of Traditional
// Chinese in the program's face, so that the fonts are loaded as Media's are.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QWidget>

int main(int argc, char **argv) {
  QApplication app(argc, argv);
  QWidget window;
  window.resize(640, 480);
  if (argc > 1 && QByteArray(argv[1]) == "--text") {
    QFont font(QStringLiteral("Noto Sans CJK TC"));
    font.setPointSize(9);
    QApplication::setFont(font);
    auto *label = new QLabel(QStringLiteral("音軌轉換"), &window);
    label->move(10, 10);
  }
  window.show();
  return app.exec();
}
