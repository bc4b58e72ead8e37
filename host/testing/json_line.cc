#include "host/testing/json_line.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace host {
namespace testing {
namespace {

using Json = nlohmann::ordered_json;

std::string Dumped(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// ASCII the serialiser copies as it is: printable (DEL included), neither
// a quote nor a backslash.
bool Plain(unsigned char c) {
  static constexpr auto kPlain = [] {
    std::array<bool, 256> plain{};
    for (int u = 0x20; u < 0x80; ++u) plain[u] = u != '"' && u != '\\';
    return plain;
  }();
  return kPlain[c];
}

// Where the run of plain bytes from i ends: eight bytes at a time, then one
// by one from the word that holds the first other byte.
size_t PlainRunEnd(const unsigned char* s, size_t i, size_t n) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kHighs = 0x8080808080808080ull;
  while (n - i >= 8) {
    uint64_t word;
    std::memcpy(&word, s + i, 8);
    // A high bit marks a byte over 0x7F, one below 0x20, a quote or a
    // backslash (or, past such a byte, a borrow: the bytes are read then).
    const uint64_t quote = word ^ (kOnes * '"');
    const uint64_t slash = word ^ (kOnes * '\\');
    const uint64_t marks = word | ((word - kOnes * 0x20) & ~word) |
                           ((quote - kOnes) & ~quote) | ((slash - kOnes) & ~slash);
    if (marks & kHighs) break;
    i += 8;
  }
  while (i < n && Plain(s[i])) ++i;
  return i;
}

// Well-formed UTF-8 as the serialiser's decoder accepts it: no overlong
// form, no surrogate, nothing past U+10FFFF.
bool WellFormed(const unsigned char* s, size_t n) {
  size_t i = 0;
  while (i < n) {
    const unsigned char c = s[i];
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      length = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      length = 3;
      if (c == 0xE0) low = 0xA0;
      if (c == 0xED) high = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      length = 4;
      if (c == 0xF0) low = 0x90;
      if (c == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (n - i < length || s[i + 1] < low || s[i + 1] > high) return false;
    for (size_t k = 2; k < length; ++k) {
      if (s[i + k] < 0x80 || s[i + k] > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

class LineWriter {
 public:
  explicit LineWriter(std::string* out) : out_(out) {}

  void Write(const Json& value) {
    if (value.is_object()) {
      out_->push_back('{');
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (it != value.begin()) out_->push_back(',');
        WriteString(it.key());
        out_->push_back(':');
        Write(it.value());
      }
      out_->push_back('}');
    } else if (value.is_array()) {
      out_->push_back('[');
      for (auto it = value.begin(); it != value.end(); ++it) {
        if (it != value.begin()) out_->push_back(',');
        Write(*it);
      }
      out_->push_back(']');
    } else if (const std::string* text = value.get_ptr<const std::string*>()) {
      WriteString(*text);
    } else {
      out_->append(Dumped(value));
    }
  }

 private:
  // A run of bytes over 0x7F is copied when it is well formed; otherwise
  // the serialiser writes it, replacing what is invalid. No sequence spans
  // an ASCII byte, so the run reads as it would inside the whole string.
  void WriteString(const std::string& text) {
    // Room for a long text and its closing quote at once: growing by
    // doubling would copy it again.
    if (text.size() > 4096) out_->reserve(out_->size() + text.size() + 2);
    out_->push_back('"');
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
      size_t j = PlainRunEnd(s, i, n);
      out_->append(text, i, j - i);
      if (j == n) break;
      i = j;
      if (s[i] < 0x80) {
        Escape(s[i++]);
        continue;
      }
      while (j < n && s[j] >= 0x80) ++j;
      if (WellFormed(s + i, j - i)) {
        out_->append(text, i, j - i);
      } else {
        const std::string run = Dumped(Json(text.substr(i, j - i)));
        out_->append(run, 1, run.size() - 2);
      }
      i = j;
    }
    out_->push_back('"');
  }

  void Escape(unsigned char c) {
    switch (c) {
      case '\b': out_->append("\\b"); return;
      case '\t': out_->append("\\t"); return;
      case '\n': out_->append("\\n"); return;
      case '\f': out_->append("\\f"); return;
      case '\r': out_->append("\\r"); return;
      case '"': out_->append("\\\""); return;
      case '\\': out_->append("\\\\"); return;
      default: {
        char escaped[7];
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        out_->append(escaped, 6);
      }
    }
  }

  std::string* out_;
};

}  // namespace

std::string JsonLine(const nlohmann::ordered_json& entry) {
  std::string line;
  LineWriter(&line).Write(entry);
  return line;
}

}  // namespace testing
}  // namespace host
