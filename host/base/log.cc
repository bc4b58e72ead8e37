/*
 * Routes log records to one replaceable sink and holds the process-wide level and length-check
 * flag. PrintLog packs its moved arguments into a LogRecord, copies the current sink under the
 * holder's mutex, then calls it outside the lock. When no sink is set, it writes one line to
 * standard error instead. The level and the flag are relaxed atomics, read without ordering
 * against other memory.
 */
#include "base/log/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "host/base/log_control.h"

namespace base {
namespace log {
namespace {

std::atomic<int> g_level{6};
std::atomic<bool> g_check_length{false};

struct SinkHolder {
  std::mutex mutex;
  LogSink sink;
};

SinkHolder& Holder() {
  // Allocated once and never freed, so logging from static destructors still finds a live mutex.
  static SinkHolder* holder = new SinkHolder();
  return *holder;
}

void DefaultSink(const LogRecord& r) {
  std::fprintf(stderr, "[%d] %s:%d %s %s\n", r.level, r.file.c_str(), r.line,
               r.function.c_str(), r.text.c_str());
}

}  // namespace

int GetLogLevel() { return g_level.load(std::memory_order_relaxed); }
bool GetCheckLogLength() { return g_check_length.load(std::memory_order_relaxed); }

void PrintLog(std::string&& tag, std::string&& file, int line,
              std::string&& function, int level, std::string&& text) {
  LogRecord record{std::move(tag), std::move(file), line, std::move(function),
                   level, std::move(text)};
  SinkHolder& h = Holder();
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(h.mutex);
    // Copied so that a slow sink, or a sink that calls SetLogSink itself, runs without holding the
    // mutex and cannot deadlock on it.
    sink = h.sink;
  }
  if (sink) {
    sink(std::move(record));
  } else {
    DefaultSink(record);
  }
}

void SetLogLevel(int level) { g_level.store(level, std::memory_order_relaxed); }
void SetCheckLogLength(bool check) {
  g_check_length.store(check, std::memory_order_relaxed);
}

void SetLogSink(LogSink sink) {
  SinkHolder& h = Holder();
  std::lock_guard<std::mutex> lock(h.mutex);
  h.sink = std::move(sink);
}

}  // namespace log
}  // namespace base
