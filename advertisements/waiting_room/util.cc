#include "advertisements/waiting_room/util.h"

#include "advertisements/module/log_writer.h"
#include "zorvan_common/utils/web.h"

#ifndef ADV_WAITING_ROOM_MEDIA_HOST
#error "ADV_WAITING_ROOM_MEDIA_HOST names the media page's web host"
#endif

namespace advertisements {
namespace {

constexpr char kDefaultMediaUrl[] =
    "https://" ADV_WAITING_ROOM_MEDIA_HOST "/v2/waiting-room-video";

// Characters a value keeps as they are: the unreserved ones. Every other
// byte is encoded, so that no character of a value can be read as one of
// the page's own separators.
bool KeepsAsIs(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
      (c >= '0' && c <= '9')) {
    return true;
  }
  return c == '-' || c == '.' || c == '_' || c == '~';
}

std::string PercentEncode(const std::string& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(value.size());
  for (unsigned char c : value) {
    if (KeepsAsIs(c)) {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0f]);
    }
  }
  return out;
}

// The address set last; null while the default holds. A plain pointer is
// never destroyed, so a late reader at process exit still finds a value.
std::string* set_media_url = nullptr;

// Frees the set address when the library is unloaded (or the process
// ends): it is reachable from nowhere else then. A reader after that finds
// the default again.
struct SetMediaUrlRelease {
  ~SetMediaUrlRelease() {
    delete set_media_url;
    set_media_url = nullptr;
  }
} set_media_url_release;

}  // namespace

void SetWaitingRoomMediaUrl(const std::string& url) {
  if (!zorvan_common::utils::web::IsUrlValid(url)) {
    ADV_LOG(1) << "waiting room media url is invalid: url =" << url;
    return;
  }
  ADV_LOG(6) << "waiting room media url::" << url;
  if (set_media_url) {
    *set_media_url = url;
  } else {
    set_media_url = new std::string(url);
  }
}

std::string GetWaitingRoomMediaUrl() {
  return set_media_url ? *set_media_url : std::string(kDefaultMediaUrl);
}

std::string MakeWaitingRoomMediaPageUrl(const std::string& video_material,
                                        int64_t id, int64_t task_id) {
  if (video_material.empty()) return std::string();
  return GetWaitingRoomMediaUrl() + "?url=" + PercentEncode(video_material) +
         "?id=" + std::to_string(id) + "&task_id=" + std::to_string(task_id);
}

}  // namespace advertisements
