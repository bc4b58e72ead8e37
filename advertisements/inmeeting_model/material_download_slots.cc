/*
 * Bookkeeping for picture downloads: a download's file path comes from the MD5 of its address, and
 * a finished address is matched back to records by string equality, either to fill in local paths
 * or to take a waiting record off the queue.
 */
#include "advertisements/inmeeting_model/material_download_slots.h"

#include "util/crypto.h"
#include "util/file.h"

namespace advertisements {

std::string MaterialFilePath(const std::string& dir, const std::string& url) {
  return util::file::MakeFilePath(dir,
                                  util::crypto::Md5(url.data(), url.size()));
}

bool HasDownloadAddress(const AdvertisementDataInfo& record) {
  return !record.easter_egg_material_url.empty() ||
         !record.easter_egg_pendant_url.empty();
}

std::vector<std::string> WriteLocalPath(std::vector<AdvertisementDataInfo>* records,
                                        const PictureMembers& picture,
                                        const std::string& url,
                                        const std::string& path) {
  std::vector<std::string> updated;
  for (AdvertisementDataInfo& record : *records) {
    // Every record sharing the address is written, not just the first: two records with the same
    // pendant address both get `path`, and both task ids are returned.
    if (record.*picture.url != url) continue;
    record.*picture.local_path = path;
    updated.push_back(record.task_id);
  }
  return updated;
}

std::optional<AdvertisementIds> TakeQueuedRecord(
    std::vector<AdvertisementDataInfo>* queue, const std::string& url) {
  for (auto it = queue->begin(); it != queue->end(); ++it) {
    if (it->easter_egg_material_url != url &&
        it->easter_egg_pendant_url != url) {
      continue;
    }
    AdvertisementIds ids{it->task_id, it->material_id};
    // The ids are copied before erase, which invalidates `it`, so the loop returns at once.
    queue->erase(it);
    return ids;
  }
  return std::nullopt;
}

}  // namespace advertisements
