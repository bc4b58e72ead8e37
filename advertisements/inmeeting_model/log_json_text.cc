#include "advertisements/inmeeting_model/log_json_text.h"

#include <memory>

namespace advertisements {
namespace {

using base::variant::Variant;
using Json = base::json::JsonValue::Json;

// Keeps what the line can hold and drops the rest.
class CappedOutput : public nlohmann::detail::output_adapter_protocol<char> {
 public:
  CappedOutput(std::string* text, size_t limit) : text_(text), limit_(limit) {}

  void write_character(char c) override { write_characters(&c, 1); }
  void write_characters(const char* s, std::size_t length) override {
    const size_t room = limit_ - text_->size();
    text_->append(s, length < room ? length : room);
  }

 private:
  std::string* text_;
  size_t limit_;
};

// The library's own layout of objects and arrays, walked here so that the
// walk ends once the line is full; every scalar and key is written by the
// library's serialiser (invalid UTF-8 replaced, never thrown on).
class CappedWriter {
 public:
  CappedWriter(std::string* text, size_t limit, int indent)
      : text_(text),
        limit_(limit),
        pretty_(indent >= 0),
        step_(pretty_ ? static_cast<unsigned int>(indent) : 0),
        output_(std::make_shared<CappedOutput>(text, limit)),
        serializer_(output_, ' ', nlohmann::detail::error_handler_t::replace) {}

  bool full() const { return text_->size() >= limit_; }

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
  void Put(const char* s, size_t n) { output_->write_characters(s, n); }

  // The text Variant::ToJson's node would give, without building the
  // value's own tree for each scalar.
  void WriteScalar(const Variant& value, unsigned int indent) {
    switch (value.GetType()) {
      case Variant::kTypeString: {
        const std::string& text = value.AsString();
        if (PlainKey(text)) {
          // Nothing in it to escape: written as the serialiser would.
          Put("\"", 1);
          Put(text.data(), text.size());
          Put("\"", 1);
        } else {
          serializer_.dump(Json(text), pretty_, false, step_, indent);
        }
        return;
      }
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

  static bool PlainKey(const std::string& key) {
    for (const char c : key) {
      const unsigned char u = static_cast<unsigned char>(c);
      if (u < 0x20 || u >= 0x80 || c == '"' || c == '\\') return false;
    }
    return true;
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
    Put(&bracket, 1);
    if (pretty_) Put("\n", 1);
  }
  void Key(const std::string& key, unsigned int indent) {
    Indent(indent + step_);
    if (PlainKey(key)) {
      // Nothing in it to escape: written as the serialiser would write it.
      Put("\"", 1);
      Put(key.data(), key.size());
      Put("\"", 1);
    } else {
      serializer_.dump(Json(key), false, false, 0, 0);
    }
    if (pretty_) {
      Put(": ", 2);
    } else {
      Put(":", 1);
    }
  }
  void Next(bool last) {
    if (!last) Put(",", 1);
    if (pretty_) Put("\n", 1);
  }
  void Close(char bracket, unsigned int indent) {
    Indent(indent);
    Put(&bracket, 1);
  }

  std::string* text_;
  size_t limit_;
  bool pretty_;
  unsigned int step_;
  nlohmann::detail::output_adapter_t<char> output_;
  nlohmann::detail::serializer<Json> serializer_;
};

}  // namespace

std::string StyledLogText(const base::json::JsonValue& json, size_t limit) {
  std::string text;
  if (limit == 0) return text;
  text.reserve(limit);
  CappedWriter writer(&text, limit, 3);
  writer.Write(json.raw(), 0);
  if (!writer.full()) text += "\n";
  return text;
}

std::string VariantLogText(const base::variant::Variant& value, size_t limit) {
  std::string text;
  if (value.IsNull() || limit == 0) return text;
  text.reserve(limit);
  CappedWriter writer(&text, limit, -1);
  writer.Write(value, 0);
  return text;
}

}  // namespace advertisements
