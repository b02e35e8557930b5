// Paints the program's icon at the sizes given and writes them as a C++
// source of programicon_table.h's table, so that no window paints it while
// it starts.
//   programicon_painter <output.cpp> <size>...
#include <QByteArray>
#include <QFile>
#include <QImage>

#include <cstdio>

#include "controls/programicon_paint.h"

int main(int argc, char **argv) {
  // At least one size must follow the output path; otherwise the run ends with status 2, the same
  // as for a size that does not parse.
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s <output.cpp> <size>...\n", argv[0]);
    return 2;
  }
  QByteArray source =
      "// Written by programicon_painter.\n"
      "#include \"controls/programicon_table.h\"\n\n"
      "namespace varelune::controls {\nnamespace {\n";
  QByteArray table = "const PaintedIcon kPaintedIcons[] = {\n";
  for (int i = 2; i < argc; ++i) {
    // toInt gives 0 for text that is not a number, so such text fails the same check as zero and
    // negative sizes.
    const int size = QByteArray(argv[i]).toInt();
    if (size <= 0) {
      std::fprintf(stderr, "not a size: %s\n", argv[i]);
      return 2;
    }
    const QImage image = varelune::controls::paintProgramIcon(size);
    const QByteArray name = "kIcon" + QByteArray::number(size);
    source += "alignas(4) const unsigned char " + name + "[] = {";
    for (int y = 0; y < size; ++y) {
      const auto *row = reinterpret_cast<const unsigned char *>(image.constScanLine(y));
      // A 32-bit row is already a multiple of 4 bytes, so rows carry no padding. The bytes written
      // therefore match the stride of size times 4 that programIcon reads them with. The offset
      // counted across rows starts a new source line every 16 values, that is every 4 pixels.
      for (int x = 0; x < size * 4; ++x)
        source += ((x + y * size * 4) % 16 == 0 ? "\n   " : "") + QByteArray(" ") +
                  QByteArray::number(row[x]) + ',';
    }
    source += "\n};\n";
    table += "    {" + QByteArray::number(size) + ", " + name + "},\n";
  }
  // The count is the number of size arguments. Each one has passed the check by now, because a bad
  // size ends the run before this point.
  source += "}  // namespace\n\n" + table +
            "};\nconst int kPaintedIconCount = " + QByteArray::number(argc - 2) +
            ";\n\n}  // namespace varelune::controls\n";
  QFile out(QString::fromLocal8Bit(argv[1]));
  // A write shorter than the source is reported like a failed open, with status 1.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(source) != source.size()) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
