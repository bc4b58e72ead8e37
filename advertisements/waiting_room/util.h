// The address of the waiting-room media page: the web page that plays a
// waiting-room video, kept once for the process while the library is loaded.
#ifndef ADVERTISEMENTS_WAITING_ROOM_UTIL_H_
#define ADVERTISEMENTS_WAITING_ROOM_UTIL_H_

#include <cstdint>
#include <string>

namespace advertisements {

// Replaces the stored address when the host's address check accepts `url`;
// otherwise logs an error and keeps the stored one. UI thread.
void SetWaitingRoomMediaUrl(const std::string& url);

// A copy of the stored address; before any accepted set, the default page
// on the build's media host, which lives in constant data, so that readers
// on any thread need no store made first. An accepted address is kept until
// the library is unloaded.
std::string GetWaitingRoomMediaUrl();

// The page address that plays `video_material` for one advertisement: the
// stored address, then "?url=", "?id=" and "&task_id=" with their values, in
// that order and with those separators, which is what the page parses.
// Each value is percent-encoded except for the unreserved characters, so
// that no '?', '=', '&', '#' or other reserved character of a material
// address can add a parameter to the page's query or cut it short.
// "" when `video_material` is empty: there is nothing to play.
std::string MakeWaitingRoomMediaPageUrl(const std::string& video_material,
                                        int64_t id, int64_t task_id);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_WAITING_ROOM_UTIL_H_
