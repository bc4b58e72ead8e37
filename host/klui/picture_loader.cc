#include "host/klui/picture_loader.h"

#include <QPainter>
#include <QPainterPath>
#include <QString>
#include <QUrl>

#include <algorithm>
#include <functional>
#include <utility>

#include "host/common/run_observer.h"
#include "host/common/ui_thread.h"
#include "host/klui/content_measure.h"
#include "host/qtkit/image_fetch.h"
#include "host/qtkit/local_source.h"

namespace klui {

struct PictureLoader::Entry {
  QImage image;
  std::unique_ptr<host::qtkit::ImageFetch> fetch;
  // Asked for while the picture was on its way; drawn with its decoding.
  std::vector<Placing> wanted;
  std::vector<PlacedPicture> placed;
  // Fetching or decoding: its end looks the entry up.
  bool arriving = false;
  // Came from an address, so the layout knows its size from here alone.
  bool fetched = false;
};

namespace {

constexpr char kHostPrefix[] = "host:";
// A view is shown in one place at a time; a few more cover a layout that
// moved it while its picture was on its way.
constexpr size_t kMaxPlacings = 4;

QImage Blank(int width, int height) {
  QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  return image;
}

// A chevron pointing to the end, drawn in black: it is meant to be tinted.
QImage DetailArrow() {
  QImage image = Blank(8, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.drawPolyline(QPolygonF({QPointF(2.0, 4.5), QPointF(5.5, 8.0), QPointF(2.0, 11.5)}));
  return image;
}

// A cross; the active form sits on a light round plate.
QImage CloseIcon(bool active) {
  QImage image = Blank(16, 16);
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  if (active) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1F, 0x23, 0x29, 0x33));
    p.drawEllipse(QRectF(0.5, 0.5, 15.0, 15.0));
  }
  p.setPen(QPen(active ? QColor(0x1F, 0x23, 0x29) : QColor(0x8F, 0x95, 0x9E), 1.5,
                Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(5.0, 5.0), QPointF(11.0, 11.0));
  p.drawLine(QPointF(11.0, 5.0), QPointF(5.0, 11.0));
  return image;
}

qint64 PixelBytes(const QImage& picture, const std::vector<PlacedPicture>& placed) {
  qint64 bytes = picture.sizeInBytes();
  for (const PlacedPicture& one : placed) bytes += one.image.sizeInBytes();
  return bytes;
}

// Kept premultiplied, the form the painter blends in: a straight-alpha
// picture would be premultiplied again, pixel by pixel, at every paint that
// scales it.
QImage ForPainting(QImage image) {
  if (image.format() != QImage::Format_ARGB32) return image;
  return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

PictureLoader::PictureLoader(std::function<void()> on_loaded)
    : on_loaded_(std::move(on_loaded)), kept_(kMaxKept, kMaxKeptBytes) {}

PictureLoader::~PictureLoader() = default;

QImage PictureLoader::HostPicture(const std::string& name) {
  // Drawn once: every canvas of the process shows the same ones.
  static const QImage* const arrow = new QImage(DetailArrow());
  static const QImage* const close = new QImage(CloseIcon(false));
  static const QImage* const close_active = new QImage(CloseIcon(true));
  if (name == "detail_arrow") return *arrow;
  if (name == "close") return *close;
  if (name == "close_active") return *close_active;
  return QImage();
}

const QImage* PictureLoader::Picture(const std::string& source) {
  if (source.empty()) return nullptr;
  auto it = entries_.find(source);
  if (it == entries_.end()) it = TakeKept(source);
  if (it == entries_.end()) {
    auto entry = std::make_unique<Entry>();
    if (source.rfind(kHostPrefix, 0) == 0) {
      entry->image = HostPicture(source.substr(sizeof(kHostPrefix) - 1));
    } else {
      const host::qtkit::Source where =
          host::qtkit::ClassifySource(QString::fromStdString(source));
      if (where.kind == host::qtkit::Source::kLocal) {
        entry->image = ForPainting(host::qtkit::DecodeImageFile(where.path, nullptr));
      } else if (where.kind == host::qtkit::Source::kLoopback) {
        entry->fetch = std::make_unique<host::qtkit::ImageFetch>(
            where.url, [this, source](bool ok, const QByteArray& body, const QString&) {
              Fetched(source, ok, body);
            });
        entry->arriving = true;
        ++loading_;
      }
    }
    it = entries_.emplace(source, std::move(entry)).first;
    if (it->second->fetch) it->second->fetch->Start();
  }
  return it->second->image.isNull() ? nullptr : &it->second->image;
}

int PictureLoader::loading() const { return loading_; }

PictureLoader::Entries::iterator PictureLoader::TakeKept(const std::string& source) {
  Kept* kept = kept_.Find([&](const Kept& one) { return one.source == source; });
  if (!kept) return entries_.end();
  // The entry itself moves: what it gave stays where it was.
  auto it = entries_.emplace(source, std::move(kept->entry)).first;
  kept_.RemoveIf([&](const Kept& one) { return one.source == source; });
  return it;
}

void PictureLoader::UseOnly(const std::set<std::string>& sources) {
  for (const std::string& source : sources) {
    if (!entries_.count(source)) TakeKept(source);
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& entry = *it->second;
    if (sources.count(it->first)) {
      // Other canvases' pictures may have pushed its size out.
      if (entry.fetched && !entry.image.isNull()) {
        RememberPictureSize(it->first, ContentSize{static_cast<double>(entry.image.width()),
                                                   static_cast<double>(entry.image.height())});
      }
      ++it;
    } else if (entry.arriving) {
      ++it;
    } else {
      const qint64 bytes = PixelBytes(entry.image, entry.placed);
      kept_.Keep(Kept{it->first, std::move(it->second)}, bytes);
      it = entries_.erase(it);
    }
  }
}

void PictureLoader::WantPlaced(const std::string& source, const Placing& placing) {
  auto it = entries_.find(source);
  if (it == entries_.end() || !it->second->fetch) return;
  std::vector<Placing>& wanted = it->second->wanted;
  if (wanted.size() >= kMaxPlacings ||
      std::find(wanted.begin(), wanted.end(), placing) != wanted.end()) {
    return;
  }
  wanted.push_back(placing);
}

const PlacedPicture* PictureLoader::Placed(const std::string& source,
                                           const Placing& placing) const {
  auto it = entries_.find(source);
  if (it == entries_.end()) return nullptr;
  for (const PlacedPicture& placed : it->second->placed) {
    if (placed.placing == placing) return &placed;
  }
  return nullptr;
}

void PictureLoader::Fetched(const std::string& fetched, bool ok, const QByteArray& body) {
  const std::string source = fetched;
  auto it = entries_.find(source);
  if (it == entries_.end()) return;
  // A fetch may go inside its own end callback.
  it->second->fetch.reset();
  std::vector<Placing> wanted = std::move(it->second->wanted);
  if (!ok) {
    Decoded(source, QImage(), {});
    return;
  }
  // Decoding a large picture, and scaling it to where it is shown, would
  // hold the UI thread for a paint or more.
  std::weak_ptr<int> alive = alive_;
  host::ui_thread::RunOffUiThread(
      [this, alive, source, body, wanted]() -> std::function<void()> {
        const QImage image = ForPainting(host::qtkit::DecodeImage(body, nullptr));
        std::vector<PlacedPicture> placed;
        if (!image.isNull()) {
          for (const Placing& placing : wanted) placed.push_back(Place(image, placing));
        }
        return [this, alive, source, image, placed = std::move(placed)]() mutable {
          if (alive.expired()) return;
          const host::ScopedRun run(host::RunObserver::Source::kPostedTask,
                                    on_loaded_.target_type());
          Decoded(source, image, std::move(placed));
        };
      });
}

void PictureLoader::Decoded(const std::string& source, const QImage& image,
                            std::vector<PlacedPicture> placed) {
  auto it = entries_.find(source);
  if (it == entries_.end()) return;
  --loading_;
  it->second->arriving = false;
  it->second->fetched = true;
  it->second->image = image;
  it->second->placed = std::move(placed);
  if (!image.isNull()) {
    RememberPictureSize(source, ContentSize{static_cast<double>(image.width()),
                                            static_cast<double>(image.height())});
  }
  if (on_loaded_) on_loaded_();
}

}  // namespace klui
