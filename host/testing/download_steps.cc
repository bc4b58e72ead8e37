/*
 * Turns the download and package steps of a scenario into plays. Each Read function checks its
 * fields when the scenario is read and reports problems through StepFields. It then returns a
 * lambda that does the work against a StepContext when the step runs, and Kinds maps each step
 * name to its reader. File content is checked by IsContent at read time and written by
 * WriteContent at play time, so package and create_file accept the same three forms. download_mode
 * records in the context's DownloadSteps whether it left manual mode on, which Finish later reads
 * to switch it back off.
 */
#include "host/testing/download_steps.h"

#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <string>
#include <utility>

#include "advertisement_path.h"
#include "host/common/download_control.h"
#include "host/common/dynamic_res_control.h"
#include "host/testing/trace_recorder.h"
#include "util/crypto.h"

namespace host {
namespace testing {
namespace {

using Json = nlohmann::ordered_json;

// A file's content as a step gives it: a text as it is, {"json": value}
// its JSON text, {"copy": NAME} the bytes of a file of the scenario.
bool IsContent(const Json& v) {
  // The copy form must be an object with exactly one key, "copy", holding a string: {"copy": 3}
  // and {"copy": "a", "json": 1} are both refused. The json form accepts any value under its
  // single key.
  const bool copy = v.is_object() && v.size() == 1 && v.contains("copy") &&
                    v.at("copy").is_string();
  const bool json = v.is_object() && v.size() == 1 && v.contains("json");
  return v.is_string() || copy || json;
}

bool WriteContent(StepContext& ctx, const Json& content, const QString& target,
                  const std::string& name) {
  QByteArray bytes;
  // IsContent already passed when the step was read, so an object without "json" here is the copy
  // form and at("copy") finds its key. {"json": {"a": 1}} is written as its compact dump, {"a":1}.
  if (content.is_object() && content.contains("json")) {
    bytes = QByteArray::fromStdString(content.at("json").dump());
  } else if (content.is_object()) {
    const std::string source = content.at("copy").get<std::string>();
    QFile in(QString::fromStdString(ctx.ScenarioFile(source)));
    if (!in.open(QIODevice::ReadOnly)) return ctx.Fail("cannot read " + source);
    bytes = in.readAll();
  } else {
    bytes = QByteArray::fromStdString(content.get<std::string>());
  }
  // Parent directories are made first so that a nested name such as "a/b.txt" can be written. A
  // failure here shows up as the open below failing.
  QDir().mkpath(QFileInfo(target).absolutePath());
  QFile out(target);
  // Truncate replaces an existing file, and a short write counts as a failure just as a failed
  // open does.
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
    return ctx.Fail("cannot write " + name);
  return true;
}

}  // namespace

const std::vector<StepKind>& DownloadSteps::Kinds() {
  // Allocated once and never freed, so the table is still usable during static destruction.
  static const auto* kinds = new std::vector<StepKind>{
      {"download_mode", &ReadDownloadMode},
      {"download_complete", &ReadDownloadComplete},
      {"list_advertisements", &ReadListAdvertisements},
      {"package", &ReadPackage},
      {"package_answer", &ReadPackageAnswer},
      {"package_push", &ReadPackagePush},
      {"create_file", &ReadCreateFile},
  };
  return *kinds;
}

// Switches manual mode off only when the last download_mode step left it on. Clearing the flag
// makes a second Finish do nothing.
void DownloadSteps::Finish() {
  if (manual_downloads_) host::download::SetManualMode(false);
  manual_downloads_ = false;
}

StepPlay DownloadSteps::ReadDownloadMode(StepFields& f) {
  const bool manual = f.Flag("manual");
  return [manual](StepContext& ctx) {
    host::download::SetManualMode(manual);
    ctx.downloads().manual_downloads_ = manual;
    return true;
  };
}

// With "downloads", only the listed trace sequence numbers are completed; without it, every
// pending download is. The code defaults to 0. The result counts only the downloads for which
// Complete reported true.
StepPlay DownloadSteps::ReadDownloadComplete(StepFields& f) {
  const bool listed = f.Has("downloads");
  const std::vector<uint64_t> seqs = f.Numbers("downloads", "download");
  const auto code = static_cast<int32_t>(f.Integer("code", kMinInt32, kMaxInt32, 0));
  return [listed, seqs, code](StepContext& ctx) {
    size_t completed = 0;
    if (listed) {
      // Every one must be held before any completes, so that a step that
      // fails completes none.
      std::vector<int64_t> held;
      for (const auto& record : host::download::Pending()) held.push_back(record.id);
      std::vector<int64_t> ids;
      for (uint64_t seq : seqs) {
        const int64_t id = ctx.trace().DownloadIdOf(seq);
        // An id of 0 means the trace never saw a download with that sequence number start.
        if (id == 0) return ctx.Fail("no download " + std::to_string(seq) + " was started");
        // A repeated entry fails as well: for [3, 3], the second 3 is already in ids and is
        // reported as not held.
        if (std::find(held.begin(), held.end(), id) == held.end() ||
            std::find(ids.begin(), ids.end(), id) != ids.end()) {
          return ctx.Fail("download " + std::to_string(seq) + " is not held");
        }
        ids.push_back(id);
      }
      for (int64_t id : ids) completed += host::download::Complete(id, code) ? 1 : 0;
    } else {
      completed = host::download::CompleteAll(code);
    }
    ctx.Result({{"completed", completed}});
    return true;
  };
}

// Lists every file under the advertisement directory, including hidden files and subdirectories.
// Each name is relative to that directory, such as "sub/a.json", and comes with its size and MD5.
// A file that cannot be opened is listed with size 0 and the MD5 of no bytes.
StepPlay DownloadSteps::ReadListAdvertisements(StepFields&) {
  return [](StepContext& ctx) {
    const char* dir_text = GetAdvertisementPath();
    const QString dir = QString::fromUtf8(dir_text ? dir_text : "");
    Json files = Json::array();
    std::vector<QString> names;
    // An empty directory name lists nothing rather than the working
    // directory.
    if (!dir.isEmpty()) {
      QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (it.hasNext()) names.push_back(QDir(dir).relativeFilePath(it.next()));
    }
    // In the order the trace shows them: a name may stand for a digest
    // that changes run to run.
    std::sort(names.begin(), names.end(), [&ctx](const QString& a, const QString& b) {
      // Names are compared by their aliased form, so the listing order stays the same even when a
      // raw name differs from run to run.
      return ctx.trace().Aliased(a.toStdString()) < ctx.trace().Aliased(b.toStdString());
    });
    for (const QString& name : names) {
      QFile file(QDir(dir).filePath(name));
      const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
      files.push_back(
          {{"name", name.toStdString()},
           {"size", bytes.size()},
           {"md5", util::crypto::Md5(bytes.constData(), static_cast<size_t>(bytes.size()))}});
    }
    ctx.Result({{"dir", dir.toStdString()}, {"files", std::move(files)}});
    return true;
  };
}

// Writes the given files under packages_dir/dir in the order the ordered JSON keeps, then asks the
// host to prepare the package. "files" is optional; without it only the directory is made.
StepPlay DownloadSteps::ReadPackage(StepFields& f) {
  const std::string res_id = f.Text("res_id");
  const std::string dir = f.Text("dir");
  const std::string version = f.Text("version", host::dynres::kDefaultVersion);
  const Json* given = f.Object("files", /*required=*/false);
  // Guarded by f.ok() so that an earlier field error is not followed by a second message about
  // dir.
  if (f.ok() && !IsInsideName(dir))
    f.Fail("field \"dir\": expected a relative name without \"..\"", "dir");
  const Json files = given ? *given : Json::object();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (!IsInsideName(it.key()))
      f.Fail("files: \"" + it.key() + "\" is not a relative name without \"..\"", "files");
    if (!IsContent(*it)) {
      f.Fail("files \"" + it.key() + "\": expected a text, {\"copy\": name} or {\"json\": value}",
             "files");
    }
  }
  // A failing write stops the play before later files and before PreparePackage; files written
  // before it stay on disk.
  return [res_id, dir, version, files](StepContext& ctx) {
    const std::string root = ctx.packages_dir();
    if (root.empty()) return ctx.Fail("no directory for packages");
    const QString path = QDir(QString::fromStdString(root)).filePath(QString::fromStdString(dir));
    if (!QDir().mkpath(path)) return ctx.Fail("cannot make " + dir);
    Json written = Json::array();
    for (auto it = files.begin(); it != files.end(); ++it) {
      const QString target = QDir(path).filePath(QString::fromStdString(it.key()));
      if (!WriteContent(ctx, *it, target, it.key())) return false;
      written.push_back(it.key());
    }
    if (!host::dynres::PreparePackage(res_id, path.toStdString(), version))
      return ctx.Fail("the package of " + res_id + " cannot be prepared");
    ctx.Result({{"res_id", res_id}, {"path", path.toStdString()}, {"files", std::move(written)}});
    return true;
  };
}

// The remove form takes only res_id. Otherwise "code" is required, since it is read without a
// default, while "dir" and "version" are optional. Under remove, code is read with default 0 so
// that its absence is no error, and the check below rejects one that is given.
StepPlay DownloadSteps::ReadPackageAnswer(StepFields& f) {
  const std::string res_id = f.Text("res_id");
  const bool remove = f.Flag("remove", false);
  const auto code = static_cast<int32_t>(remove ? f.Integer("code", kMinInt32, kMaxInt32, 0)
                                                : f.Integer("code", kMinInt32, kMaxInt32));
  const bool has_dir = f.Has("dir");
  const std::string dir = f.Text("dir", "");
  const std::string version = f.Text("version", host::dynres::kDefaultVersion);
  if (remove && (f.Has("code") || has_dir || f.Has("version"))) {
    f.Fail("\"remove\" takes no \"code\", \"dir\" or \"version\"");
  } else if (f.ok() && has_dir && !dir.empty() && !IsInsideName(dir)) {
    f.Fail("field \"dir\": expected a relative name without \"..\", or \"\"", "dir");
  }
  return [res_id, remove, code, dir, version](StepContext& ctx) {
    if (remove) {
      host::dynres::RemovePackage(res_id);
      return true;
    }
    const std::string root = ctx.packages_dir();
    if (root.empty()) return ctx.Fail("no directory for packages");
    // The directory is given as it is, whether or not it exists.
    const std::string path =
        dir.empty()
            ? std::string()
            : QDir(QString::fromStdString(root)).filePath(QString::fromStdString(dir)).toStdString();
    // path is empty when dir was absent or "". Otherwise it is joined to the packages root without
    // checking that it exists.
    host::dynres::SetPackage(res_id, path, code, version);
    return true;
  };
}

// An empty res_id is refused at read time.
StepPlay DownloadSteps::ReadPackagePush(StepFields& f) {
  const std::string res_id = f.Text("res_id");
  if (f.ok() && res_id.empty()) f.Fail("field \"res_id\": expected a resource id", "res_id");
  return [res_id](StepContext& ctx) {
    // The delegate count is taken before the push, so the result reports how many delegates there
    // were when the update was posted.
    const size_t delegates = host::dynres::DelegateCount(res_id);
    if (!host::dynres::PushUpdate(res_id))
      return ctx.Fail("the update of " + res_id + " cannot be posted");
    ctx.Result({{"res_id", res_id}, {"delegates", delegates}});
    return true;
  };
}

// "under" picks the root directory: the advertisement directory or the packages directory.
// "content" is required and must be one of the three content forms.
StepPlay DownloadSteps::ReadCreateFile(StepFields& f) {
  const std::string under = f.Text("under");
  const std::string name = f.Text("file");
  const Json* content = f.Value("content");
  if (f.ok() && under != "advertisements" && under != "packages")
    f.Fail("field \"under\": expected \"advertisements\" or \"packages\"", "under");
  if (f.ok() && !IsInsideName(name))
    f.Fail("field \"file\": expected a relative name without \"..\"", "file");
  if (!content) {
    f.Fail("missing field \"content\"", "content");
  } else if (!IsContent(*content)) {
    f.Fail("field \"content\": expected a text, {\"copy\": name} or {\"json\": value}",
           "content");
  }
  // bytes is null only when content is missing, which the read has already reported as a failure.
  const Json bytes = content ? *content : Json();
  return [under, name, bytes](StepContext& ctx) {
    const std::string root =
        under == "advertisements" ? ctx.advertisement_dir() : ctx.packages_dir();
    if (root.empty()) return ctx.Fail("no " + under + " directory");
    const QString path = QDir(QString::fromStdString(root)).filePath(QString::fromStdString(name));
    if (!WriteContent(ctx, bytes, path, name)) return false;
    const QFileInfo info(path);
    // The size is read back from the file on disk after writing.
    ctx.Result({{"path", path.toStdString()}, {"size", info.size()}});
    return true;
  };
}

}  // namespace testing
}  // namespace host
