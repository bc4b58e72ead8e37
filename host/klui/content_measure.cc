#include "host/klui/content_measure.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSize>
#include <QString>
#include <QUrl>

#include "host/qtkit/local_source.h"
#include "host/qtkit/recent_cache.h"

namespace klui {

namespace {

// CSS weights in hundreds to Qt's scale.
int QtWeight(int css_weight) {
  static const int kQt[] = {QFont::Thin,     QFont::ExtraLight, QFont::Light,
                            QFont::Normal,   QFont::Medium,     QFont::DemiBold,
                            QFont::Bold,     QFont::ExtraBold,  QFont::Black};
  int index = (css_weight + 50) / 100 - 1;
  if (index < 0) index = 0;
  if (index > 8) index = 8;
  return kQt[index];
}

// The local file or resource a source names; empty for anything else.
QString LocalPicture(const std::string& source) {
  const QString text = QString::fromStdString(source);
  if (text.isEmpty()) return QString();
  if (text.startsWith(":/")) return text;
  if (text.startsWith("qrc:")) return ":" + QUrl(text).path();
  if (text.startsWith("file:")) return QUrl(text).toLocalFile();
  if (text.startsWith("/")) return text;
  return QString();
}

struct FetchedSize {
  std::string source;
  ContentSize size;
};

// Sizes of fetched pictures by address, for every canvas of the process;
// only the UI thread lays out. A banner whose addresses keep changing
// learns new ones without end: the oldest go, and a canvas tells again the
// sizes of the pictures it still uses.
constexpr qint64 kMaxFetchedSizeBytes = 256 * 1024;

host::qtkit::RecentCache<FetchedSize>& FetchedSizes() {
  static auto* sizes =
      new host::qtkit::RecentCache<FetchedSize>(kMaxFetchedPictureSizes, kMaxFetchedSizeBytes);
  return *sizes;
}

FetchedSize* FindFetchedSize(const std::string& source) {
  return FetchedSizes().Find([&](const FetchedSize& known) { return known.source == source; });
}

}  // namespace

QFont TextFont(double pixel_size, int weight) {
  if (pixel_size <= 0.0) pixel_size = 12.0;
  QFont font;
  font.setPixelSize(static_cast<int>(pixel_size + 0.5));
  font.setWeight(QtWeight(weight));
  return font;
}

ContentSize MeasureText(const std::string& text, double pixel_size, int weight) {
  if (pixel_size <= 0.0) pixel_size = 12.0;
  const QString qtext = QString::fromStdString(text);
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    return ContentSize{qtext.toUcs4().size() * pixel_size * 0.6, pixel_size * 1.2};
  }
  const QFontMetricsF metrics(TextFont(pixel_size, weight));
  return ContentSize{metrics.horizontalAdvance(qtext), metrics.height()};
}

bool ImageSourceSize(const std::string& source, ContentSize* size) {
  const QString path = LocalPicture(source);
  if (path.isEmpty()) {
    const FetchedSize* known = FindFetchedSize(source);
    if (!known) return false;
    if (size) *size = known->size;
    return true;
  }
  host::qtkit::OpenedPicture picture;
  if (!picture.OpenFile(path, nullptr)) return false;
  const QSize found = picture.reader()->size();
  if (!found.isValid() || found.isEmpty()) return false;
  if (size) *size = ContentSize{static_cast<double>(found.width()),
                                static_cast<double>(found.height())};
  return true;
}

void RememberPictureSize(const std::string& source, const ContentSize& size) {
  if (source.empty() || size.width <= 0.0 || size.height <= 0.0) return;
  if (FetchedSize* known = FindFetchedSize(source)) {
    known->size = size;
    return;
  }
  FetchedSizes().Keep(FetchedSize{source, size}, static_cast<qint64>(source.size()));
}

void ForgetPictureSizes() { FetchedSizes().Clear(); }

}  // namespace klui
