// The module's log statement:
//
//   ADV_LOG(6) << "adv_ push received : " << text;
//
// The host's level is tested before anything streamed is evaluated; text is
// composed in one fixed buffer per thread and capped at 1024 characters.
#ifndef ADVERTISEMENTS_MODULE_LOG_WRITER_H_
#define ADVERTISEMENTS_MODULE_LOG_WRITER_H_

#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>

#include "base/log/log.h"

namespace advertisements {

// Per-thread text buffer: `capacity_ + 1` bytes, the byte at `length_` is
// always the terminating zero.
class LogStream {
 public:
  explicit LogStream(int capacity);
  LogStream(const LogStream&) = delete;
  LogStream& operator=(const LogStream&) = delete;
  ~LogStream();

  void Append(const char* data, size_t n);
  void Clear();

  char* buffer_;
  int capacity_;
  int length_;
};

// A compile-time name: the base name of a source path, or a function name.
template <size_t N>
class LogSourceName {
 public:
  constexpr LogSourceName(const char (&text)[N], bool base_name_only)
      : data_(), length_(0) {
    size_t start = 0;
    if (base_name_only) {
      for (size_t i = 0; i < N && text[i]; ++i) {
        if (text[i] == '/') start = i + 1;
      }
    }
    for (size_t i = start; i < N && text[i]; ++i) data_[length_++] = text[i];
  }
  constexpr const char* Data() const { return data_; }

 private:
  char data_[N];
  size_t length_;
};

namespace internal {
template <size_t F, size_t G>
struct LogSite {
  constexpr LogSite(const char (&f)[F], const char (&g)[G])
      : file(f, true), function(g, false) {}
  LogSourceName<F> file;
  LogSourceName<G> function;
};
template <class>
inline constexpr bool kAlwaysFalse = false;
}  // namespace internal

// One log line under construction; emitted when the statement ends.
class __logwriter {  // NOLINT(bugprone-reserved-identifier)
 public:
  using Sink = std::function<void(std::string&&, std::string&&, int,
                                  std::string&&, int, std::string&&)>;

  __logwriter(int level, std::string&& file, int line, std::string&& function,
              Sink sink);
  __logwriter(const __logwriter&) = delete;
  __logwriter& operator=(const __logwriter&) = delete;
  virtual ~__logwriter();

  template <class T>
  __logwriter& operator<<(const T& value) {
    if constexpr (std::is_enum_v<T>) {
      AppendString(std::to_string(static_cast<unsigned int>(value)));
    } else if constexpr (std::is_same_v<T, bool>) {
      AppendCString(value ? "1" : "0");
    } else if constexpr (std::is_same_v<T, int> ||
                         std::is_same_v<T, unsigned int> ||
                         std::is_same_v<T, long> ||
                         std::is_same_v<T, unsigned long>) {
      AppendString(std::to_string(value));
    } else if constexpr (std::is_convertible_v<const T&, const char*>) {
      AppendCString(value);
    } else if constexpr (std::is_same_v<T, std::string>) {
      AppendString(value);
    } else {
      static_assert(internal::kAlwaysFalse<T>, "type cannot be logged");
    }
    return *this;
  }

 private:
  void AppendCString(const char* text);
  void AppendString(const std::string& text);

  LogStream* stream_;
  std::string file_;
  std::string function_;
  int level_;
  int line_;
  std::string tag_;
  Sink sink_;
};

}  // namespace advertisements

// The source unit a line names. A unit split over several files defines it,
// as a string literal, before including this header, so that every part of
// the unit writes the unit's name.
#ifndef ADV_LOG_SOURCE_FILE
#define ADV_LOG_SOURCE_FILE __FILE__
#endif

#define ADV_LOG(level)                                                     \
  if (static constexpr ::advertisements::internal::LogSite<               \
          sizeof(ADV_LOG_SOURCE_FILE), sizeof(__func__)>                   \
          adv_log_site_(ADV_LOG_SOURCE_FILE, __func__);                    \
      ::base::log::GetLogLevel() < (level)) {                              \
  } else                                                                   \
    ::advertisements::__logwriter(                                         \
        (level), std::string(adv_log_site_.file.Data()), __LINE__,         \
        std::string(adv_log_site_.function.Data()), ::base::log::PrintLog)

#endif  // ADVERTISEMENTS_MODULE_LOG_WRITER_H_
