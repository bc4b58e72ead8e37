// One picture or page fetched from a loopback http(s) address, bounded in
// size. The end is told once, from the event loop; destroying the fetch
// cancels it untold.
#ifndef HOST_QTKIT_IMAGE_FETCH_H_
#define HOST_QTKIT_IMAGE_FETCH_H_

#include <functional>
#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>

namespace host {
namespace download {
class HttpFetch;
}  // namespace download

namespace qtkit {

class ImageFetch {
 public:
  // ok with the whole body, or !ok with why.
  using EndCallback =
      std::function<void(bool ok, const QByteArray& body, const QString& failure)>;

  ImageFetch(const QUrl& url, EndCallback on_end);
  ImageFetch(const ImageFetch&) = delete;
  ImageFetch& operator=(const ImageFetch&) = delete;
  ~ImageFetch();

  void Start();

 private:
  void End(bool ok, const QString& failure);

  std::unique_ptr<download::HttpFetch> fetch_;
  // Context of the posted end: it goes with the fetch.
  std::unique_ptr<QObject> context_;
  EndCallback on_end_;
  QByteArray body_;
  bool ended_ = false;
};

}  // namespace qtkit
}  // namespace host

#endif  // HOST_QTKIT_IMAGE_FETCH_H_
