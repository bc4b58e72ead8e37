// The bookkeeping of the material downloads: the two slots in flight, the
// file a picture address lands in, and the queue of advertisements waiting
// for their pictures. Nothing here logs; the model's unit writes the lines.
#ifndef ADVERTISEMENTS_INMEETING_MODEL_MATERIAL_DOWNLOAD_SLOTS_H_
#define ADVERTISEMENTS_INMEETING_MODEL_MATERIAL_DOWNLOAD_SLOTS_H_

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "advertisements/inmeeting_model/advertisement_data_info.h"

namespace advertisements {

// One picture download of the advertisement in flight.
struct DownloadSlot {
  // "" while nothing is in flight.
  std::string url;
  std::string fmt;

  bool busy() const { return !url.empty(); }
  void Clear() {
    url.clear();
    fmt.clear();
  }
  // A "qmv" material counts as downloaded whatever the service says.
  bool Succeeded(int32_t code) const { return fmt == "qmv" || code == 0; }
};

// Which picture of a record: the slot's address and local-path fields.
struct PictureMembers {
  std::string AdvertisementDataInfo::*url;
  std::string AdvertisementDataInfo::*local_path;
};
inline constexpr PictureMembers kMaterialPicture{
    &AdvertisementDataInfo::easter_egg_material_url,
    &AdvertisementDataInfo::easter_egg_material_local_path};
inline constexpr PictureMembers kPendantPicture{
    &AdvertisementDataInfo::easter_egg_pendant_url,
    &AdvertisementDataInfo::easter_egg_pendant_local_path};

// The file `url` downloads into: the MD5 of the address, in `dir`. One
// address always names one file.
std::string MaterialFilePath(const std::string& dir, const std::string& url);

// A record with neither address would never leave the queue.
bool HasDownloadAddress(const AdvertisementDataInfo& record);

// Writes `path` into the picture's local path of every record whose address
// is `url`; the task ids of the records written, in list order.
std::vector<std::string> WriteLocalPath(std::vector<AdvertisementDataInfo>* records,
                                        const PictureMembers& picture,
                                        const std::string& url,
                                        const std::string& path);

struct AdvertisementIds {
  std::string task_id;
  std::string material_id;
};

// Erases the first queued record, from the front, with `url` as either of
// its addresses; its ids, or none when no record has it.
std::optional<AdvertisementIds> TakeQueuedRecord(
    std::vector<AdvertisementDataInfo>* queue, const std::string& url);

}  // namespace advertisements

#endif  // ADVERTISEMENTS_INMEETING_MODEL_MATERIAL_DOWNLOAD_SLOTS_H_
