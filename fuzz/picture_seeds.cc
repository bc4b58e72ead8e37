// Writes the picture fuzzer's seeds into the folder it is given: a few
// small PNG, JPEG and GIF files, made here so that nothing is fetched.
#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageWriter>
#include <QString>

#include <cstdio>

namespace {

QByteArray Written(const QImage& image, const char* format, bool progressive) {
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, format);
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  return buffer.data();
}

// Two 2 x 2 frames on a 4 x 4 screen, each one colour, 100 ms apart.
QByteArray Gif() {
  QByteArray gif("GIF89a\x04\x00\x04\x00\x80\x00\x00", 13);
  gif.append("\xFF\x00\x00\x00\x00\xFF", 6);
  gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (int i = 0; i < 2; ++i) {
    gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
    gif.append(i ? "\x2C\x02\x00\x02\x00\x02\x00\x02\x00\x00"
                 : "\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00",
               10);
    // Four pixels of colour i, coded with 2-bit codes.
    gif.append(i ? "\x02\x02\x8C\x53\x00" : "\x02\x02\x84\x51\x00", 5);
  }
  gif.append('\x3B');
  return gif;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: picture_seeds FOLDER\n");
    return 2;
  }
  const QDir dir(QString::fromLocal8Bit(argv[1]));
  if (!dir.mkpath(".")) return 1;
  QImage image(12, 8, QImage::Format_ARGB32);
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(x * 20, y * 30, 90, 200));
  }
  QImage text = image;
  text.setText("Comment", "a text kept beside the picture");
  const struct {
    const char* name;
    QByteArray bytes;
  } seeds[] = {
      {"rgba.png", Written(image, "png", false)},
      {"text.png", Written(text, "png", false)},
      {"baseline.jpg", Written(image.convertToFormat(QImage::Format_RGB32), "jpeg", false)},
      {"progressive.jpg", Written(image.convertToFormat(QImage::Format_Grayscale8), "jpeg", true)},
      {"frames.gif", Gif()},
  };
  for (const auto& seed : seeds) {
    QFile file(dir.filePath(seed.name));
    if (seed.bytes.isEmpty() || !file.open(QIODevice::WriteOnly) ||
        file.write(seed.bytes) != seed.bytes.size()) {
      return 1;
    }
  }
  return 0;
}
