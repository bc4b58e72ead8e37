#include "advertisements/module/log_writer.h"

#include <cassert>
#include <cstring>

#include "base/threading/thread_local.h"

namespace advertisements {
namespace {

constexpr int kStreamCapacity = 1024;
constexpr int kUncheckedLevel = 7;
// Constant data: a line logged late at exit still finds it, and nothing of
// it outlives the library.
constexpr char kStreamKey[] = "base.log.stream";

}  // namespace

LogStream::LogStream(int capacity)
    : buffer_(new char[capacity + 1]()), capacity_(capacity), length_(0) {}

LogStream::~LogStream() { delete[] buffer_; }

void LogStream::Append(const char* data, size_t n) {
  const int room = capacity_ - length_;
  const int k = n > static_cast<size_t>(room) ? room : static_cast<int>(n);
  if (k > 0) {
    std::memcpy(buffer_ + length_, data, static_cast<size_t>(k));
    length_ += k;
  }
  buffer_[length_] = '\0';
}

void LogStream::Clear() {
  length_ = 0;
  buffer_[0] = '\0';
}

__logwriter::__logwriter(int level, std::string&& file, int line,
                         std::string&& function, Sink sink)
    : stream_(nullptr),
      file_(std::move(file)),
      function_(std::move(function)),
      level_(level),
      line_(line),
      sink_(std::move(sink)) {
  using base::threading::ThreadLocal;
  stream_ = static_cast<LogStream*>(ThreadLocal::GetValue(kStreamKey));
  if (!stream_) {
    stream_ = new LogStream(kStreamCapacity);
    ThreadLocal::EnsureInitializedForCurrentThread();
    // A thread's stream is kept until the process ends. No release callback
    // at all rather than an empty one: the host may run it at thread exit,
    // after this library has been unloaded.
    ThreadLocal::SetValue(kStreamKey, stream_, nullptr);
  }
}

__logwriter::~__logwriter() {
  if (!sink_ || !stream_) return;
  stream_->buffer_[stream_->capacity_] = '\0';
  std::string text(stream_->buffer_);
  stream_->Clear();
  if (level_ != kUncheckedLevel && text.size() > kStreamCapacity) {
    assert(!base::log::GetCheckLogLength() && "log line over 1024 characters");
    text.resize(kStreamCapacity);
  }
  sink_(std::move(tag_), std::move(file_), line_, std::move(function_), level_,
        std::move(text));
}

void __logwriter::AppendCString(const char* text) {
  if (!text) text = "nullptr";
  stream_->Append(text, std::strlen(text));
}

void __logwriter::AppendString(const std::string& text) {
  stream_->Append(text.data(), text.size());
}

}  // namespace advertisements
