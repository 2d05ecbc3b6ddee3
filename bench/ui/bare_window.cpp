// The toolkit's floor for the start-up measurement: a bare Qt Widgets window of the main
// window's client size and caption. With --label it also shows one line of text, which is
// what brings in the font machinery (fontconfig and a font file) that any window with text
// pays for.
#include <QApplication>
#include <QLabel>
#include <QWidget>

#include <cstring>

int main(int argc, char *argv[]) {
  const bool withLabel = argc > 1 && std::strcmp(argv[1], "--label") == 0;
  int qtArgc = 1;
  QApplication application(qtArgc, argv);
  QWidget window;
  window.setWindowTitle(QStringLiteral("Quorvel"));
  window.resize(571, 419);
  if (withLabel)
    (new QLabel(QStringLiteral("Barrel Diameter (cm)"), &window))->move(10, 10);
  window.show();
  return QApplication::exec();
}
