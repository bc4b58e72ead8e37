// Pictures, files and event-loop helpers for the widget kit's tests.
#ifndef TESTS_QTVIEW_KIT_TEST_SUPPORT_H_
#define TESTS_QTVIEW_KIT_TEST_SUPPORT_H_

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include <QByteArray>
#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRegion>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>

#include "tests/qtview/picture_bytes.h"

namespace kit_test {

// Counts the times Qt styles a widget anew.
class StyleChanges : public QObject {
 public:
  explicit StyleChanges(QWidget* widget) { widget->installEventFilter(this); }
  int count() const { return count_; }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::StyleChange) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

// Pictures compiled into the test binary.
inline const char kResourceDot[] = ":/kit_test/dot.png";  // 8 x 8 blue
inline const char kResourcePage[] = ":/kit_test/page.html";

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QString WritePng(const QTemporaryDir& dir, const QString& name,
                        const QSize& size, const QColor& color) {
  QImage image(size, QImage::Format_ARGB32);
  image.fill(color);
  const QString path = dir.filePath(name);
  image.save(path, "PNG");
  return path;
}

inline QByteArray PngBytes(const QSize& size, const QColor& color) {
  QTemporaryDir dir;
  QFile file(WritePng(dir, "p.png", size, color));
  file.open(QIODevice::ReadOnly);
  return file.readAll();
}

inline uint32_t Crc32(const QByteArray& bytes) {
  uint32_t crc = 0xFFFFFFFFu;
  for (char c : bytes) {
    crc ^= static_cast<uint8_t>(c);
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A well-formed PNG whose header claims width x height; its pixel data is
// a few bytes only, so nothing but the header can be trusted.
inline QByteArray PngClaiming(uint32_t width, uint32_t height) {
  QByteArray bytes = PngBytes(QSize(1, 1), Qt::red);
  // Signature (8), length (4), "IHDR" (4), then width and height.
  QByteArray ihdr = bytes.mid(12, 17);
  qToBigEndian(width, reinterpret_cast<uchar*>(ihdr.data()) + 4);
  qToBigEndian(height, reinterpret_cast<uchar*>(ihdr.data()) + 8);
  bytes.replace(12, 17, ihdr);
  QByteArray crc(4, '\0');
  qToBigEndian(Crc32(ihdr), reinterpret_cast<uchar*>(crc.data()));
  bytes.replace(29, 4, crc);
  return bytes;
}

// A GIF of `frames` one-pixel frames, 100 ms each, on a logical screen of
// screen_width x screen_height, looping forever.
inline QByteArray Gif(int frames, int screen_width = 1, int screen_height = 1) {
  QByteArray gif("GIF89a");
  auto le16 = [&gif](int v) {
    gif.append(static_cast<char>(v & 0xFF));
    gif.append(static_cast<char>((v >> 8) & 0xFF));
  };
  le16(screen_width);
  le16(screen_height);
  gif.append("\x80\x00\x00", 3);              // 2-colour table
  gif.append("\xFF\x00\x00\x00\x00\xFF", 6);  // red, blue
  gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
  for (int i = 0; i < frames; ++i) {
    gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // 100 ms
    gif.append("\x2C\x00\x00\x00\x00\x01\x00\x01\x00\x00", 10);
    // Colour index i % 2 (LZW, code size 2).
    gif.append(i % 2 ? "\x02\x02\x4C\x01\x00" : "\x02\x02\x44\x01\x00", 5);
  }
  gif.append('\x3B');
  return gif;
}

// Two 128 x 128 frames asking for `loops` plays (0: for ever): the first
// red, the second one Qt counts but cannot decode: its first code names an
// entry not made yet and its second repeats it, which the decoder takes for
// a broken table within the frame's first byte, so it keeps no part of the
// frame. The vetting's walk counts such codes as the longest strings, and
// lets them through at this size.
inline QByteArray GifWithUndecodableSecondFrame(int loops) {
  QByteArray gif("GIF89a");
  auto le16 = [&gif](int v) {
    gif.append(static_cast<char>(v & 0xFF));
    gif.append(static_cast<char>((v >> 8) & 0xFF));
  };
  constexpr int kSide = 128;
  le16(kSide);
  le16(kSide);
  gif.append("\x80\x00\x00", 3);              // 2-colour table
  gif.append("\xFF\x00\x00\x00\x00\xFF", 6);  // red, blue
  gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01", 16);
  le16(loops);
  gif.append('\0');
  for (int i = 0; i < 2; ++i) {
    gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);  // 100 ms
    gif.append('\x2C');
    le16(0);
    le16(0);
    le16(kSide);
    le16(kSide);
    gif.append('\0');
    // Code size 2, 3-bit codes: 6 then 6, in one byte.
    gif.append(i == 0 ? hostile::GifImageData(2, hostile::LzwCodesGiving(2, kSide * kSide))
                      : QByteArray("\x02\x01\x36\x00", 4));
  }
  gif.append('\x3B');
  return gif;
}

// Runs the event loop until done() or timeout_ms passed.
inline bool PumpUntil(const std::function<bool()>& done, int timeout_ms = 3000) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > timeout_ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

inline void Pump(int turns = 3) {
  for (int i = 0; i < turns; ++i) QCoreApplication::processEvents();
}

inline QColor CentreColour(QWidget* widget) {
  const QImage image = widget->grab().toImage();
  return image.pixelColor(image.width() / 2, image.height() / 2);
}

// An SVG picture: a square of side `side` filled with `fill` (a CSS colour).
inline QString WriteSvg(const QTemporaryDir& dir, const QString& name, int side,
                        const QString& fill) {
  const QString path = dir.filePath(name);
  const QString svg = QStringLiteral(
                          "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" "
                          "viewBox=\"0 0 %1 %1\"><rect x=\"0\" y=\"0\" width=\"%1\" height=\"%1\" "
                          "fill=\"%2\"/></svg>")
                          .arg(side)
                          .arg(fill);
  WriteBytes(path, svg.toUtf8());
  return path;
}

// The widget as painted over `background`.
inline QImage Rendered(QWidget* widget, const QColor& background) {
  QImage image(widget->size(), QImage::Format_ARGB32);
  image.fill(background);
  widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  return image;
}

// The columns [first, last] where some pixel of the rows [top, bottom]
// passes `hit`; first > last when none does.
inline std::pair<int, int> Columns(const QImage& image, int top, int bottom,
                                   const std::function<bool(const QColor&)>& hit) {
  int first = image.width();
  int last = -1;
  for (int x = 0; x < image.width(); ++x) {
    for (int y = std::max(0, top); y <= std::min(bottom, image.height() - 1); ++y) {
      if (!hit(image.pixelColor(x, y))) continue;
      first = std::min(first, x);
      last = std::max(last, x);
      break;
    }
  }
  return {first, last};
}

}  // namespace kit_test

#endif  // TESTS_QTVIEW_KIT_TEST_SUPPORT_H_
