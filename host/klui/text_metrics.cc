#include "host/klui/text_metrics.h"

#include <QCoreApplication>
#include <QFontMetricsF>

namespace klui {

namespace {

// A canvas whose texts keep changing forgets the old ones.
constexpr size_t kMaxRemembered = 256;

template <class Map>
void MakeRoom(Map* map) {
  if (map->size() >= kMaxRemembered) map->clear();
}

}  // namespace

TextMetrics& TextMetrics::Shared() {
  // Never destroyed: its texts would outlive the application at exit.
  static TextMetrics* const metrics = new TextMetrics;
  return *metrics;
}

void TextMetrics::Forget() {
  sizes_.clear();
  elided_.clear();
}

void TextMetrics::FollowApplicationFont() {
  // A default font is the application's, shared: the same one compares at
  // once. Sizes in pixels do not depend on the screen's resolution.
  const QFont font;
  const void* const application = QCoreApplication::instance();
  if (application == application_ && font == application_font_) return;
  Forget();
  application_ = application;
  application_font_ = font;
}

ContentSize TextMetrics::Measure(const std::string& text, double pixel_size, int weight) {
  FollowApplicationFont();
  const auto key = std::make_tuple(text, pixel_size, weight);
  auto it = sizes_.find(key);
  if (it == sizes_.end()) {
    MakeRoom(&sizes_);
    it = sizes_.emplace(key, MeasureText(text, pixel_size, weight)).first;
  }
  return it->second;
}

QString TextMetrics::Elided(const QString& line, double pixel_size, int weight, double width) {
  FollowApplicationFont();
  const auto key = std::make_tuple(line, pixel_size, weight, width);
  auto it = elided_.find(key);
  if (it == elided_.end()) {
    const QString elided =
        QFontMetricsF(TextFont(pixel_size, weight)).elidedText(line, Qt::ElideRight, width);
    MakeRoom(&elided_);
    it = elided_.emplace(key, elided).first;
  }
  return it->second;
}

}  // namespace klui
