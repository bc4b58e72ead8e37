#include "advertisements/inmeeting_model/log_json_text.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

namespace advertisements {
namespace {

using base::variant::Variant;
using Json = base::json::JsonValue::Json;

// The line being composed, in place: what does not fit is dropped.
struct Line {
  char* data;
  size_t size;
  size_t limit;

  void Put(const char* s, size_t n) {
    const size_t room = limit - size;
    if (n > room) n = room;
    std::memcpy(data + size, s, n);
    size += n;
  }
  void Put(char c) {
    if (size < limit) data[size++] = c;
  }
};

// The serialiser's way onto the line, for the scalars it writes.
class LineOutput : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  explicit LineOutput(Line* line) : line_(line) {}

  void write_character(char c) override { line_->Put(c); }
  void write_characters(const char* s, std::size_t length) override { line_->Put(s, length); }

 private:
  Line* line_;
};

// The library's own layout of objects and arrays, walked here so that the
// walk ends once the line is full; numbers and the like are written by the
// library's serialiser, strings as it writes them (invalid UTF-8 replaced,
// never thrown on).
class CappedWriter {
 public:
  CappedWriter(Line* line, int indent)
      : line_(line),
        pretty_(indent >= 0),
        step_(pretty_ ? static_cast<unsigned int>(indent) : 0),
        output_(std::make_shared<LineOutput>(line)),
        serializer_(output_, ' ', nlohmann::detail::error_handler_t::replace) {}

  bool full() const { return line_->size >= line_->limit; }

  void Write(const Json& value, unsigned int indent) {
    if (full()) return;
    if (value.is_object() && !value.empty()) {
      Open('{', indent);
      size_t left = value.size();
      for (auto it = value.begin(); it != value.end() && !full(); ++it) {
        Key(it.key(), indent);
        Write(it.value(), indent + step_);
        Next(--left == 0);
      }
      Close('}', indent);
    } else if (value.is_array() && !value.empty()) {
      Open('[', indent);
      size_t left = value.size();
      for (const Json& element : value) {
        if (full()) break;
        Indent(indent + step_);
        Write(element, indent + step_);
        Next(--left == 0);
      }
      Close(']', indent);
    } else if (const std::string* text = value.get_ptr<const std::string*>()) {
      WriteString(*text);
    } else {
      serializer_.dump(value, pretty_, false, step_, indent);
    }
  }

  void Write(const Variant& value, unsigned int indent) {
    if (full()) return;
    if (value.IsMap() && !value.AsMap().empty()) {
      Open('{', indent);
      size_t left = value.AsMap().size();
      for (const auto& [key, member] : value.AsMap()) {
        if (full()) break;
        Key(key, indent);
        Write(member, indent + step_);
        Next(--left == 0);
      }
      Close('}', indent);
    } else if (value.IsArray() && !value.AsArray().empty()) {
      Open('[', indent);
      size_t left = value.AsArray().size();
      for (const Variant& element : value.AsArray()) {
        if (full()) break;
        Indent(indent + step_);
        Write(element, indent + step_);
        Next(--left == 0);
      }
      Close(']', indent);
    } else {
      WriteScalar(value, indent);
    }
  }

 private:
  void Put(const char* s, size_t n) { line_->Put(s, n); }
  void Put(char c) { line_->Put(c); }

  // The text Variant::ToJson's node would give, without building the
  // value's own tree for each scalar.
  void WriteScalar(const Variant& value, unsigned int indent) {
    switch (value.GetType()) {
      case Variant::kTypeString:
        WriteString(value.AsString());
        return;
      case Variant::kTypeInt32:
      case Variant::kTypeInt64:
        serializer_.dump(Json(value.AsInteger()), pretty_, false, step_,
                         indent);
        return;
      case Variant::kTypeUInt64:
        serializer_.dump(Json(value.AsUint64()), pretty_, false, step_,
                         indent);
        return;
      default:
        Write(value.ToJson().raw(), indent);
        return;
    }
  }

  // ASCII written as it is: printable, neither a quote nor a backslash.
  static bool Plain(char c) {
    static constexpr auto kPlain = [] {
      std::array<bool, 256> plain{};
      for (int u = 0x20; u < 0x80; ++u) plain[u] = u != '"' && u != '\\';
      return plain;
    }();
    return kPlain[static_cast<unsigned char>(c)];
  }

  // The length of the well-formed UTF-8 sequence at `s`, `n` bytes left;
  // 0 when none starts there. The serialiser writes such a sequence as it
  // is.
  static size_t WellFormed(const unsigned char* s, size_t n) {
    const unsigned char lead = s[0];
    const auto next = [s, n](size_t k, unsigned char low, unsigned char high) {
      return k < n && s[k] >= low && s[k] <= high;
    };
    if (lead >= 0xC2 && lead <= 0xDF) return next(1, 0x80, 0xBF) ? 2 : 0;
    if (lead >= 0xE0 && lead <= 0xEF) {
      // Neither overlong nor a surrogate.
      const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
      const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
      return next(1, low, high) && next(2, 0x80, 0xBF) ? 3 : 0;
    }
    if (lead >= 0xF0 && lead <= 0xF4) {
      // Neither overlong nor past U+10FFFF.
      const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
      const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
      return next(1, low, high) && next(2, 0x80, 0xBF) && next(3, 0x80, 0xBF) ? 4 : 0;
    }
    return 0;
  }

  // A string as the serialiser writes it, up to where the line is full: a
  // long text costs no more than the line. ASCII is escaped here, and
  // well-formed UTF-8 copied; from a sequence that is not, the run of bytes
  // over 0x7F goes to the serialiser as far as LogRunEnd says, which
  // replaces what is invalid as it would inside the whole string (each
  // sequence before was whole, and none spans an ASCII byte).
  void WriteString(const std::string& text) {
    Put('"');
    const char* s = text.data();
    const size_t n = text.size();
    size_t i = 0;
    while (i < n && !full()) {
      // No further than the line has room for.
      const size_t room = line_->limit - line_->size;
      const size_t end = n - i < room ? n : i + room;
      size_t j = i;
      while (j < end && Plain(s[j])) ++j;
      if (j > i) {
        Put(s + i, j - i);
        i = j;
        continue;
      }
      const unsigned char c = static_cast<unsigned char>(s[i]);
      if (c < 0x80) {
        Escape(c);
        ++i;
        continue;
      }
      const auto* bytes = reinterpret_cast<const unsigned char*>(s);
      while (j < end) {
        const size_t length = WellFormed(bytes + j, n - j);
        if (length == 0) break;
        j += length;
      }
      if (j > i) {
        Put(s + i, j - i);
        i = j;
        continue;
      }
      j = LogRunEnd(text, i, room);
      std::string run;
      nlohmann::detail::serializer<Json> alone(nlohmann::detail::output_adapter<char>(run), ' ',
                                               nlohmann::detail::error_handler_t::replace);
      alone.dump(Json(std::string(s + i, j - i)), false, false, 0, 0);
      Put(run.data() + 1, run.size() - 2);
      i = j;
    }
    Put('"');
  }

  void Escape(unsigned char c) {
    char escaped[7] = {'\\', 0, 0, 0, 0, 0, 0};
    switch (c) {
      case '\b': escaped[1] = 'b'; break;
      case '\t': escaped[1] = 't'; break;
      case '\n': escaped[1] = 'n'; break;
      case '\f': escaped[1] = 'f'; break;
      case '\r': escaped[1] = 'r'; break;
      case '"': escaped[1] = '"'; break;
      case '\\': escaped[1] = '\\'; break;
      default:
        std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
        Put(escaped, 6);
        return;
    }
    Put(escaped, 2);
  }

  void Indent(unsigned int n) {
    if (!pretty_) return;
    static constexpr char kSpaces[] = "                                ";
    constexpr unsigned int kChunk = sizeof(kSpaces) - 1;
    while (n > 0 && !full()) {
      const unsigned int k = n < kChunk ? n : kChunk;
      Put(kSpaces, k);
      n -= k;
    }
  }
  void Open(char bracket, unsigned int) {
    Put(bracket);
    if (pretty_) Put('\n');
  }
  void Key(const std::string& key, unsigned int indent) {
    Indent(indent + step_);
    WriteString(key);
    if (pretty_) {
      Put(": ", 2);
    } else {
      Put(':');
    }
  }
  void Next(bool last) {
    if (!last) Put(',');
    if (pretty_) Put('\n');
  }
  void Close(char bracket, unsigned int indent) {
    Indent(indent);
    Put(bracket);
  }

  Line* line_;
  bool pretty_;
  unsigned int step_;
  nlohmann::detail::output_adapter_t<char> output_;
  nlohmann::detail::serializer<Json> serializer_;
};

}  // namespace

size_t LogRunEnd(const std::string& text, size_t from, size_t room) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  const size_t stop = n - from < room ? n : from + room;
  size_t end = from;
  while (end < stop && s[end] >= 0x80) ++end;
  for (int more = 0; more < 3 && end < n && (s[end] & 0xC0) == 0x80; ++more) ++end;
  return end;
}

std::string StyledLogText(const base::json::JsonValue& json, size_t limit) {
  std::string text;
  if (limit == 0) return text;
  text.resize(limit);
  Line line{text.data(), 0, limit};
  CappedWriter writer(&line, 3);
  writer.Write(json.raw(), 0);
  line.Put('\n');
  text.resize(line.size);
  return text;
}

std::string VariantLogText(const base::variant::Variant& value, size_t limit) {
  std::string text;
  if (value.IsNull() || limit == 0) return text;
  text.resize(limit);
  Line line{text.data(), 0, limit};
  CappedWriter writer(&line, -1);
  writer.Write(value, 0);
  text.resize(line.size);
  return text;
}

std::string VariantLogText(const base::variant::Variant* value, size_t limit) {
  return value ? VariantLogText(*value, limit) : std::string();
}

}  // namespace advertisements
