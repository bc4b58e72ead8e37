#include "host/klui/content_measure.h"

#include <QFont>
#include <QByteArray>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QSize>
#include <QString>
#include <QUrl>

#include "host/qtkit/local_source.h"
#include "host/qtkit/recent_cache.h"
#include "vetting/picture_file.h"
#include "vetting/picture_vetting.h"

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

// What the layout learnt of a picture's size: of a fetched one by its
// address, of a local file by its path and the file as it was then, so
// that a file changed in place (a new size, modification time or inode) is
// read again.
struct KnownSize {
  std::string source;
  bool local = false;
  vetting::FileStamp stamp;
  // A local file may be no picture: that is learnt too.
  bool has_size = true;
  ContentSize size;
};

// For every canvas of the process; only the UI thread lays out. A banner
// whose addresses keep changing learns new ones without end: the oldest
// go, and a canvas tells again the sizes of the pictures it still uses.
constexpr qint64 kMaxKnownSizeBytes = 256 * 1024;

host::qtkit::RecentCache<KnownSize>& KnownSizes() {
  static auto* sizes =
      new host::qtkit::RecentCache<KnownSize>(kMaxFetchedPictureSizes, kMaxKnownSizeBytes);
  return *sizes;
}

KnownSize* FindFetchedSize(const std::string& source) {
  return KnownSizes().Find(
      [&](const KnownSize& known) { return !known.local && known.source == source; });
}

bool Tell(bool has_size, const ContentSize& found, ContentSize* size) {
  if (has_size && size) *size = found;
  return has_size;
}

bool PictureSize(host::qtkit::OpenedPicture* picture, ContentSize* size) {
  const QSize found = picture->reader()->size();
  if (!found.isValid() || found.isEmpty()) return false;
  *size = ContentSize{static_cast<double>(found.width()), static_cast<double>(found.height())};
  return true;
}

// A layout measures at every pass: the file is looked at each time, through
// what was opened, and read only when it is not the one measured before.
bool LocalFileSize(const QString& path, ContentSize* size) {
  vetting::OpenedFile file;
  if (!file.Open(path, vetting::kMaxPictureBytes, nullptr)) return false;
  const std::string key = path.toStdString();
  if (const KnownSize* known = KnownSizes().Find([&](const KnownSize& known) {
        return known.local && known.source == key && known.stamp == file.stamp();
      }))
    return Tell(known->has_size, known->size, size);
  KnownSize learnt;
  learnt.source = key;
  learnt.local = true;
  learnt.stamp = file.stamp();
  QByteArray bytes;
  host::qtkit::OpenedPicture picture;
  learnt.has_size = file.Read(&bytes, nullptr) && picture.OpenBytes(bytes, nullptr) &&
                    PictureSize(&picture, &learnt.size);
  // What the file held before is of no more use.
  KnownSizes().RemoveIf([&](const KnownSize& known) { return known.local && known.source == key; });
  KnownSizes().Keep(learnt, static_cast<qint64>(key.size()));
  return Tell(learnt.has_size, learnt.size, size);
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
    const KnownSize* known = FindFetchedSize(source);
    if (!known) return false;
    if (size) *size = known->size;
    return true;
  }
  ContentSize found;
  // The program's own resources are in memory, read as they are.
  if (path.startsWith(QLatin1Char(':'))) {
    host::qtkit::OpenedPicture picture;
    return Tell(picture.OpenFile(path, nullptr) && PictureSize(&picture, &found), found, size);
  }
  return LocalFileSize(path, size);
}

void RememberPictureSize(const std::string& source, const ContentSize& size) {
  if (source.empty() || size.width <= 0.0 || size.height <= 0.0) return;
  if (KnownSize* known = FindFetchedSize(source)) {
    known->size = size;
    return;
  }
  KnownSize fetched;
  fetched.source = source;
  fetched.size = size;
  KnownSizes().Keep(fetched, static_cast<qint64>(source.size()));
}

void ForgetPictureSizes() { KnownSizes().Clear(); }

}  // namespace klui
