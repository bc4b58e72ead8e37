// Any bytes as a resource package's "waiting_room_config.json", read by the
// advertisement model after a waiting-room advertisement is cached, and as
// the "web_url_info" configuration text. Whatever the file names, a path
// taken into the cache is an existing file inside the package, also once
// its symbolic links are followed; whatever the
// configuration holds, the media page address stays one the host accepts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "advertisements/inmeeting_model/inmeeting_advertisements_model.h"
#include "advertisements/waiting_room/util.h"
#include "base/variant/variant.h"
#include "host/base/log_control.h"
#include "host/common/business_report_control.h"
#include "util/file.h"
#include "zorvan_common/utils/web.h"
#include "zorvansdk/configure_value_delegate.h"

namespace {

using base::variant::Variant;

constexpr char kAnswer[] =
    R"({"bm_id":40,"banner_id":1,)"
    R"("waiting_room_config":{"items":{"waiting_room_material_id":"pkg"}}})";

std::string g_root;
std::string g_package;
advertisements::InmeetingAdvertisementsModel* g_model = nullptr;

void WriteFile(const std::string& path, const char* data, size_t size) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

// A package with files inside it, a file next to it that no name may reach,
// and links inside that lead out of it or stay in.
void MakePackage() {
  char dir[] = "/tmp/wait_room_config_fuzzer.XXXXXX";
  if (!mkdtemp(dir)) abort();
  g_root = dir;
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(g_root, ignored);
  });
  g_package = g_root + "/pkg";
  if (!util::file::EnsureDirExist(g_package + "/sub")) abort();
  for (const char* name : {"/pkg/pic.png", "/pkg/sub/v.mp4", "/outside.png"}) {
    WriteFile(g_root + name, "x", 1);
  }
  std::error_code error;
  std::filesystem::create_symlink("../outside.png", g_package + "/out.png", error);
  if (error) abort();
  std::filesystem::create_symlink("sub/v.mp4", g_package + "/in.mp4", error);
  if (error) abort();
  std::filesystem::create_directory_symlink("..", g_package + "/up", error);
  if (error) abort();
}

bool ResolvesInsideThePackage(const std::string& path) {
  std::error_code error;
  const std::filesystem::path root =
      std::filesystem::canonical(g_package, error);
  if (error) return false;
  const std::filesystem::path file = std::filesystem::canonical(path, error);
  if (error) return false;
  const std::string prefix = root.string() + "/";
  return file.string().compare(0, prefix.size(), prefix) == 0;
}

bool HasParentStep(const std::string& relative) {
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    if (relative.compare(start, end - start, "..") == 0 && end - start == 2) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

void CheckTaken(const Variant& cache, const char* key) {
  const Variant* value = cache.Get(key);
  if (!value) return;
  const std::string& path = value->AsString();
  const std::string prefix = g_package + "/";
  if (path.compare(0, prefix.size(), prefix) != 0) abort();
  const std::string relative = path.substr(prefix.size());
  if (relative.empty() || relative.front() == '/') abort();
  if (HasParentStep(relative)) abort();
  if (path.find('\0') != std::string::npos) abort();
  if (!util::file::IsFileExist(path)) abort();
  if (!ResolvesInsideThePackage(path)) abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Log lines are still composed, so that their code is fuzzed too, but go
  // nowhere.
  base::log::SetLogLevel(6);
  base::log::SetLogSink([](base::log::LogRecord&&) {});
  MakePackage();
  g_model = new advertisements::InmeetingAdvertisementsModel();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  WriteFile(g_package + "/waiting_room_config.json", bytes, size);
  g_model->OnResponseQueryAdByBizIdComplete(true, "ok", kAnswer);
  g_model->OnDynamicResUpdateComplete(0, g_package.c_str(), "pkg", "1");
  Variant cache;
  g_model->Call(advertisements::kInvokeCallFunGetWaitRoomAdInfo, nullptr,
                &cache);
  if (!cache.IsMap()) abort();
  CheckTaken(cache, "res_waiting_room_picture_material");
  CheckTaken(cache, "res_waiting_room_video_material");
  host::business_report::Reset();

  const std::string configure(bytes, size);
  zorvansdk::ConfigureValueState state =
      zorvansdk::kConfigureValueStateUpdated;
  zorvansdk::IConfigureValueDelegate* receiver = g_model;
  receiver->OnConfigureChange("web_url_info", configure.c_str(), "1", state);
  if (!zorvan_common::utils::web::IsUrlValid(
          advertisements::GetWaitingRoomMediaUrl())) {
    abort();
  }
  return 0;
}
