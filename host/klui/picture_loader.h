// The pictures a declarative canvas draws, by source: local files and Qt
// resources are read at once, loopback http(s) addresses are fetched and
// decoded off the UI thread, and any other address is refused at once,
// without a name lookup. The host's
// own drawables ("host:" sources) are drawn here. A picture that is
// missing, is no picture or is too large simply has none: the view shows
// its placeholder. Once told which sources its canvas uses, the loader
// keeps their pictures and a few others, and lets the rest go.
#ifndef HOST_KLUI_PICTURE_LOADER_H_
#define HOST_KLUI_PICTURE_LOADER_H_

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <QImage>

#include "host/klui/placed_picture.h"
#include "host/qtkit/recent_cache.h"

namespace host {
namespace qtkit {
class ImageFetch;
}  // namespace qtkit
}  // namespace host

namespace klui {

class PictureLoader {
 public:
  // Pictures of sources no longer in use are kept besides, newest last, so
  // that a view that shows one again soon finds it: at most this many,
  // holding at most this many bytes of pixels.
  static constexpr size_t kMaxKept = 16;
  static constexpr qint64 kMaxKeptBytes = 8LL * 1024 * 1024;

  // `on_loaded` runs (from the event loop) when a fetched picture arrives,
  // decoded.
  explicit PictureLoader(std::function<void()> on_loaded);
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;
  // Cancels the fetches still running.
  ~PictureLoader();

  // The picture of the source; null while a fetch runs and when there is
  // none. The first call for a loopback address starts its fetch. The
  // picture stays good until the next UseOnly.
  const QImage* Picture(const std::string& source);
  // Fetches and decodes still running.
  int loading() const;

  // The sources the canvas's views use now. The pictures of every other go
  // to the few kept besides, and those past the bound are let go, along
  // with what Picture and Placed gave of them: never during a paint.
  // Pictures still on their way stay until they arrive. The sizes of the
  // fetched pictures in use are remembered again for the layout, which
  // forgets the oldest it learnt.
  void UseOnly(const std::set<std::string>& sources);

  // While the source is being fetched: its picture is to be drawn for the
  // placing too, along with its decoding.
  void WantPlaced(const std::string& source, const Placing& placing);
  // The source's picture as drawn for the placing, when it was drawn so
  // with its decoding; null otherwise.
  const PlacedPicture* Placed(const std::string& source, const Placing& placing) const;

  // The host drawable of a "host:" source; null for an unknown name.
  static QImage HostPicture(const std::string& name);

 private:
  struct Entry;
  struct Kept {
    std::string source;
    std::unique_ptr<Entry> entry;
  };
  using Entries = std::map<std::string, std::unique_ptr<Entry>>;

  // The kept entry of the source back in use; end() when none is kept.
  Entries::iterator TakeKept(const std::string& source);
  void Fetched(const std::string& source, bool ok, const QByteArray& body);
  void Decoded(const std::string& source, const QImage& image,
               std::vector<PlacedPicture> placed);

  std::function<void()> on_loaded_;
  // In use, or on their way.
  Entries entries_;
  // Made where an entry is whole.
  host::qtkit::RecentCache<Kept> kept_;
  int loading_ = 0;
  // Decodes under way hold it weakly: what they bring back after the
  // loader went reaches nothing.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace klui

#endif  // HOST_KLUI_PICTURE_LOADER_H_
